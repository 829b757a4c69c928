// Every fixture of the rule vocabulary with each byte flipped in a few ways:
// the readers either decode something or raise one of the program's own
// failures; no crash, hang or read outside the buffer (the sanitizer build
// checks that).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "api/common/db_op.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/decomp.hpp"
#include "api/common/proof_obligation.hpp"
#include "tests/api/common/flip_sweep.hpp"
#include "tests/api/common/rules_stand_in.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace rules;
using flip_sweep::Try;

std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/rules/" + name + ".bin"); }

template <class R>
Try reading(R r) {
  return [r](const std::string& s) { (void)decode(r, s); };
}

#define R1(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_ty, d, o); }
#define R2(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_term, r_ty, d, o); }

TEST(RulesFlips, ReadersFailCleanlyOnDamagedFixtures) {
  C::init_rules();
  const std::vector<flip_sweep::Case> cases = {
      {"pattern_every_form", reading(R1(C::Fo_pattern))},
      {"trigger", reading(R1(C::Trigger))},
      {"rewrite_min", reading(R2(C::Rewrite_rule))},
      {"rewrite_full", reading(R2(C::Rewrite_rule))},
      {"inst_rule", reading(R2(C::Instantiation_rule))},
      {"elim_rule", reading(R2(C::Elimination_rule))},
      {"tactic_termination", reading(R2(C::Tactic))},
      {"tactic_thm", reading(R2(C::Tactic))},
      {"obligation", reading(R2(C::Proof_obligation))},
      {"decomp", reading(C::Decomp::t__of_braxel)},
      {"db_op_enable", reading(R2(C::Db_op))},
      {"db_op_add_rw", reading(R2(C::Db_op))},
      {"db_op_set_admission", reading(R2(C::Db_op))},
      {"db_op_set_thm_as_fc", reading(R2(C::Db_op))},
      {"db_op_add_instantiation_rule", reading(R2(C::Db_op))},
      {"db_op_add_rule_specs_rw", reading(R2(C::Db_op))},
      {"db_op_add_decls", reading(R2(C::Db_op))},
      {"db_ser", reading(R2(C::Db_ser))},
  };
  flip_sweep::run(cases, fixture);
}

}  // namespace
