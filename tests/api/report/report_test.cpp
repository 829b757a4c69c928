// Report records, rich text, atomic events and event streams over stand-in
// terms (integers) and types (strings).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "api/base/logic_fragment.hpp"
#include "api/report/atomic_event.hpp"
#include "api/report/event.hpp"
#include "api/report/expansion.hpp"
#include "api/report/report_init.hpp"
#include "api/report/rtext.hpp"
#include "api/report/smt_proof.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace Uid = orvanex::api::Uid;
namespace R = orvanex::api::report;
namespace RT = orvanex::api::report::Rtext;
namespace AE = orvanex::api::report::Atomic_event;
namespace Event = orvanex::api::report::Event;
namespace Seq = orvanex::api::common::Sequent;

using Text = RT::t<term>;
using Item = RT::item<term>;
using E = AE::ev<term, ty, term, ty>;
using Poly = AE::poly<term, ty, term, ty>;

// Prints term 0 as "x", term 1 as "y" and any other term in decimal, so the expected layouts below
// can show, for example, Subst {(0, 1)} as "[(x, y)]".
const auto pp_x = [](Formatter& f, const term& n) { f.string(n == 0 ? "x" : (n == 1 ? "y" : std::to_string(n))); };

// Lays out the rich text with RT::pp and pp_x into a fresh Formatter, then returns what was
// written; the expected strings rely on that formatter's default geometry.
std::string show_text(const Text& t) {
  Formatter f;
  RT::pp(pp_x, f, t);
  return f.take_contents();
}
// These lambdas adapt the generic codecs to the (encoder, value) and (decoder, offset) shapes that
// encode and decode take, with the term and type codecs filled in.
const auto w_text = [](Enc::t& e, const Text& t) { return RT::to_braxel(w_term, e, t); };
const auto r_text = [](Dec::t& d, Dec::offset o) { return RT::of_braxel(r_term, d, o); };
const auto r_item = [](Dec::t& d, Dec::offset o) { return RT::item_of_braxel(r_term, d, o); };
// An atomic event has four parameters, two for terms and two for types, so the term and type
// writers each appear twice.
const auto w_ev = [](Enc::t& e, const Poly& v) { return AE::poly_to_braxel(w_term, w_ty, w_term, w_ty, e, v); };
const auto r_ev = [](Dec::t& d, Dec::offset o) { return AE::poly_of_braxel(r_term, r_ty, r_term, r_ty, d, o); };
// Prints an atomic event with the term printer and type printer in both of its parameter pairs.
std::string show_ev(const Poly& v) { return AE::show_poly(pp_term, pp_ty, pp_term, pp_ty, v); }

// Gives every test below one shared start-up instead of starting the modules inside each test.
class ReportTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test; the report module is initialised last, after the
  // identifier, sequent, logic-fragment, timestamp and duration modules whose types appear inside
  // report values.
  static void SetUpTestSuite() {
    Uid::init();
    Seq::init();
    orvanex::api::Logic_fragment::init();
    orvanekit::Timestamp_s::init();
    orvanekit::Duration_s::init();
    R::init();
  }
};

