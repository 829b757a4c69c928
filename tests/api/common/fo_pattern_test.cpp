// First-order patterns, pattern heads and triggers: layouts, reader
// failures, printed forms, equality, order, hash, map and iteration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/base/hash.hpp"
#include "api/common/trigger.hpp"
#include "tests/api/common/rules_stand_in.hpp"

namespace {

using namespace rules;
namespace Hash = orvanex::api::Hash;
namespace TR = orvanex::api::common::Trigger;
using Trig = TR::t_poly<ty>;

// Fixture shared by every test in this file: each test starts only after C::init_rules() has run
// in SetUp.
class FoPatternTest : public ::testing::Test {
 protected:
  void SetUp() override { C::init_rules(); }
};

// Every constructor once, nested.
Pat every_form() {
  // Innermost pattern: a destruct with no constructor, index 2 and sub-pattern var("a").
  // RoundTripOfEveryForm reaches it again through args[0] and the is_a's u to check c, i and the
  // sub-pattern's type.
  Pat destruct{FO::FO_destruct<Pat, ty>{std::nullopt, 2, var("a")}, "a"};
  // Wrapping the destruct in an is_a means it is read back only as a nested sub-pattern, not as a
  // direct argument.
  Pat is_a{FO::FO_is_a<Pat, ty>{app("Cons", "list"), destruct}, "bool"};
  // Labels are std::nullopt here, while cstor_empty_labels below holds an empty vector. Both the
  // round-trip test and the equality test rely on these two staying distinct.
  Pat cstor_plain{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::nullopt}, "unit"};
  // Two arguments and two labels. P("x") and P("y") later show up as "labels = (Some [x; y])" in
  // the printed mapped pattern, which proves that map keeps labels untouched.
  Pat cstor_labelled{FO::FO_cstor<Pat, ty>{app("Pt", "pt"), {any(), boolean(true)}, std::vector<Uid::t>{P("x"), P("y")}},
                     "pt"};
  Pat cstor_empty_labels{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::vector<Uid::t>{}}, "u"};
  // String constant "k". EqualityMapAndIteration searches for it in the printed form after
  // mapping.
  Pat konst{FO::FO_const{orvanex::api::Const::t{orvanex::api::Const::Const_string{"k"}}}, "string"};
  // Argument order is relied on by index: args[0] is the is_a, args[1] the cstor with absent
  // labels, and args[3] the cstor with empty labels. The outer pattern's type comes from apply.
  return apply("f", {is_a, cstor_plain, cstor_labelled, cstor_empty_labels, konst, boolean(false)});
}

// Checks structural equality and identical printing after a round trip. It then reads decoded
// fields directly, so a codec that lost the absent/empty label distinction in both directions
// would still be caught.
TEST_F(FoPatternTest, RoundTripOfEveryForm) {
  Pat p = every_form();
  std::string bytes = encode(write_pat, p);
  Pat back = decode(read_pat, bytes);
  EXPECT_TRUE(eq_pat(p, back));
  EXPECT_EQ(show_pat(back), show_pat(p));
  // Absent and empty labels stay distinct.
  using Cs = FO::FO_cstor<Pat, ty>;
  // std::get throws std::bad_variant_access if the decoded view is not an FO_app, so a wrong shape
  // fails the test instead of reading another alternative.
  const auto& args = std::get<FO::FO_app<Pat, ty>>(back.view).args;
  EXPECT_FALSE(std::get<Cs>(args[1].view).labels.has_value());
  // ASSERT rather than EXPECT, because the next line dereferences labels and must not run on an
  // empty optional.
  ASSERT_TRUE(std::get<Cs>(args[3].view).labels.has_value());
  EXPECT_TRUE(std::get<Cs>(args[3].view).labels->empty());
  // The destructed pattern under the test.
  const auto& is_a = std::get<FO::FO_is_a<Pat, ty>>(args[0].view);
  // u is reached with ->, so it holds the sub-pattern indirectly; std::get again fails loudly if
  // the shape differs.
  const auto& destruct = std::get<FO::FO_destruct<Pat, ty>>(is_a.u->view);
  EXPECT_FALSE(destruct.c.has_value());
  EXPECT_EQ(destruct.i, 2);
  EXPECT_EQ(destruct.u->ty, "a");
}

