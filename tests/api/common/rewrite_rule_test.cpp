// Rewrite, instantiation and elimination rules and the instantiation-rule
// kind: layouts, leniency and strictness of the readers, printed forms,
// map and iteration, the name-only equality of elimination rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/elimination_rule.hpp"
#include "api/common/instantiation_rule.hpp"
#include "api/common/rewrite_rule.hpp"
#include "tests/api/common/fixtures.hpp"
#include "tests/api/common/rules_stand_in.hpp"

namespace {

using namespace rules;
namespace RW = orvanex::api::common::Rewrite_rule;
namespace IK = orvanex::api::common::Instantiation_rule_kind;
namespace IR = orvanex::api::common::Instantiation_rule;
namespace ER = orvanex::api::common::Elimination_rule;
namespace TR = orvanex::api::common::Trigger;
using Rule = RW::t_poly<term, ty>;
using Inst = IR::t_poly<term, ty>;
using Elim = ER::t_poly<term, ty>;

// The fixture runs init_rules before each test, so every codec and printer used below has been
// initialised.
class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override { C::init_rules(); }
};

// The fields are positional in declaration order: name, head, lhs, rhs, guard, vars, triggers,
// perm_restrict, loop_break. Every list is empty and the loop breaker is absent.
Rule minimal() { return Rule{P("r"), PH::PH_datatype_op{}, any(), 7, {}, {}, {}, false, std::nullopt}; }
// full gives every field a non-empty or non-default value, so a reader that skipped any item would
// change the result.
Rule full() {
  return Rule{F(), PH::PH_id{P("g")}, apply("g", {var()}), 8, {1, 2}, {Var{X(), "int"}}, {var("t")}, true, any("lb")};
}

// The rule codec takes the term and type codecs as callbacks. These lambdas fix the test's own
// codecs so that encode and decode can call them.
auto w_rule = [](Enc::t& e, const Rule& r) { return RW::t_poly_to_braxel(w_term, w_ty, e, r); };
auto r_rule = [](Dec::t& d, Dec::offset o) { return RW::t_poly_of_braxel(r_term, r_ty, d, o); };

// Field by field, there being no equality of rules.
void expect_same(const Rule& a, const Rule& b) {
  // The printed forms cover every field at once; the checks below then compare each field with its
  // own equality.
  EXPECT_EQ(RW::show_t_poly(pp_term, pp_ty, a), RW::show_t_poly(pp_term, pp_ty, b));
  EXPECT_TRUE(Uid::equal(a.rw_name, b.rw_name));
  EXPECT_TRUE(PH::equal_t_poly(eq_ty, a.rw_head, b.rw_head));
  EXPECT_TRUE(eq_pat(a.rw_lhs, b.rw_lhs));
  EXPECT_EQ(a.rw_rhs, b.rw_rhs);
  EXPECT_EQ(a.rw_guard, b.rw_guard);
  // Vars and triggers are compared only by count; their contents are still covered by the printed
  // comparison above.
  EXPECT_EQ(a.rw_vars.size(), b.rw_vars.size());
  EXPECT_EQ(a.rw_triggers.size(), b.rw_triggers.size());
  EXPECT_EQ(a.rw_perm_restrict, b.rw_perm_restrict);
  // Presence of the loop breaker is compared first, and its pattern is compared only when both
  // rules have one.
  EXPECT_EQ(a.rw_loop_break.has_value(), b.rw_loop_break.has_value());
  if (a.rw_loop_break && b.rw_loop_break) {
    EXPECT_TRUE(eq_pat(*a.rw_loop_break, *b.rw_loop_break));
  }
}

TEST_F(RuleTest, RewriteRuleRoundTripAndLayout) {
  // Both the all-empty rule and the fully populated rule must survive a write followed by a read.
  for (const Rule& r : {minimal(), full()}) expect_same(decode(r_rule, encode(w_rule, r)), r);
  // The minimal rule's array ends with the false immediate and null, after
  // three pointers to empty arrays.
  std::string m = encode(w_rule, minimal());
  // The five-byte window leaves out the encoding's final byte. The last five hex characters of
  // that window cover the two bytes just before it.
  std::string tail = hex(m.substr(m.size() - 6, 5));
  EXPECT_EQ(tail.substr(tail.size() - 5), "00 02") << hex(m);
  // The check on the first byte pins the head of the rule's outer array.
  EXPECT_EQ(hex(m.substr(0, 1)), "60") << hex(m);
}

