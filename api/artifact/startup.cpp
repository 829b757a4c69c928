/*
 * Runs the initialisation of every API module once per process, in a fixed order. The order runs
 * from basic vocabulary through the content-addressed store, common records, MIR and evaluation
 * values, to proofs, reports and tasks. `start` wraps this between the kit's start-up and the
 * logging modules' start-up.
 */
#include "api/artifact/startup.hpp"

#include <mutex>

#include "api/base/anchor.hpp"
#include "api/base/as_trigger.hpp"
#include "api/base/builtin.hpp"
#include "api/base/builtin_data.hpp"
#include "api/base/chash.hpp"
#include "api/base/cname.hpp"
#include "api/base/const.hpp"
#include "api/base/error_kinds.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/logic_fragment.hpp"
#include "api/base/stat_time.hpp"
#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "api/base/upto.hpp"
#include "api/base/util_braxel.hpp"
#include "api/ca_store/ca_store.hpp"
#include "api/common/common.hpp"
#include "api/common/rules_init.hpp"
#include "api/eval/ordinal.hpp"
#include "api/eval/value.hpp"
#include "api/mir/mir.hpp"
#include "api/proof/proof.hpp"
#include "api/report/report_init.hpp"
#include "api/tasks/tasks.hpp"
#include "kit/log/startup.hpp"
#include "kit/top/startup.hpp"

namespace orvanex {

void startup() {
  static std::once_flag once;
  // With `std::call_once`, concurrent callers wait for the first call to finish. If the lambda
  // throws, the flag stays unset and the next call runs it again.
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
    // `Sub_anchor::init` comes before `Anchor::init`. `Anchor::init` also calls `Cname::init`
    // itself, which already ran a few lines above.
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

void start(int argc, char** argv) {
  // The kit's start-up receives `argc` and `argv` before any API module initialises, which matches
  // the precondition on `startup`.
  orvanekit::startup(argc, argv);
  startup();
  // The logging modules start after the API.
  orvanekit::log::init();
}

}  // namespace orvanex
