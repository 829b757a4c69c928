/*
 * Initialises the rule modules in a fixed sequence, one call per module, with no once-guard of its
 * own.
 */
#include "api/common/rules_init.hpp"

#include "api/common/db_op.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/decomp.hpp"
#include "api/common/elimination_rule.hpp"
#include "api/common/fo_pattern.hpp"
#include "api/common/instantiation_rule.hpp"
#include "api/common/instantiation_rule_kind.hpp"
#include "api/common/pattern_head.hpp"
#include "api/common/proof_obligation.hpp"
#include "api/common/rewrite_rule.hpp"
#include "api/common/tactic.hpp"
#include "api/common/trigger.hpp"

namespace orvanex::api::common {

void init_rules() {
  Fo_pattern::init();
  Pattern_head::init();
  // Trigger::init and Rewrite_rule::init also call Pattern_head::init and Fo_pattern::init
  // themselves, so those two are called more than once here and must tolerate repeated calls.
  Trigger::init();
  Rewrite_rule::init();
  Instantiation_rule_kind::init();
  Instantiation_rule::init();
  Elimination_rule::init();
  Tactic::init();
  Proof_obligation::init();
  Decomp::init();
  Db_op::init();
  Db_ser::init();
}

}  // namespace orvanex::api::common