// Exact byte strings, so any change to the writer's layout or write order must be matched here.
TEST_F(FoPatternTest, Layouts) {
  // A pattern is [view; ty]: FO_any is the constructor immediate 0 in place.
  EXPECT_EQ(hex(encode(write_pat, any("int"))), "62 A0 43 69 6E 74 05");
  // FO_bool: constructor 1 around the boolean.
  EXPECT_EQ(hex(encode(write_pat, boolean(true))), "B1 01 62 F2 44 62 6F 6F 6C 06");
  // FO_destruct with c absent: null, the integer, the sub-pattern.
  Pat d{FO::FO_destruct<Pat, ty>{std::nullopt, 3, any("a")}, "b"};
  // c is absent, i is 3, the sub-pattern is any("a") and the outer type is "b"; the expected bytes
  // cover all four fields.
  EXPECT_EQ(hex(encode(write_pat, d)), "62 A0 41 61 C6 03 02 13 F7 62 F5 41 62 03");
}

// First, malformed documents that must fail with an exact message; then documents with surplus
// items or arguments that the reader accepts by ignoring the extras.
TEST_F(FoPatternTest, ReaderLeniencyAndFailures) {
  // Shared prefix of the reader's mismatch message. Each case appends the reader's description of
  // what it found instead of a valid view.
  const std::string msg =
      "expected value of type view (defined in at File \"src/lib/common/fo_pattern\", line 1, characters 0-649), got ";
  struct Case {
    std::string doc;
    std::string message;
  };
  // Each case pairs a document built from raw bytes with the exact text of the error that decoding
  // it must raise.
  const Case cases[] = {
      // Index 0 with an argument, immediates 1 to 7, index 8.
      {doc(bytes({0xb0, 0xa0, 0x62, 0xf2, 0x40}), 2), msg + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0x62, 0xa1, 0x40}), 0), msg + "(Cstor0 1)"},
      {doc(bytes({0x62, 0xa7, 0x40}), 0), msg + "(Cstor0 7)"},
      {doc(bytes({0x62, 0xa8, 0x40}), 0), msg + "(Cstor0 8)"},
      // FO_app with one argument.
      {doc(bytes({0xb4, 0xa0, 0x62, 0xf2, 0x40}), 2), msg + "(CstorN (4, <braxel.cursor :off=1 :num-items=1>))"},
      // FO_bool around an integer.
      {doc(bytes({0xb1, 0x11, 0x62, 0xf2, 0x40}), 2), "Braxel: decode: expected bool at offset=0x1"},
      // FO_destruct whose c is a two-item array.
      {doc(bytes({0x62, 0xa0, 0xa0, 0xc6, 0x03, 0xf4, 0x10, 0xa0, 0x62, 0xf5, 0x40}), 8),
       "expected an option (null or 1-item list)"},
      // FO_destruct whose i is a string.
      {doc(bytes({0xc6, 0x03, 0x02, 0x40, 0xa0, 0x62, 0xf5, 0x40}), 5), "Braxel: decode: expected integer at offset=0x3"},
      // A pattern array of one item.
      {doc(bytes({0x61, 0xa0}), 0), "Braxel: cursor: no more elements"},
  };
  // Compares the text codec_error reports for each decode; streaming hex(c.doc) names the failing
  // document in gtest's output.
  for (const auto& c : cases) EXPECT_EQ(codec_error([&] { decode(read_pat, c.doc); }), c.message) << hex(c.doc);

  // A pattern array of three items reads the first two.
  Pat p = decode(read_pat, doc(bytes({0x63, 0xa0, 0x41, 0x74, 0x11}), 0));
  // Alternative 0 of the view variant, read from the first item; the type comes from the second.
  EXPECT_EQ(p.view.index(), 0u);
  EXPECT_EQ(p.ty, "t");
  // FO_bool with two arguments reads the first.
  Pat b = decode(read_pat, doc(bytes({0xc1, 0x02, 0x01, 0x11, 0x62, 0xf4, 0x40}), 4));
  EXPECT_TRUE(std::get<FO::FO_bool>(b.view).b);
  // FO_app written with three arguments: the third is ignored.
  Pat f = apply("f", {any()});
  // Hand-written encoder that emits an FO_app view with a third constructor argument, the integer
  // 9, after the symbol and the argument list. The outer array keeps the usual order of view and
  // then type.
  std::string three = Enc::encode_to_string(
      [](Enc::t& e, const Pat& x) {
        const auto& a = std::get<FO::FO_app<Pat, ty>>(x.view);
        auto args = Enc::list(e, {write_pat(e, a.args[0])});
        auto sym = C::Applied_symbol::t_poly_to_braxel(w_ty, e, a.f);
        auto view = Enc::cstor(e, 4, {sym, args, Imm::int64(9)});
        return Enc::array(e, {view, Imm::string(x.ty)});
      },
      f);
  // Decoding equals f, so the surplus argument leaves no trace in the result.
  EXPECT_TRUE(eq_pat(decode(read_pat, three), f));
}