TEST_F(RuleTest, RewriteRuleReaderEdges) {
  // Ten items: the tenth is ignored; fewer than nine fail.
  auto with_items = [](const Rule& r, int extra, bool two_loop_breakers) {
    return Enc::encode_to_string(
        [&](Enc::t& e, const Rule& x) {
          std::vector<Imm::t> items;
          // Some is written as a one-item list and None as null, which is the only form the strict
          // reader accepts, as its error message states.
          auto loop = x.rw_loop_break ? (two_loop_breakers ? Enc::list(e, {write_pat(e, *x.rw_loop_break),
                                                                           write_pat(e, *x.rw_loop_break)})
                                                           : Enc::list(e, {write_pat(e, *x.rw_loop_break)}))
                                      : Imm::null;
          // Guard, vars and triggers are always written empty; this matches lb, which comes from
          // minimal(), so expect_same can still pass.
          auto trig = Enc::list(e, {});
          auto vars = Enc::list(e, {});
          auto guard = Enc::list(e, {});
          items = {Uid::to_braxel(e, x.rw_name),
                   PH::t_poly_to_braxel(w_ty, e, x.rw_head),
                   write_pat(e, x.rw_lhs),
                   Imm::int64(x.rw_rhs),
                   guard,
                   vars,
                   trig,
                   Imm::bool_(x.rw_perm_restrict),
                   loop};
          if (extra > 0) items.push_back(Imm::int64(99));
          if (extra < 0) items.pop_back();
          return Enc::array(e, std::span<const Imm::t>(items));
        },
        r);
  };
  // lb has a loop breaker, so dropping the last item removes a real value and the two-pattern case
  // has a pattern to repeat.
  Rule lb = minimal();
  lb.rw_loop_break = var("l");
  expect_same(decode(r_rule, with_items(lb, 1, false)), lb);
  // With only eight items, the reader runs out of elements when it asks for the ninth.
  EXPECT_EQ(codec_error([&] { decode(r_rule, with_items(lb, -1, false)); }), "Braxel: cursor: no more elements");
  // Options are strict: a loop breaker written as two patterns is refused.
  EXPECT_EQ(codec_error([&] { decode(r_rule, with_items(lb, 0, true)); }), "expected an option (null or 1-item list)");
}

TEST_F(RuleTest, RewriteRulePrintMapIter) {
  std::string s = RW::show_t_poly(pp_term, pp_ty, minimal());
  // The head prints with its module prefix, Pattern_head.
  EXPECT_EQ(s.substr(0, 40), "{ rw_name = r; rw_head = Pattern_head.PH");
  EXPECT_EQ(s,
            "{ rw_name = r; rw_head = Pattern_head.PH_datatype_op;\n  rw_lhs = { view = FO_any; ty = int }; rw_rhs = 7; "
            "rw_guard = [];\n  rw_vars = []; rw_triggers = []; rw_perm_restrict = false;\n  rw_loop_break = None }");
  std::string f = RW::show_t_poly(pp_term, pp_ty, full());
  // Only fragments are searched, so these checks do not depend on where the printer breaks lines
  // in the long record.
  EXPECT_NE(f.find("rw_guard = [1; 2]; rw_vars = [{ id = x/1; ty = int }];"), std::string::npos) << f;
  EXPECT_NE(f.find("rw_perm_restrict = true; rw_loop_break = (Some { view = FO_any; ty = lb })"), std::string::npos)
      << f;

  std::vector<term> terms;
  std::vector<ty> tys;
  // iter visits fields in declaration order and gives terms and types to separate callbacks.
  RW::iter_t_poly([&](const term& t) { terms.push_back(t); }, [&](const ty& t) { tys.push_back(t); }, full());
  // The terms are rhs 8 followed by guard 1 and 2. The name, head and patterns contain no terms.
  EXPECT_EQ(terms, (std::vector<term>{8, 1, 2}));
  // lhs (the applied symbol's schema and type, the variable, the two
  // pattern types), the variable, the trigger, the loop breaker.
  EXPECT_EQ(tys, (std::vector<ty>{"int", "int", "int", "int", "int", "int", "t", "t", "lb"}));
  // Terms are multiplied by 10 and types get a prime. The name and perm_restrict carry no
  // parameters and must come through unchanged.
  auto m = RW::map_t_poly([](const term& t) { return t * 10; }, [](const ty& t) { return t + "'"; }, full());
  EXPECT_EQ(m.rw_rhs, 80);
  EXPECT_EQ(m.rw_guard, (std::vector<term>{10, 20}));
  EXPECT_EQ(m.rw_loop_break->ty, "lb'");
  EXPECT_EQ(m.rw_vars[0].ty, "int'");
  EXPECT_TRUE(m.rw_perm_restrict);
  EXPECT_TRUE(Uid::equal(m.rw_name, F()));
}

