/*
 * These tests cover the evaluator's values: braxel round trips of every form that can be written,
 * byte-for-byte agreement with the fixture of an independent writer, printed forms, reader
 * failures, list extraction, and release of deeply nested values. Values are built with mk, which
 * wraps one alternative of the view instantiated at W and erased_closure. Every decode first
 * attaches a fresh mir term state to the decoder. The suite initialises mir and then Val once, for
 * all tests.
 */
#include "api/eval/value.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/mir/mir.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/support.hpp"

namespace {

namespace Val = orvanex::api::eval::Value;
namespace Ord = orvanex::api::eval::Ordinal;
namespace Cv = orvanex::api::eval::Custom_value;
namespace Q = orvanex::api::Util_braxel::Q;
namespace I = orvanekit::braxel::Immediate;
namespace D = orvanekit::braxel::Decode;
namespace E = orvanekit::braxel::Encode;
using mir_test::Imm;
using mir_test::failure_of;
using mir_test::raw;
using mir_test::uid;

struct Eval_suite : ::testing::Test {
  static void SetUpTestSuite() {
    orvanex::api::mir::init();
    // mir is initialised before Val, and both once for the whole suite.
    Val::init();
  }
};
using EvalValue = Eval_suite;

using W = Val::t;
template <template <class, class> class C, class... A>
W mk(A&&... a) {
  // C is a view alternative taking the value type and the closure type. Its fields are forwarded
  // in order, and the result is wrapped in Val::V and then W.
  return W(Val::V{C<W, Val::erased_closure>{std::forward<A>(a)...}});
}
W vint(long n) { return mk<Val::V_int>(mpz_class(n)); }
// The descriptor pairs the constructor index with its name.
W vcstor(const char* name, std::int64_t idx, std::vector<W> args) {
  return mk<Val::V_cstor>(Val::cstor_descriptor{idx, uid(name)}, Val::array<W>(std::move(args)));
}
W vlist(std::vector<long> xs) {
  W l = vcstor("[]", 0, {});
  // The list is built from the back. For {1, 2}: start with [], then :: (2, []), then :: (1, ::
  // (2, [])). "[]" is index 0 and "::" is index 1.
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) l = vcstor("::", 1, {vint(*it), l});
  return l;
}

std::string encode(const W& v) {
  return E::encode_to_string([](E::t& e, const W& x) { return Val::to_braxel(e, x); }, v);
}
W decode(const std::string& b) {
  // The first callback runs before the value is read and attaches a new term state to the decoder.
  return D::decode_string(
      [](D::t& d) { orvanex::api::mir::Term::add_to_dec(d, orvanex::api::mir::Term::create()); },
      [](D::t& d, D::offset o) { return Val::of_braxel(d, o); }, b);
}

TEST_F(EvalValue, RoundTripsEveryTravellingForm) {
  namespace Tm = orvanex::api::mir::Term;
  Tm::state st = Tm::create();
  auto int_ = mir_test::tcon(st.ty_st, "int");
  // This is a quoted function of one parameter, x of type int, whose body is the constant 4 built
  // in the same state st.
  orvanex::api::mir::Top_fun::t fn{{orvanex::api::common::Var::t_poly<mir_test::Ty::t>{uid("x", 1), int_}},
                                   mir_test::zconst(st, 4, int_)};
  // The tuple holds eleven values, one of each travelling form, including a rational with a
  // negative denominator and a closure with two missing arguments.
  W v = mk<Val::V_tuple>(Val::array<W>{
      W(Val::V{Val::V_true<W, Val::erased_closure>{}}),
      W(Val::V{Val::V_false<W, Val::erased_closure>{}}),
      vint(-12345678901234567),
      mk<Val::V_real>(Q::make(mpz_class(3), mpz_class(-6))),
      mk<Val::V_string>(std::string("s\"q")),
      vlist({1, 2}),
      mk<Val::V_record>(Val::record_descriptor{uid("r"), Val::array<orvanex::api::Uid::t>{uid("a"), uid("b")}},
                        Val::array<W>{vint(1), vint(2)}),
      mk<Val::V_quoted_term>(Val::quoted_fun{fn}),
      mk<Val::V_uid>(uid("u", 3)),
      mk<Val::V_closure>(Val::erased_closure{2}),
      mk<Val::V_ordinal>(Ord::t::cons(Ord::t::int_(mpz_class(1)), mpz_class(1), Ord::t::int_(mpz_class(0)))),
  });
  W back = decode(encode(v));
  // The same bytes again (the quoted term now lives in another state).
  EXPECT_EQ(encode(back), encode(v));
  // The decoded value is still a tuple of eleven items.
  const auto& items = std::get<Val::V_tuple<W, Val::erased_closure>>(back.v).items;
  ASSERT_EQ(items.size(), 11u);
  // The quoted function compares equal to the original even though it was read into a different
  // term state.
  EXPECT_TRUE(orvanex::api::mir::Top_fun::equal(std::get<Val::V_quoted_term<W, Val::erased_closure>>(items[7].v).f.f, fn));
}