// show_view takes one printer per type parameter. Passing pp_ty for both lets sub-patterns be
// plain strings such as "p", "a" and "u".
TEST_F(FoPatternTest, Printing) {
  EXPECT_EQ(show_pat(any()), "{ view = FO_any; ty = int }");
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_bool{true}}), "(FO_bool true)");
  // A cstor prints as a record without outer parentheses, and absent labels print as None.
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_cstor<ty, ty>{std::nullopt, {}, std::nullopt}}),
            "FO_cstor {c = None; args = []; labels = None}");
  // Empty labels print as (Some []), so the printed form also tells them apart from absent labels.
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_cstor<ty, ty>{std::nullopt, {}, std::vector<Uid::t>{}}}),
            "FO_cstor {c = None; args = []; labels = (Some [])}");
  // X() prints with a suffix ("x/1") while P("y") prints bare, as the expected text shows.
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty,
                          FO::view<ty, ty>{FO::FO_cstor<ty, ty>{app("C", "t"), {"p"}, std::vector<Uid::t>{X(), P("y")}}}),
            "FO_cstor {c = (Some (C : t)); args = [p]; labels = (Some [x/1; y])}");
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_app<ty, ty>{app("g", "int"), {"a", "b"}}}),
            "(FO_app ((g : int), [a; b]))");
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_destruct<ty, ty>{std::nullopt, 1, "u"}}),
            "FO_destruct {c = None; i = 1; u = u}");
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_is_a<ty, ty>{app("C", "t"), "u"}}),
            "FO_is_a {c = (C : t); u = u}");
  EXPECT_EQ(FO::show_view(pp_ty, pp_ty, FO::view<ty, ty>{FO::FO_var<ty>{Var{X(), "int"}}}),
            "(FO_var { id = x/1; ty = int })");
  // show_pat prints every sub-pattern as a full { view; ty } record, nested inside the
  // application.
  EXPECT_EQ(show_pat(apply("f", {any()})), "{ view = (FO_app ((f : int), [{ view = FO_any; ty = int }])); ty = int }");
}

// eq_pat compares the view structure and each type; the tests below isolate each part.
TEST_F(FoPatternTest, EqualityMapAndIteration) {
  Pat p = every_form();
  EXPECT_TRUE(eq_pat(p, every_form()));
  EXPECT_FALSE(eq_pat(p, apply("f", {})));
  EXPECT_FALSE(eq_pat(boolean(true), boolean(false)));
  // Types compared with the given equality.
  EXPECT_TRUE(FO::equal_t_poly([](const ty&, const ty&) { return true; }, any("a"), any("b")));
  EXPECT_FALSE(eq_pat(any("a"), any("b")));
  Pat cs0{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::nullopt}, "u"};
  Pat cs1{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::vector<Uid::t>{}}, "u"};
  // Absent and empty labels are unequal under equality too.
  EXPECT_FALSE(eq_pat(cs0, cs1));

  // Map: every type, sub-patterns included; constants and labels kept.
  auto sized = FO::map_t_poly([](const ty& s) { return static_cast<std::int64_t>(s.size()); }, p);
  // Printing with an integer printer shows that labels and constants pass through map unchanged.
  std::string back = FO::show_t_poly([](Formatter& f, const std::int64_t& n) { f.printf("%d", n); }, sized);
  EXPECT_NE(back.find("labels = (Some [x; y])"), std::string::npos);
  EXPECT_NE(back.find("(FO_const \"k\")"), std::string::npos);
  EXPECT_EQ(sized.ty, 3);

  // Iteration: the view's components in order, then the pattern's type.
  Pat d{FO::FO_destruct<Pat, ty>{app("C", "c"), 0, var("a")}, "b"};
  std::vector<ty> seen;
  // Expected order: the constructor symbol contributes "c" twice, then the var("a") sub-pattern
  // contributes "a" twice (its variable's type, then its own type), and last the outer type "b".
  FO::iter_t_poly([&](const ty& s) { seen.push_back(s); }, d);
  EXPECT_EQ(seen, (std::vector<ty>{"c", "c", "a", "a", "b"}));
}