TEST_F(RuleTest, InstantiationRuleKind) {
  IK::t fc = IK::IR_forward_chaining{};
  IK::t gen = IK::IR_generalization{};
  EXPECT_EQ(IK::show(fc), "fc");
  EXPECT_EQ(IK::show(gen), "gen");
  // Formatting through pp with "%a" must give the same text as show.
  EXPECT_EQ(orvanekit::pp::asprintf("%a", IK::pp, gen), "gen");
  EXPECT_TRUE(IK::equal(fc, IK::t{IK::IR_forward_chaining{}}));
  EXPECT_FALSE(IK::equal(fc, gen));
  // The kind is wrapped in a one-item array and the whole encoding is compared byte for byte.
  EXPECT_EQ(hex(encode([](Enc::t& e, const IK::t& k) { return Enc::array(e, {IK::to_braxel(e, k)}); }, gen)),
            "61 A1 01");
  // The last byte of gen's encoding reads back as variant index 1, the same kind as gen.
  EXPECT_EQ(decode(IK::of_braxel, doc(bytes({0xa1}), 0)).index(), 1u);
  // The error names the type and the place it was declared, then describes the raw value the
  // reader got.
  const std::string msg = "expected value of type t (defined in at File \"src/lib/common/instantiation_rule_kind\", "
                          "line 1, characters 0-86), got ";
  // A constructor that carries arguments is refused, since both kinds take none.
  EXPECT_EQ(codec_error([] { decode(IK::of_braxel, doc(bytes({0xb0, 0x11}), 0)); }),
            msg + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))");
  // Constructor 2 is refused because only two kinds exist.
  EXPECT_EQ(codec_error([] { decode(IK::of_braxel, doc(bytes({0xa2}), 0)); }), msg + "(Cstor0 2)");
}