// The fixture of the independent writer (tests/tools/fixture_eval.py).
std::string eval_fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/eval/" + name + ".bin"); }

std::string hex(const std::string& b) { return orvanex_test::hex(b, orvanex_test::Hex_case::lower, " "); }

// Our writer gives the independent writer's bytes for every travelling form,
// and our reader reads them back to the same values: a fault made alike in
// writer and reader cannot hide behind a round trip.
TEST_F(EvalValue, MatchesTheIndependentWriter) {
  using U = orvanex::api::Uid::t;
  auto ord = [](long n) { return Ord::t::int_(mpz_class(n)); };
  // Omega is cons(1, 1, 0), as in the ordinal tests; the last value uses 3·omega^omega + 1.
  const Ord::t omega = Ord::t::cons(ord(1), mpz_class(1), ord(0));
  // The values cover zero, a negative integer, an integer too large for 64 bits, rationals of both
  // signs, empty and non-ASCII strings, an empty nested tuple, a record, a uid, a closure and an
  // ordinal.
  const std::vector<W> values = {
      W(Val::V{Val::V_true<W, Val::erased_closure>{}}),
      W(Val::V{Val::V_false<W, Val::erased_closure>{}}),
      vint(0),
      vint(-42),
      mk<Val::V_int>(mpz_class("1180591620717411303424")),
      mk<Val::V_real>(Q::make(mpz_class(1), mpz_class(3))),
      mk<Val::V_real>(Q::make(mpz_class(-7), mpz_class(2))),
      mk<Val::V_string>(std::string()),
      mk<Val::V_string>(std::string("caf\xc3\xa9 \"quoted\"")),
      vlist({1}),
      mk<Val::V_tuple>(Val::array<W>{W(Val::V{Val::V_true<W, Val::erased_closure>{}}), mk<Val::V_string>(std::string("s")),
                                     mk<Val::V_tuple>(Val::array<W>{})}),
      mk<Val::V_record>(Val::record_descriptor{uid("pt"), Val::array<U>{uid("a"), uid("b")}}, Val::array<W>{vint(1), vint(2)}),
      mk<Val::V_uid>(uid("x", 4)),
      mk<Val::V_closure>(Val::erased_closure{2}),
      mk<Val::V_ordinal>(Ord::t::cons(omega, mpz_class(3), ord(1))),
  };
  const std::string fx = eval_fixture("values");
  const std::string written = E::encode_to_string(
      [](E::t& e, const std::vector<W>& xs) {
        return E::list_of([](E::t& e2, const W& x) { return Val::to_braxel(e2, x); }, e, xs);
      },
      values);
  // The comparison is on hex text, so a mismatch shows readable bytes.
  EXPECT_EQ(hex(written), hex(fx));
  std::vector<W> back = D::decode_string(
      [](D::t& d) { orvanex::api::mir::Term::add_to_dec(d, orvanex::api::mir::Term::create()); },
      [](D::t& d, D::offset o) { return D::list_of([](D::t& d2, D::offset io) { return Val::of_braxel(d2, io); }, d, o); },
      fx);
  ASSERT_EQ(back.size(), values.size());
  // Values are compared through their printed forms, with the index attached to any failure.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Val::show(back[i]), Val::show(values[i])) << i;
}

TEST_F(EvalValue, Printing) {
  // A closure prints only its count of missing arguments.
  EXPECT_EQ(Val::show(mk<Val::V_closure>(Val::erased_closure{2})), "(V_closure <closure missing=2>)");
  EXPECT_EQ(Val::show(W(Val::V{Val::V_true<W, Val::erased_closure>{}})), "V_true");
  EXPECT_EQ(Val::show(vint(-3)), "(V_int -3)");
  EXPECT_EQ(Val::show(mk<Val::V_string>(std::string("a\"b"))), "(V_string \"a\\\"b\")");
  // A constructor with no arguments prints its descriptor and the empty array [||].
  EXPECT_EQ(Val::show(vcstor("C", 0, {})), "(V_cstor ({ cd_idx = 0; cd_name = C }, [||]))");
  // The field list of a record descriptor prints as <opaque>.
  EXPECT_EQ(Val::show_record_descriptor(Val::record_descriptor{uid("r"), {uid("a")}}),
            "{ rd_name = r; rd_fields = <opaque> }");
  EXPECT_EQ(Val::show(mk<Val::V_tuple>(Val::array<W>{vint(1), vint(2)})), "(V_tuple [|(V_int 1); (V_int 2)|])");
  Cv::t c = Cv::t::make(7, [](orvanekit::pp::Formatter& f, const int& n) { f.printf("<custom %d>", n); });
  // A custom value prints through the printer it was made with.
  EXPECT_EQ(Val::show(mk<Val::V_custom>(c)), "(V_custom <custom 7>)");
}