// ---- Pattern heads ----

TEST_F(FoPatternTest, PatternHeadPrintOrderHash) {
  // One head of each of the three kinds.
  Head id = PH::PH_id{X()};
  Head t = PH::PH_ty<ty>{"int"};
  Head op = PH::PH_datatype_op{};
  EXPECT_EQ(PH::show_t_poly(pp_ty, id), "(Pattern_head.PH_id x/1)");
  EXPECT_EQ(PH::show_t_poly(pp_ty, t), "(Pattern_head.PH_ty int)");
  EXPECT_EQ(PH::show_t_poly(pp_ty, op), "Pattern_head.PH_datatype_op");

  // calls counts every use of the type comparison, to show when compare consults it.
  int calls = 0;
  auto cmp = [&](const ty& a, const ty& b) {
    ++calls;
    return cmp_ty(a, b);
  };
  // Heads of different kinds are ordered by kind alone: here PH_id and PH_ty both sort before
  // PH_datatype_op.
  EXPECT_EQ(PH::compare_t_poly(cmp, id, op), -1);
  EXPECT_EQ(PH::compare_t_poly(cmp, op, id), 1);
  EXPECT_EQ(PH::compare_t_poly(cmp, t, op), -1);
  EXPECT_EQ(PH::compare_t_poly(cmp, op, op), 0);
  // No comparison so far needed a type, so cmp was never called.
  EXPECT_EQ(calls, 0);
  // Two PH_ty heads are ordered by their types, which takes exactly one call to cmp.
  EXPECT_LT(PH::compare_t_poly(cmp, t, Head{PH::PH_ty<ty>{"z"}}), 0);
  EXPECT_EQ(calls, 1);
  // Two PH_id heads are ordered by their Uids: a before b.
  EXPECT_EQ(PH::compare_t_poly(cmp, Head{PH::PH_id{P("a")}}, Head{PH::PH_id{P("b")}}), -1);
  EXPECT_TRUE(PH::equal_t_poly(eq_ty, id, Head{PH::PH_id{X()}}));
  EXPECT_FALSE(PH::equal_t_poly(eq_ty, id, t));

  // Any hash path that reaches this lambda records a test failure, which proves that the heads
  // hashed with it never hash a type.
  auto no_hash = [](const ty&) -> std::int64_t {
    ADD_FAILURE() << "type hash called";
    return 0;
  };
  // PH_datatype_op hashes to the same value whatever the type parameter, as the next call with
  // int64 types shows.
  EXPECT_EQ(PH::hash_t_poly(no_hash, op), Hash::hash_int(20));
  EXPECT_EQ(PH::hash_t_poly([](const std::int64_t& n) { return n; }, PH::t_poly<std::int64_t>{PH::PH_datatype_op{}}),
            Hash::hash_int(20));
  // A PH_id hash depends only on its Uid, combined with a fixed integer.
  EXPECT_EQ(PH::hash_t_poly(no_hash, id), Hash::combine2(10, Uid::hash(X())));
  // A PH_ty hash combines a fixed integer with the given type hash; here that is the length of
  // "int", which is 3.
  EXPECT_EQ(PH::hash_t_poly([](const ty& s) { return static_cast<std::int64_t>(s.size()); }, t), Hash::combine2(20, 3));
  // The PH_id hash is checked to be non-negative.
  EXPECT_GE(PH::hash_t_poly(no_hash, id), 0);
}