TEST_F(RuleTest, InstantiationRule) {
  auto w = [](Enc::t& e, const Inst& r) { return IR::t_poly_to_braxel(w_term, w_ty, e, r); };
  auto r = [](Dec::t& d, Dec::offset o) { return IR::t_poly_of_braxel(r_term, r_ty, d, o); };
  // none has no triggers and the generalization kind; some has one trigger and the
  // forward-chaining kind.
  Inst none{fixtures::def(), {}, IK::IR_generalization{}};
  Inst some{fixtures::def(), {TR::t_poly<ty>{PH::PH_ty<ty>{"t"}, {any()}, P("i")}}, IK::IR_forward_chaining{}};
  for (const Inst& x : {none, some}) {
    // Instantiation rules have no equality, so the round trip is checked through the printed form,
    // the trigger count and the kind.
    Inst back = decode(r, encode(w, x));
    EXPECT_EQ(IR::show_t_poly(pp_term, pp_ty, back), IR::show_t_poly(pp_term, pp_ty, x));
    EXPECT_EQ(back.ir_triggers.size(), x.ir_triggers.size());
    EXPECT_TRUE(IK::equal(back.ir_kind, x.ir_kind));
  }
  std::string s = IR::show_t_poly(pp_term, pp_ty, none);
  EXPECT_NE(s.find("ir_triggers = []; ir_kind = gen }"), std::string::npos) << s;
  EXPECT_EQ(s.substr(0, 12), "{ ir_from =\n");
  // The record ends with the kind in place: the constructor immediate 1.
  std::string b = encode(w, none);
  // The kind is the record's last field, so its byte comes just before the final byte, matching
  // the A1 seen for gen.
  EXPECT_EQ(hex(b.substr(b.size() - 2, 1)), "A1");
  // The reader fails as soon as it asks for a field the one-byte document does not have.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x60}), 0)); }), "Braxel: cursor: no more elements");

  std::vector<ty> tys;
  IR::iter_t_poly([](const term&) {}, [&](const ty& t) { tys.push_back(t); }, some);
  // At least two types must have been visited before the last two are indexed.
  ASSERT_GE(tys.size(), 2u);
  // The trigger is the last field holding types; it visits its head type "t" and then its
  // pattern's type "int".
  EXPECT_EQ(tys.back(), "int");
  EXPECT_EQ(tys[tys.size() - 2], "t");
  // Mapping each type to its length changes the type parameter to a size, so the trigger head "t"
  // becomes 1.
  auto m = IR::map_t_poly([](const term& t) { return t + 1; }, [](const ty& t) { return t.size(); }, some);
  // The +1 mapping turns the fixture definition's body term 7 into 8.
  EXPECT_EQ(m.ir_from.f_body, 8);
  EXPECT_EQ(std::get<1>(m.ir_triggers[0].trigger_head).ty, 1u);
}

TEST_F(RuleTest, EliminationRule) {
  auto w = [](Enc::t& e, const Elim& r) { return ER::t_poly_to_braxel(w_term, w_ty, e, r); };
  auto r = [](Dec::t& d, Dec::offset o) { return ER::t_poly_of_braxel(r_term, r_ty, d, o); };
  // The fields are name, guard, lhs, rhs, dests and dest_tms.
  Elim a{P("e"), {1}, 2, Var{X(), "int"}, {any(), var()}, {3, 4}};
  Elim same_name{P("e"), {}, 9, Var{P("y"), "t"}, {}, {}};
  Elim other_name{P("d"), {1}, 2, Var{X(), "int"}, {any(), var()}, {3, 4}};
  // Equality looks only at the name: same_name differs in every other field and still compares
  // equal, while other_name differs only in its name.
  EXPECT_TRUE(ER::equal(a, same_name));
  EXPECT_FALSE(ER::equal(a, other_name));

  Elim back = decode(r, encode(w, a));
  EXPECT_EQ(ER::show_t_poly(pp_term, pp_ty, back), ER::show_t_poly(pp_term, pp_ty, a));
  EXPECT_EQ(back.er_dest_tms, (std::vector<term>{3, 4}));
  EXPECT_EQ(ER::show_t_poly(pp_term, pp_ty, same_name),
            "{ er_name = e; er_guard = []; er_lhs = 9; er_rhs = { id = y; ty = t };\n  er_dests = []; "
            "er_dest_tms = [] }");
  // The outer array is read, but the item at offset 0x1 is not an array, and the error reports
  // that offset.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x65, 0x11, 0x11, 0x11, 0x11, 0x11}), 0)); }),
            "Braxel: decode: expected array at offset=0x1");

  std::vector<term> terms;
  std::vector<ty> tys;
  ER::iter_t_poly([&](const term& t) { terms.push_back(t); }, [&](const ty& t) { tys.push_back(t); }, a);
  // Terms come in field order: guard 1, lhs 2, then dest_tms 3 and 4.
  EXPECT_EQ(terms, (std::vector<term>{1, 2, 3, 4}));
  // All four types reached here, from the rhs variable and the patterns, are int.
  EXPECT_EQ(tys, (std::vector<ty>{"int", "int", "int", "int"}));
  auto m = ER::map_t_poly([](const term& t) { return -t; }, [](const ty& t) { return t + "!"; }, a);
  EXPECT_EQ(m.er_lhs, -2);
  EXPECT_EQ(m.er_rhs.ty, "int!");
  EXPECT_EQ(m.er_dests[1].ty, "int!");
}

}  // namespace
