// The rule vocabulary against the fixtures of tests/fixtures/rules, written
// by the independent fixture writer (tests/tools/fixture_rules.py): each
// value, built again here, encodes to the fixture's bytes, and the fixture
// reads back to a value that encodes to them again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/common/db_op.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/decomp.hpp"
#include "api/common/proof_obligation.hpp"
#include "tests/api/common/fixtures.hpp"
#include "tests/api/common/rules_stand_in.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace rules;
namespace OP = orvanex::api::common::Db_op;
namespace SER = orvanex::api::common::Db_ser;
namespace RW = orvanex::api::common::Rewrite_rule;
namespace IR = orvanex::api::common::Instantiation_rule;
namespace IK = orvanex::api::common::Instantiation_rule_kind;
namespace ER = orvanex::api::common::Elimination_rule;
namespace TR = orvanex::api::common::Trigger;
namespace Tactic = orvanex::api::common::Tactic;
namespace PO = orvanex::api::common::Proof_obligation;
namespace DC = orvanex::api::common::Decomp;
namespace Ptr = orvanex::api::ca_store::Ca_ptr;
namespace Key = orvanex::api::ca_store::Key;
namespace Const = orvanex::api::Const;
using Op = OP::t_poly<term, ty>;
using Rule = RW::t_poly<term, ty>;
using Inst = IR::t_poly<term, ty>;
using Elim = ER::t_poly<term, ty>;
using Trig = TR::t_poly<ty>;
using Tac = Tactic::t_poly<term, ty>;
using Po = PO::t_poly<term, ty>;
using Ser = SER::t_poly<term, ty>;

// The fixture path is resolved inside the source tree, so the test does not depend on its working
// directory.
std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/rules/" + name + ".bin"); }

class RulesFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override { C::init_rules(); }

  // Encodes to the fixture, and the fixture reads back to the same bytes.
  template <class W, class R, class V>
  void check(const std::string& name, const W& w, const R& r, const V& v) {
    // An empty read stops this case before any comparison is made.
    std::string want = fixture(name);
    ASSERT_FALSE(want.empty()) << name;
    // Comparing hex strings makes a mismatch show up as a readable byte diff.
    EXPECT_EQ(hex(encode(w, v)), hex(want)) << name;
    // The second direction decodes the fixture and re-encodes it. This catches a reader that drops
    // or changes something the writer puts in.
    EXPECT_EQ(hex(encode(w, decode(r, want))), hex(want)) << name;
  }
};

// Every pattern form appears once, wrapped as the arguments of one apply, so a single fixture
// exercises each view.
Pat every_form() {
  Pat destruct{FO::FO_destruct<Pat, ty>{std::nullopt, 2, var("a")}, "a"};
  return apply("f", {Pat{FO::FO_is_a<Pat, ty>{app("Cons", "list"), destruct}, "bool"},
                     Pat{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::nullopt}, "unit"},
                     Pat{FO::FO_cstor<Pat, ty>{app("Pt", "pt"), {any(), boolean(true)}, std::vector<Uid::t>{P("x"), P("y")}},
                         "pt"},
                     Pat{FO::FO_cstor<Pat, ty>{std::nullopt, {}, std::vector<Uid::t>{}}, "u"},
                     Pat{FO::FO_const{Const::t{Const::Const_string{"k"}}}, "string"}, boolean(false)});
}
Trig trigger() { return Trig{PH::PH_ty<ty>{"t"}, {any()}, P("i")}; }
Rule rule_min() { return Rule{P("r"), PH::PH_datatype_op{}, any(), 7, {}, {}, {}, false, std::nullopt}; }
Rule rule_full() {
  return Rule{F(), PH::PH_id{P("g")}, apply("g", {var()}), 8, {1, 2}, {Var{X(), "int"}}, {var("t")}, true, any("lb")};
}
Inst inst() { return Inst{fixtures::def(), {trigger()}, IK::IR_forward_chaining{}}; }

