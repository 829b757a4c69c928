// Tactics and proof obligations: layouts, reader leniency and failures,
// printed forms, map and iteration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/proof_obligation.hpp"
#include "tests/api/common/rules_stand_in.hpp"

namespace {

using namespace rules;
namespace Tactic = orvanex::api::common::Tactic;
namespace PO = orvanex::api::common::Proof_obligation;
namespace Anchor = orvanex::api::Anchor;
namespace Upto = orvanex::api::Upto;
using Tac = Tactic::t_poly<term, ty>;
using Po = PO::t_poly<term, ty>;

class TacticTest : public ::testing::Test {
 protected:
  // This registers the rule modules before each test, whatever order the tests run in.
  void SetUp() override { C::init_rules(); }
};

// The codec helpers take the term callback before the type callback; the print, iteration and map
// calls below use the same order.
auto w_tac = [](Enc::t& e, const Tac& t) { return Tactic::t_poly_to_braxel(w_term, w_ty, e, t); };
auto r_tac = [](Dec::t& d, Dec::offset o) { return Tactic::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_po = [](Enc::t& e, const Po& p) { return PO::t_poly_to_braxel(w_term, w_ty, e, p); };
auto r_po = [](Dec::t& d, Dec::offset o) { return PO::t_poly_of_braxel(r_term, r_ty, d, o); };

std::string show_tac(const Tac& t) { return Tactic::show_t_poly(pp_term, pp_ty, t); }
std::string show_po(const Po& p) { return PO::show_t_poly(pp_term, pp_ty, p); }

// A Term tactic holds a pair of a variable list and a term; here that is one variable x of type
// int, and the term 4.
Tac term_tactic() { return Tactic::Term<term, ty>{{{Var{X(), "int"}}, 4}}; }
// Only the timeout and the step bound vary between calls. The goal ([x : int], 5) and the tactic
// term 4 let iteration and mapping tell the goal's term apart from the tactic's.
Po obligation(std::optional<std::int64_t> timeout, std::optional<Upto::t> upto) {
  return Po{"prove \"it\"", {{Var{X(), "int"}}, 5}, term_tactic(), true, Anchor::Eval{3}, timeout, upto};
}

TEST_F(TacticTest, TacticLayoutsAndRoundTrips) {
  Tac zero = Tactic::Default_termination{0, {}};
  EXPECT_EQ(hex(encode(w_tac, zero)), "60 C0 02 10 F3 03");
  Tac thm_none = Tactic::Default_thm{7, std::nullopt};
  EXPECT_EQ(hex(encode(w_tac, thm_none)), "C1 02 17 02 03");
  // Term: a two-item array [variables; term], the first empty here.
  Tac bare = Tactic::Term<term, ty>{{{}, 9}};
  EXPECT_EQ(hex(encode(w_tac, bare)), "60 62 F1 19 B2 F3 01");
  Tac basis = Tactic::Default_termination{12, {P("b"), X(), P("a")}};
  Tac thm = Tactic::Default_thm{-1, Upto::t{Upto::N_steps{3}}};
  // Each round trip is compared through the printed form.
  for (const Tac& t : {zero, thm_none, bare, basis, thm, term_tactic()})
    EXPECT_EQ(show_tac(decode(r_tac, encode(w_tac, t))), show_tac(t));
  // An empty basis stays empty after decoding.
  EXPECT_TRUE(std::get<0>(decode(r_tac, encode(w_tac, zero))).basis.empty());
}

TEST_F(TacticTest, TacticReader) {
  // This is the common prefix of the messages for a constructor the tactic reader does not accept;
  // the text after it shows the shape the reader found.
  const std::string msg =
      "expected value of type t_poly (defined in at File \"src/lib/common/tactic\", line 2, characters 0-318), got ";
  struct Case {
    std::string doc;
    std::string message;
  };
  const Case cases[] = {
      {doc(bytes({0xb0, 0x10}), 0), msg + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))"},
      {doc(bytes({0xa2}), 0), msg + "(Cstor0 2)"},
      {doc(bytes({0xa0}), 0), msg + "(Cstor0 0)"},
      {doc(bytes({0xb3, 0x10}), 0), msg + "(CstorN (3, <braxel.cursor :off=1 :num-items=1>))"},
      // Term around an array of three items, of one item, or not an array.
      {doc(bytes({0x60, 0x63, 0xf1, 0x10, 0x10, 0xb2, 0xf4}), 5), "expected 2-tuple"},
      {doc(bytes({0x60, 0x61, 0xf1, 0xb2, 0xf2}), 3), "expected 2-tuple"},
      {doc(bytes({0xb2, 0x10}), 0), "Braxel: decode: expected array at offset=0x1"},
      // max_steps that is not an integer; upto that is not an option.
      {doc(bytes({0xc1, 0x02, 0x40, 0x02}), 0), "Braxel: decode: expected integer at offset=0x2"},
      {doc(bytes({0xc1, 0x02, 0x10, 0x10}), 0), "expected an option (null or 1-item list)"},
  };
  // The hex of the document is attached, so a failing case shows the bytes it was given.
  for (const auto& c : cases) EXPECT_EQ(codec_error([&] { decode(r_tac, c.doc); }), c.message) << hex(c.doc);
  // A third argument is ignored.
  Tac t = decode(r_tac, doc(bytes({0x60, 0xc0, 0x03, 0x15, 0xf3, 0x02}), 1));
  EXPECT_EQ(std::get<0>(t).max_steps, 5);
}

TEST_F(TacticTest, TacticPrintMapIter) {
  EXPECT_EQ(show_tac(Tactic::Default_termination{0, {}}), "Default_termination {max_steps = 0; basis = {}}");
  // The basis is given as b then a but prints as "a b", so the printed basis does not follow
  // insertion order.
  EXPECT_EQ(show_tac(Tactic::Default_termination{2, {P("b"), P("a")}}), "Default_termination {max_steps = 2; basis = {a b}}");
  EXPECT_EQ(show_tac(Tactic::Default_thm{5, Upto::t{Upto::N_steps{3}}}), "Default_thm {max_steps = 5; upto = (Some (N_steps 3))}");
  // The optional step bound prints as (Some ...) or None.
  EXPECT_EQ(show_tac(Tactic::Default_thm{5, std::nullopt}), "Default_thm {max_steps = 5; upto = None}");
  EXPECT_EQ(show_tac(term_tactic()), "(Term ([{ id = x/1; ty = int }], 4))");

  std::vector<std::string> seen;
  auto on_term = [&](const term& t) { seen.push_back(std::to_string(t)); };
  auto on_ty = [&](const ty& t) { seen.push_back(t); };
  Tactic::iter_t_poly(on_term, on_ty, term_tactic());
  // For a Term tactic, the variable's type is visited before the term.
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "4"}));
  seen.clear();
  Tactic::iter_t_poly(on_term, on_ty, Tac{Tactic::Default_thm{1, std::nullopt}});
  // Default_thm holds no term or type, so neither callback is called.
  EXPECT_TRUE(seen.empty());
  auto m = Tactic::map_t_poly([](const term& t) { return t + 1; }, [](const ty& t) { return t + "'"; }, term_tactic());
  // Term is alternative 2 of the variant; its term 4 is mapped to 5.
  EXPECT_EQ(std::get<2>(m).arg.second, 5);
  EXPECT_EQ(std::get<2>(m).arg.first[0].ty, "int'");
  // An identity map keeps max_steps and the basis; the basis identifiers are not passed to either
  // callback.
  auto d = Tactic::map_t_poly([](const term& t) { return t; }, [](const ty& t) { return t; },
                          Tac{Tactic::Default_termination{4, {X()}}});
  EXPECT_EQ(std::get<0>(d).max_steps, 4);
  EXPECT_EQ(std::get<0>(d).basis.size(), 1u);
}