TEST_F(ReportTest, RichTextLayout) {
  struct Case {
    Text text;
    std::string printed;
  };
  // First case, traced: the string item "Goal" and the term 0 give "Goal", a line break, one space
  // and "x", all inside a single pair of quotes.
  std::vector<Case> cases = {
      {{Item(RT::S{"Goal"}), Item(RT::Term<term>{0})}, "\"Goal\n x\""},
      {{Item(RT::S{"a"}), Item(RT::Newline{}), Item(RT::S{"b"})}, "\"a\n \n \n b\""},
      {{Item(RT::B{"a"}), Item(RT::I{"b"})}, "\"a\n b\""},
      {{Item(RT::L<term>{{{Item(RT::S{"a"})}, {Item(RT::S{"b"})}}})}, "\"[a;b]\""},
      {{Item(RT::Subst<term>{{{0, 1}}})}, "\"[(x, y)]\""},
      {{}, "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(show_text(c.text), c.printed);
}

// Builds one text with seven kinds of item, so that a single round trip exercises each of them.
TEST_F(ReportTest, RichTextRoundTripAndRefusals) {
  Text t = {Item(RT::S{"s"}),
            Item(RT::Newline{}),
            Item(RT::Sub<term>{{Item(RT::I{"in"})}}),
            Item(RT::Uid{Uid::generative("u", 4)}),
            Item(RT::Term<term>{7}),
            Item(RT::Sequent<term>{Seq::t_poly<term>{{1}, {2}}}),
            Item(RT::Subst<term>{{{3, 4}}})};
  // The round trip is checked by comparing printed forms, so any item that printed wrongly on both
  // sides would still pass.
  Text back = decode(r_text, encode(w_text, t));
  EXPECT_EQ(show_text(back), show_text(t));
  // Map: both sides of a substitution, terms and sequents.
  Text doubled = RT::map([](const term& x) { return x * 10; }, t);
  // Index 6 is the Subst item: its pair (3, 4) maps to (30, 40), which shows that both sides of
  // the pair pass through the function.
  EXPECT_EQ(std::get<RT::Subst<term>>(doubled[6]).pairs[0], (std::pair<term, term>{30, 40}));
  // Index 4 is the Term item, so 7 maps to 70.
  EXPECT_EQ(std::get<RT::Term<term>>(doubled[4]).x, 70);

  // Refusals at the item level begin with this text; each check below tests for it with
  // rfind(prefix, 0) == 0, which holds only when the prefix is at the very start of the message.
  const std::string prefix =
      "expected value of type item (defined in at File \"src/lib/report/rtext\", line 6, characters 0-348), got ";
  // Builds a raw encoding with the given builder, whose int argument (the 0) is ignored, reads it
  // as one item, and returns the error message that codec_error catches.
  auto err = [&](auto build) { return codec_error([&] { decode(r_item, encode(build, 0)); }); };
  // Constructor encodings whose tag or argument count does not match an item are refused with the
  // item prefix.
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 3, {Imm::int64(1)}); }).rfind(prefix, 0), 0u);
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 0, {}); }).rfind(prefix, 0), 0u);
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 10, {Imm::int64(1)}); }).rfind(prefix, 0), 0u);
  // Unlike the other cases, this one fails with exactly "expected 2-tuple": constructor 9, holding
  // a list of one three-element array, gets past the item check and fails inside the reader for a
  // pair.
  EXPECT_EQ(err([](Enc::t& e, int) {
              auto p = Enc::array(e, {Imm::int64(1), Imm::int64(2), Imm::int64(3)});
              return Enc::cstor(e, 9, {Enc::array(e, {p})});
            }),
            "expected 2-tuple");
  // An S with two string arguments keeps the first.
  Item s2 = decode(r_item, encode([](Enc::t& e, int) { return Enc::cstor(e, 0, {Imm::string("a"), Imm::string("b")}); }, 0));
  // Constructor 0 reads back as an S here, whereas with no arguments at all it is refused.
  EXPECT_EQ(std::get<RT::S>(s2).s, "a");
}

// A newline inside a title continues on a new line indented by one space, a trailing newline is
// dropped, a quote in a tactic name is escaped, two arguments print as a tuple, and an absent
// option prints as None.
TEST_F(ReportTest, TitlesAndTactics) {
  EXPECT_EQ(show_ev(Poly(E::E_title{"Proof"})), "\"Proof\"");
  EXPECT_EQ(show_ev(Poly(E::E_title{"ab\ncd"})), "\"ab\n cd\"");
  EXPECT_EQ(show_ev(Poly(E::E_title{""})), "\"\"");
  EXPECT_EQ(show_ev(Poly(E::E_title{"ab\n"})), "\"ab\"");
  EXPECT_EQ(show_ev(Poly(E::E_enter_tactic{"a\"b"})), "(E_enter_tactic \"a\\\"b\")");
  EXPECT_EQ(show_ev(Poly(E::E_simplify_t{1, 2})), "(E_simplify_t (1, 2))");
  EXPECT_EQ(show_ev(Poly(E::E_refuted_by_smt{3, std::nullopt})), "(E_refuted_by_smt (3, None))");
}