auto w_trig = [](Enc::t& e, const Trig& t) { return TR::t_poly_to_braxel(w_ty, e, t); };
auto r_trig = [](Dec::t& d, Dec::offset o) { return TR::t_poly_of_braxel(r_ty, d, o); };
auto w_rule = [](Enc::t& e, const Rule& x) { return RW::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_rule = [](Dec::t& d, Dec::offset o) { return RW::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_inst = [](Enc::t& e, const Inst& x) { return IR::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_inst = [](Dec::t& d, Dec::offset o) { return IR::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_elim = [](Enc::t& e, const Elim& x) { return ER::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_elim = [](Dec::t& d, Dec::offset o) { return ER::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_tac = [](Enc::t& e, const Tac& x) { return Tactic::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_tac = [](Dec::t& d, Dec::offset o) { return Tactic::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_po = [](Enc::t& e, const Po& x) { return PO::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_po = [](Dec::t& d, Dec::offset o) { return PO::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_op = [](Enc::t& e, const Op& x) { return OP::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_op = [](Dec::t& d, Dec::offset o) { return OP::t_poly_of_braxel(r_term, r_ty, d, o); };
auto w_ser = [](Enc::t& e, const Ser& x) { return SER::t_poly_to_braxel(w_term, w_ty, e, x); };
auto r_ser = [](Dec::t& d, Dec::offset o) { return SER::t_poly_of_braxel(r_term, r_ty, d, o); };

TEST_F(RulesFixtureTest, PatternsTriggersRules) {
  check("pattern_every_form", write_pat, read_pat, every_form());
  check("trigger", w_trig, r_trig, trigger());
  check("rewrite_min", w_rule, r_rule, rule_min());
  check("rewrite_full", w_rule, r_rule, rule_full());
  check("inst_rule", w_inst, r_inst, inst());
  check("elim_rule", w_elim, r_elim, Elim{P("e"), {1}, 2, Var{X(), "int"}, {any(), var()}, {3, 4}});
}

TEST_F(RulesFixtureTest, TacticsObligationsRequests) {
  namespace Upto = orvanex::api::Upto;
  // The names are not sorted (b, X, a), so the fixture also checks that their order is kept.
  check("tactic_termination", w_tac, r_tac, Tac{Tactic::Default_termination{12, {P("b"), X(), P("a")}}});
  check("tactic_thm", w_tac, r_tac, Tac{Tactic::Default_thm{5, Upto::t{Upto::N_steps{3}}}});
  check("obligation", w_po, r_po,
        Po{"prove \"it\"", {{Var{X(), "int"}}, 5}, Tactic::Term<term, ty>{{{Var{X(), "int"}}, 4}}, true,
           orvanex::api::Anchor::Eval{3}, -5, Upto::t{Upto::N_steps{2}}});
  // Decomp has no term or type parameters, so its codec functions are passed directly without
  // wrapping lambdas.
  check("decomp", DC::t__to_braxel, DC::t__of_braxel,
        DC::t_{F(), P("hyp"), {P("b"), P("a")}, {X()}, false, DC::Equalities{}, true});
}

TEST_F(RulesFixtureTest, Operations) {
  check("db_op_enable", w_op, r_op, Op{OP::Op_enable<term, ty>{{X(), P("a")}}});
  // The rewrite rule nested inside the operation reuses rule_min, so it must encode exactly as the
  // rewrite_min fixture does.
  check("db_op_add_rw", w_op, r_op, Op{OP::Op_add_rw<term, ty>{PH::PH_id{F()}, rule_min()}});
  check("db_op_set_admission", w_op, r_op,
        Op{OP::Op_set_admission<term, ty>{F(), C::Admission::t{{"n", "m"}, X()}}});
  check("db_op_set_thm_as_fc", w_op, r_op, Op{OP::Op_set_thm_as_fc<term, ty>{P("thm"), {inst()}}});
  check("db_op_add_instantiation_rule", w_op, r_op, Op{OP::Op_add_instantiation_rule<term, ty>{inst()}});
  check("db_op_add_rule_specs_rw", w_op, r_op, Op{OP::Op_add_rule_spec_rw<term, ty>{P("spec"), {rule_min(), rule_full()}}});
  check("db_op_add_decls", w_op, r_op, Op{OP::Op_add_decls<term, ty>{{C::Decl::Fun<term, ty>{fixtures::def()}}}});
  // k wraps a key string as a raw store pointer.
  auto k = [](const char* s) { return Ptr::Raw::t{Key::t(s)}; };
  // The key aa appears twice, so the fixture checks that the list keeps duplicates in their order.
  check("db_ser", w_ser, r_ser, Ser{{k("hash:Db_op:aa"), k("hash:Db_op:bb"), k("hash:Db_op:aa")}});
}

}  // namespace