TEST_F(TacticTest, ObligationRoundTripAndLayout) {
  // These cover an absent timeout, a negative one and zero, with and without a step bound.
  for (const Po& p : {obligation(std::nullopt, std::nullopt), obligation(-5, Upto::t{Upto::N_steps{2}}),
                      obligation(0, std::nullopt)})
    EXPECT_EQ(show_po(decode(r_po, encode(w_po, p))), show_po(p));
  EXPECT_EQ(*decode(r_po, encode(w_po, obligation(-5, std::nullopt))).timeout, -5);
  // Absent timeout and step bound: the array ends with two nulls.
  std::string none = encode(w_po, obligation(std::nullopt, std::nullopt));
  // The last byte of the document is the trailer, so the two bytes before it are the last two
  // items of the array.
  EXPECT_EQ(hex(none.substr(none.size() - 3, 2)), "02 02");
  // A negative timeout is written with the negative-integer kind: 0x24 is -5.
  std::string neg = encode(w_po, obligation(-5, std::nullopt));
  EXPECT_NE(hex(neg).find("61 24"), std::string::npos) << hex(neg);
}

TEST_F(TacticTest, ObligationReader) {
  // This builds an obligation document by hand. n_extra trailing integers are appended, or the
  // last item is dropped when n_extra is negative, and goal_items sets how many items the goal
  // tuple has.
  auto with_items = [](const Po& p, int n_extra, int goal_items) {
    return Enc::encode_to_string(
        [&](Enc::t& e, const Po& x) {
          auto tactic = Tactic::t_poly_to_braxel(w_term, w_ty, e, x.tactic);
          std::vector<Imm::t> goal_parts;
          // The variable list is always written empty, which matches p below, whose goal has no
          // variables.
          auto vars = Enc::list(e, {});
          for (int i = 0; i < goal_items; ++i) goal_parts.push_back(i == 0 ? vars : Imm::int64(x.goal.second));
          auto goal = Enc::array(e, std::span<const Imm::t>(goal_parts));
          std::vector<Imm::t> items{Imm::string(x.descr), goal,         tactic, Imm::bool_(x.is_instance),
                                    orvanex::api::Anchor::to_braxel(e, x.anchor), Imm::null, Imm::null};
          for (int i = 0; i < n_extra; ++i) items.push_back(Imm::int64(1));
          // With n_extra negative, the final null is removed, leaving six items.
          if (n_extra < 0) items.pop_back();
          return Enc::array(e, std::span<const Imm::t>(items));
        },
        p);
  };
  Po p{"d", {{}, 5}, Tactic::Default_thm{1, std::nullopt}, false, Anchor::Eval{1}, std::nullopt, std::nullopt};
  // An eighth item is ignored.
  EXPECT_EQ(show_po(decode(r_po, with_items(p, 1, 2))), show_po(p));
  // With the step bound missing, the reader runs out of elements.
  EXPECT_EQ(codec_error([&] { decode(r_po, with_items(p, -1, 2)); }), "Braxel: cursor: no more elements");
  // A goal of one item is not a pair.
  EXPECT_EQ(codec_error([&] { decode(r_po, with_items(p, 0, 1)); }), "expected 2-tuple");
  // A one-item array whose first item is not a string fails on the description.
  EXPECT_EQ(codec_error([&] { decode(r_po, doc(bytes({0x61, 0x10}), 0)); }),
            "Braxel: decode: expected string at offset=0x1");
}