// The proof uses the lia fragment, has the unsat core {1, 2}, one expansion of f/1 from 3 to 4,
// and one instantiation.
TEST_F(ReportTest, EventsRoundTrip) {
  orvanex::api::report::Smt_proof::t<term> proof{orvanex::api::Logic_fragment::lia, {1, 2},
                                                 {{Uid::generative("f", 1), 3, 4}}, {{5, Uid::generative("r", 2)}}};
  std::vector<Poly> cases = {
      Poly(E::E_message{{Item(RT::S{"m"}), Item(RT::Term<term>{1})}}),
      Poly(E::E_title{"t"}),
      Poly(E::E_enter_waterfall{{orvanex::api::common::Var::t_poly<ty>{Uid::generative("v", 1), "int"}}, 4}),
      Poly(E::E_waterfall_checkpoint{{Seq::t_poly<term>{{1}, {2}}}}),
      Poly(E::E_induction_scheme{9}),
      Poly(E::E_attack_subgoal{"g", Seq::t_poly<term>{{}, {1}}, -2}),
      Poly(E::E_simplify_clause{1, {2, 3}}),
      Poly(E::E_proved_by_smt{1, proof}),
      Poly(E::E_refuted_by_smt{1, std::nullopt}),
      Poly(E::E_fun_expansion{5, 6}),
  };
  // Each event must keep its variant alternative through encoding and decoding and must print the
  // same afterwards.
  for (const Poly& p : cases) {
    Poly back = decode(r_ev, encode(w_ev, p));
    EXPECT_EQ(back.index(), p.index());
    EXPECT_EQ(show_ev(back), show_ev(p));
  }
  // Alternative 9 is E_attack_subgoal, taken from cases[5]; its negative depth of -2 survives the
  // codec.
  EXPECT_EQ(std::get<9>(decode(r_ev, encode(w_ev, cases[5]))).depth, -2);
  // Only the first function changes anything (+100), and cases[7] is E_proved_by_smt, so its unsat
  // core {1, 2} becomes {101, 102}.
  Poly mapped = AE::map_poly([](const term& x) { return x + 100; }, [](const ty& s) { return s; },
                             [](const term& x) { return x; }, [](const ty& s) { return s; }, cases[7]);
  EXPECT_EQ(std::get<12>(mapped).proof.unsat_core, (std::vector<term>{101, 102}));
  // Mapping rewrites terms only: the expansion's function identifier keeps its name "f".
  EXPECT_EQ(std::get<12>(mapped).proof.expansions[0].f_name.name(), "f");
}

// Refusals are of two kinds: a constructor shape that fits no event gives this poly prefix, while
// an ill-formed option inside an event that does fit gives an exact message of its own.
TEST_F(ReportTest, EventReaderRefusals) {
  const std::string prefix =
      "expected value of type poly (defined in at File \"src/lib/report/atomic_event\", line 9, characters 0-1199), got ";
  auto err = [&](auto build) { return codec_error([&] { decode(r_ev, encode(build, 0)); }); };
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 1, {}); }).rfind(prefix, 0), 0u);
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 15, {Imm::int64(1), Imm::int64(1)}); }).rfind(prefix, 0), 0u);
  // Constructor 9 is given a string and a pair of empty arrays and nothing more, and it is refused
  // at the event level.
  EXPECT_EQ(err([](Enc::t& e, int) {
              auto g = Enc::array(e, {Enc::array(e, {}), Enc::array(e, {})});
              return Enc::cstor(e, 9, {Imm::string("n"), g});
            }).rfind(prefix, 0),
            0u);
  // Alternative 13 carries an optional model, and an option must be null or a one-item list, so
  // both an empty array and a bare boolean fail with this exact message.
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 13, {Imm::int64(1), Enc::array(e, {})}); }),
            "expected an option (null or 1-item list)");
  EXPECT_EQ(err([](Enc::t& e, int) { return Enc::cstor(e, 13, {Imm::int64(1), Imm::bool_(true)}); }),
            "expected an option (null or 1-item list)");
}

