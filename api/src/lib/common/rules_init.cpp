/*
 * Starts the common library's pattern, trigger, rule, tactic, obligation, decomposition and
 * database-operation modules by calling each module's own init in one fixed order.
 */
#include "api/src/lib/common/rules_init.hpp"

#include "api/src/lib/common/db_op.hpp"
#include "api/src/lib/common/db_ser.hpp"
#include "api/src/lib/common/decomp.hpp"
#include "api/src/lib/common/elimination_rule.hpp"
#include "api/src/lib/common/fo_pattern.hpp"
#include "api/src/lib/common/instantiation_rule.hpp"
#include "api/src/lib/common/instantiation_rule_kind.hpp"
#include "api/src/lib/common/pattern_head.hpp"
#include "api/src/lib/common/proof_obligation.hpp"
#include "api/src/lib/common/rewrite_rule.hpp"
#include "api/src/lib/common/tactic.hpp"
#include "api/src/lib/common/trigger.hpp"

namespace orvanex::api::common {

// Unlike the task inits, this function has no call_once of its own. Repeated calls re-run every
// module init below, so it is meant to be reached through startup's guarded block.
void init_rules() {
  Fo_pattern::init();
  Pattern_head::init();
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