TEST_F(TacticTest, ObligationPrintMapIter) {
  std::string s = show_po(obligation(3, std::nullopt));
  // rfind at position 0 returning 0 means s starts with this text. The quotes in the description
  // are printed escaped.
  EXPECT_EQ(s.rfind("{ descr = \"prove \\\"it\\\"\";", 0), 0u) << s;
  EXPECT_NE(s.find("is_instance = true"), std::string::npos) << s;
  EXPECT_NE(s.find("anchor = (Eval 3)"), std::string::npos) << s;
  EXPECT_NE(s.find("timeout = (Some 3); upto = None }"), std::string::npos) << s;
  EXPECT_NE(s.find("goal = ([{ id = x/1; ty = int }], 5)"), std::string::npos) << s;

  std::vector<std::string> seen;
  PO::iter_t_poly([&](const term& t) { seen.push_back(std::to_string(t)); }, [&](const ty& t) { seen.push_back(t); },
                  obligation(std::nullopt, std::nullopt));
  // The goal is visited before the tactic: the goal's variable type and term ("int", "5"), then
  // the tactic's ("int", "4").
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "5", "int", "4"}));
  auto m = PO::map_t_poly([](const term& t) { return t * 2; }, [](const ty& t) { return t.size(); },
                          obligation(7, Upto::t{Upto::N_steps{1}}));
  // Terms are doubled: the goal's 5 becomes 10 and the tactic's 4 becomes 8, while the type "int"
  // becomes its length, 3.
  EXPECT_EQ(m.goal.second, 10);
  EXPECT_EQ(m.goal.first[0].ty, 3u);
  EXPECT_EQ(std::get<2>(m.tactic).arg.second, 8);
  EXPECT_EQ(*m.timeout, 7);
  // The description is neither a term nor a type, so it passes through unchanged.
  EXPECT_EQ(m.descr, "prove \"it\"");
}

}  // namespace