// Covers the linear and tree event forms, including a NaN timestamp and the printing of durations.
TEST_F(ReportTest, LinearAndTreeEvents) {
  using L = Event::t_linear<term>;
  using T = Event::t_tree<term, ty>;
  const auto w_l = [](Enc::t& e, const L& v) { return Event::t_linear_to_braxel(w_term, e, v); };
  const auto r_l = [](Dec::t& d, Dec::offset o) { return Event::t_linear_of_braxel(r_term, d, o); };
  const auto w_t = [](Enc::t& e, const T& v) { return Event::t_tree_to_braxel(w_term, w_ty, e, v); };
  const auto r_t = [](Dec::t& d, Dec::offset o) { return Event::t_tree_of_braxel(r_term, r_ty, d, o); };
  // The NaN is checked with isnan after the round trip, because NaN never compares equal to
  // itself.
  double nan = std::numeric_limits<double>::quiet_NaN();
  L exit = Event::EL_exit_span{nan};
  L back = decode(r_l, encode(w_l, exit));
  EXPECT_TRUE(std::isnan(std::get<2>(back).ts));
  L atomic = Event::EL_atomic<term>{1.5, 7};
  EXPECT_EQ(std::get<0>(decode(r_l, encode(w_l, atomic))).ev, 7);
  // Alternative 1 of the tree form is a span; its duration of 60.0 seconds prints as "1m0s".
  T span = Event::ET_span<term, ty>{2.0, 60.0, 3, "sub"};
  T tb = decode(r_t, encode(w_t, span));
  EXPECT_EQ(std::get<1>(tb).sub, "sub");
  EXPECT_EQ(std::get<1>(tb).duration, 60.0);
  EXPECT_NE(Event::show_t_tree(pp_term, pp_ty, span).find("duration = 1m0s"), std::string::npos);
  // Exit with two arguments keeps the timestamp; atomic with one fails.
  L two = decode(r_l, encode([](Enc::t& e, int) { return Enc::cstor(e, 2, {Imm::float_(1.0), Imm::int64(3)}); }, 0));
  EXPECT_EQ(std::get<2>(two).ts, 1.0);
  EXPECT_EQ(codec_error([&] { decode(r_l, encode([](Enc::t& e, int) { return Enc::cstor(e, 0, {Imm::float_(1.0)}); }, 0)); })
                .rfind("expected value of type t_linear (defined in at File \"src/lib/report/event\", line 4, characters 0-327)", 0),
            0u);
  // A tree constructor 1 given three arguments is refused with the t_tree prefix.
  EXPECT_EQ(codec_error([&] {
              decode(r_t, encode([](Enc::t& e, int) {
                       return Enc::cstor(e, 1, {Imm::float_(1.0), Imm::float_(1.0), Imm::int64(1)});
                     }, 0));
            }).rfind("expected value of type t_tree (defined in at File \"src/lib/report/event\", line 17, characters 0-288)", 0),
            0u);
}

// Covers Smt_proof records and their nested Expansion records: bytes, lenient and strict reading,
// printing, and mapping.
TEST_F(ReportTest, SmtProofRecords) {
  namespace SP = orvanex::api::report::Smt_proof;
  namespace EX = orvanex::api::report::Expansion;
  using P = SP::t<term>;
  const auto w = [](Enc::t& e, const P& p) { return SP::to_braxel(w_term, e, p); };
  const auto r = [](Dec::t& d, Dec::offset o) { return SP::of_braxel(r_term, d, o); };
  // Empty lists are empty arrays and read back empty.
  P empty{orvanex::api::Logic_fragment::empty, {}, {}, {}};
  std::string bytes = encode(w, empty);
  // The first eight hex characters are three bytes with spaces between them, so this checks that
  // the record's first three bytes are identical.
  EXPECT_EQ(hex(bytes).substr(0, 8), "60 60 60");
  P back = decode(r, bytes);
  EXPECT_TRUE(back.unsat_core.empty() && back.expansions.empty() && back.instantiations.empty());
  // An expansion with a fourth item reads; one of two items does not.
  const auto r_ex = [](Dec::t& d, Dec::offset o) { return EX::of_braxel(r_term, d, o); };
  // Writes an array that starts with the encoded identifier f/1 and is followed by the given
  // immediates, so that tests can vary only the tail of an expansion.
  auto with_items = [](std::vector<Imm::t> extra) {
    return encode(
        [&](Enc::t& e, int) {
          std::vector<Imm::t> items{orvanex::api::Uid::to_braxel(e, Uid::generative("f", 1))};
          items.insert(items.end(), extra.begin(), extra.end());
          return Enc::array(e, std::span<const Imm::t>(items));
        },
        0);
  };
  // A tail of 1, 2 and true reads as lhs 1 and rhs 2, and the extra fourth item is ignored.
  EXPECT_EQ(decode(r_ex, with_items({Imm::int64(1), Imm::int64(2), Imm::bool_(true)})).rhs, 2);
  // With only lhs present, the reader runs out of array elements while looking for rhs.
  EXPECT_EQ(codec_error([&] { decode(r_ex, with_items({Imm::int64(1)})); }), "Braxel: cursor: no more elements");
  // One expansion prints as a nested record inside the list.
  P one{orvanex::api::Logic_fragment::empty, {}, {{Uid::generative("f", 1), 1, 2}}, {}};
  // The printed form is streamed on failure, so a mismatch shows the whole text.
  EXPECT_NE(SP::show(pp_term, one).find("expansions = [{ f_name = f/1; lhs = 1; rhs = 2 }]"), std::string::npos)
      << SP::show(pp_term, one);
  // Map keeps the identifiers.
  P mapped = SP::map([](const term& t) { return -t; }, one);
  // Negation maps lhs 1 to -1, while f_name still keeps "f".
  EXPECT_EQ(mapped.expansions[0].lhs, -1);
  EXPECT_EQ(mapped.expansions[0].f_name.name(), "f");
}

}  // namespace
