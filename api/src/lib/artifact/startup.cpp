/*
 * Brings up every library module in one fixed sequence that runs at most once per process, however
 * many times or from however many threads startup is called. The order is the sequence below, and
 * each module's init is reached only through here. A maintainer adding a module adds its init call
 * at the point in this list where it should start.
 */
#include "api/src/lib/artifact/startup.hpp"

#include <mutex>

#include "api/src/core/anchor.hpp"
#include "api/src/core/as_trigger.hpp"
#include "api/src/core/builtin.hpp"
#include "api/src/core/builtin_data.hpp"
#include "api/src/core/chash.hpp"
#include "api/src/core/cname.hpp"
#include "api/src/core/const.hpp"
#include "api/src/core/error_kinds.hpp"
#include "api/src/core/in_mem_archive.hpp"
#include "api/src/core/logic_fragment.hpp"
#include "api/src/core/stat_time.hpp"
#include "api/src/core/ty_view.hpp"
#include "api/src/core/uid.hpp"
#include "api/src/core/uid_set.hpp"
#include "api/src/core/upto.hpp"
#include "api/src/core/util_braxel.hpp"
#include "api/src/lib/ca_store/ca_store.hpp"
#include "api/src/lib/common/common.hpp"
#include "api/src/lib/common/rules_init.hpp"
#include "api/src/lib/eval/ordinal.hpp"
#include "api/src/lib/eval/value.hpp"
#include "api/src/lib/mir/mir.hpp"
#include "api/src/lib/proof/proof.hpp"
#include "api/src/lib/report/report_init.hpp"
#include "api/src/lib/tasks/tasks.hpp"

namespace orvanex {

// std::call_once makes concurrent callers wait until the first run has finished. If a module init
// throws, the flag stays unset and the next call to startup runs the whole sequence again from the
// start.
void startup() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace api = orvanex::api;
    // Core vocabulary.
    api::Util_braxel::init();
    api::Chash::init_module();
    api::Cname::init();
    api::Builtin_data::init();
    api::Error_kinds::init();
    api::Uid::init();
    api::Uid_set::init();
    api::Clique::init();
    api::Const::init();
    api::Builtin::init();
    api::Ty_view::init();
    api::Sub_anchor::init();
    api::Anchor::init();
    api::As_trigger::init();
    api::Stat_time::init();
    api::Logic_fragment::init();
    api::Upto::init();
    api::In_mem_archive::init();
    // The content-addressed store.
    api::ca_store::init();
    // Records over any term and type representation.
    api::common::init();
    // init_rules is a separate entry point from common::init and runs right after it. It has no
    // once-guard of its own, so calling it only from here keeps it to a single run.
    api::common::init_rules();
    // The mid-level representation and evaluation values.
    api::mir::init();
    api::eval::Ordinal::init();
    api::eval::Value::init();
    // Proof terms, reports, tasks and results.
    api::proof::init();
    api::report::init();
    api::tasks::init();
  });
}

}  // namespace orvanex