TEST_F(FoPatternTest, PatternHeadCodec) {
  auto w = [](Enc::t& e, const Head& h) { return PH::t_poly_to_braxel(w_ty, e, h); };
  auto r = [](Dec::t& d, Dec::offset o) { return PH::t_poly_of_braxel(r_ty, d, o); };
  // PH_datatype_op is the constructor immediate 2, in place in its parent.
  EXPECT_EQ(hex(encode([&](Enc::t& e, const Head& h) { return Enc::array(e, {w(e, h)}); }, Head{PH::PH_datatype_op{}})),
            "61 A2 01");
  EXPECT_EQ(hex(encode(w, Head{PH::PH_ty<ty>{"a"}})), "B1 41 61 02");
  // Each of the three head kinds must decode equal to the value written.
  for (const Head& h : {Head{PH::PH_id{X()}}, Head{PH::PH_ty<ty>{"int"}}, Head{PH::PH_datatype_op{}}})
    EXPECT_TRUE(PH::equal_t_poly(eq_ty, decode(r, encode(w, h)), h));
  // Extra arguments are ignored.
  EXPECT_EQ(std::get<1>(decode(r, doc(bytes({0xc1, 0x02, 0x41, 0x61, 0x11}), 0))).ty, "a");

  // Shared prefix of the head reader's mismatch message; each case appends what was found.
  const std::string msg = "expected value of type t_poly (defined in at File \"src/lib/common/pattern_head\", line 1, "
                          "characters 0-236), got ";
  // Constructor forms with the wrong index or argument count are rejected with the reader's
  // description of the form.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xb2, 0x11}), 0)); }),
            msg + "(CstorN (2, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xa0}), 0)); }), msg + "(Cstor0 0)");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xa1}), 0)); }), msg + "(Cstor0 1)");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xc0, 0x00}), 0)); }),
            msg + "(CstorN (0, <braxel.cursor :off=2 :num-items=0>))");
}

// ---- Triggers ----

TEST_F(FoPatternTest, Triggers) {
  // Trigger codecs, parameterised by the type codecs.
  auto w = [](Enc::t& e, const Trig& t) { return TR::t_poly_to_braxel(w_ty, e, t); };
  auto r = [](Dec::t& d, Dec::offset o) { return TR::t_poly_of_braxel(r_ty, d, o); };
  // none has no patterns and rule name r; two has two patterns and rule name X().
  Trig none{PH::PH_datatype_op{}, {}, P("r")};
  Trig two{PH::PH_ty<ty>{"t"}, {any(), var()}, X()};
  // Both triggers must decode equal to the value written.
  for (const Trig& t : {none, two}) EXPECT_TRUE(TR::equal_t_poly(eq_ty, decode(r, encode(w, t)), t));
  // An empty pattern list decodes as an empty list.
  EXPECT_TRUE(decode(r, encode(w, none)).trigger_patterns.empty());
  // The rule name takes part in equality.
  EXPECT_FALSE(TR::equal_t_poly(eq_ty, none, Trig{PH::PH_datatype_op{}, {}, P("s")}));
  // The length of the pattern list takes part in equality.
  EXPECT_FALSE(TR::equal_t_poly(eq_ty, two, Trig{PH::PH_ty<ty>{"t"}, {any()}, X()}));
  // The printer breaks before the rule-name field, as the embedded newline shows.
  EXPECT_EQ(TR::show_t_poly(pp_ty, none),
            "{ trigger_head = Pattern_head.PH_datatype_op; trigger_patterns = [];\n  trigger_instantiation_rule_name = r }");
  // Short arrays fail when the missing field is reached.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x61, 0xa2}), 0)); }), "Braxel: cursor: no more elements");

  std::vector<ty> seen;
  // Expected order: the head's type "t", then "int" from any(), then "int" twice from var() (its
  // variable's type and its own type). The rule name holds no type.
  TR::iter_t_poly([&](const ty& s) { seen.push_back(s); }, two);
  EXPECT_EQ(seen, (std::vector<ty>{"t", "int", "int", "int"}));
  // Every type gets "!" appended, while the rule name stays the same Uid.
  auto mapped = TR::map_t_poly([](const ty& s) { return s + "!"; }, two);
  EXPECT_EQ(std::get<1>(mapped.trigger_head).ty, "t!");
  EXPECT_EQ(mapped.trigger_patterns[1].ty, "int!");
  EXPECT_TRUE(Uid::equal(mapped.trigger_instantiation_rule_name, X()));
}

}  // namespace