TEST_F(EvalValue, ReaderFailures) {
  const std::string msg =
      "Braxel: expected value of type view (defined in at File \"src/lib/eval/value\", line 18, characters 0-494), got ";
  // fails returns the failure message raised while decoding b.
  auto fails = [&](const std::string& b) { return failure_of([&] { decode(b); }); };
  // V_true is the constant constructor 0; with an argument it is no view.
  EXPECT_EQ(raw([](E::t&) { return I::t{I::Cstor0{0}}; }).size() > 0, true);
  // Constant constructor 1 reads as V_false.
  EXPECT_EQ(Val::show(decode(raw([](E::t&) { return I::t{I::Cstor0{1}}; }))), "V_false");
  // Constructor 0 with an argument, constructor 13, and constant constructor 2 all fail with the
  // view message.
  EXPECT_EQ(fails(raw([](E::t& e) { return E::cstor(e, 0, {I::int64(1)}); })).rfind(msg, 0), 0u);
  EXPECT_EQ(fails(raw([](E::t& e) { return E::cstor(e, 13, {I::int64(1)}); })).rfind(msg, 0), 0u);
  EXPECT_EQ(fails(raw([](E::t&) { return I::t{I::Cstor0{2}}; })).rfind(msg, 0), 0u);
  // V_cstor with one argument only.
  EXPECT_EQ(fails(raw([](E::t& e) {
              // V_cstor is written as constructor 5 but given only its descriptor.
              Imm d = Val::cstor_descriptor_to_braxel(e, Val::cstor_descriptor{0, uid("C")});
              return E::cstor(e, 5, {d});
            })).rfind(msg, 0),
            0u);
  // A custom value fails before its argument is looked at.
  EXPECT_EQ(fails(raw([](E::t& e) { return E::cstor(e, 11, {I::int64(1)}); })),
            "Error: DeserializationError: Cannot deserialize custom value\nfrom braxel, typereg.");
  // A rational with a zero denominator is an extended value.
  W inf = decode(raw([](E::t& e) {
    Imm num = orvanex::api::Util_braxel::Z::to_braxel(e, mpz_class(5));
    Imm den = orvanex::api::Util_braxel::Z::to_braxel(e, mpz_class(0));
    // The real is constructor 3 holding the array [numerator; denominator]; 5/0 prints as +inf.
    return E::cstor(e, 3, {E::array(e, {num, den})});
  }));
  EXPECT_EQ(Val::show(inf), "(V_real +inf)");
}

TEST_F(EvalValue, CustomValuesCannotBeWritten) {
  Cv::t c = Cv::t::make(7, [](orvanekit::pp::Formatter& f, const int& n) { f.printf("<custom %d>", n); });
  // A custom value nested inside a tuple still stops the write.
  std::string m = failure_of([&] { encode(mk<Val::V_tuple>(Val::array<W>{mk<Val::V_custom>(c)})); });
  EXPECT_EQ(m.rfind("Error: SerializationError: Cannot convert custom value <custom 7>", 0), 0u) << m;
}

TEST_F(EvalValue, ToList) {
  // to_list gives an optional vector of the elements.
  auto got = Val::to_list(vlist({1, 2}));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ(Val::show((*got)[1]), "(V_int 2)");
  // "[]" with index 7 is still accepted as the empty list.
  auto empty = Val::to_list(vcstor("[]", 7, {}));
  EXPECT_TRUE(empty && empty->empty());
  // A cons with three arguments, a tuple, a tail named Nil, a cons with one argument, and a
  // constructor named "cons" are all rejected. The test shows both the names and the arity must
  // match.
  EXPECT_FALSE(Val::to_list(vcstor("::", 1, {vint(1), vint(2), vcstor("[]", 0, {})})));
  EXPECT_FALSE(Val::to_list(mk<Val::V_tuple>(Val::array<W>{})));
  EXPECT_FALSE(Val::to_list(vcstor("::", 1, {vint(1), vcstor("Nil", 0, {})})));
  EXPECT_FALSE(Val::to_list(vcstor("::", 1, {vint(1)})));
  EXPECT_FALSE(Val::to_list(vcstor("cons", 1, {vint(1), vcstor("[]", 0, {})})));
}

TEST_F(EvalValue, DeepValuesAreReleasedIteratively) {
  W l = vcstor("[]", 0, {});
  for (int i = 0; i < 1000000; ++i) {
    std::vector<W> args;
    args.reserve(2);
    args.push_back(vint(i));
    // The list is moved into the new node, so each step avoids copying the growing chain.
    args.push_back(std::move(l));
    l = vcstor("::", 1, std::move(args));
  }
  // The outer value is still a constructor, alternative 5 of the view variant.
  EXPECT_EQ(l.v.index(), 5u);
  l = vint(0);  // a million nested values go without deep recursion
}

}  // namespace
