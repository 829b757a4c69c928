// Start-up for the task and result tests: the kit, then the API modules these
// records use, in dependency order.
#pragma once

#include "api/src/core/anchor.hpp"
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
#include "api/src/lib/mir/mir.hpp"
#include "api/src/lib/proof/proof.hpp"
#include "api/src/lib/report/report_init.hpp"
#include "api/src/lib/tasks/tasks.hpp"
#include "kit/src/core/startup.hpp"

namespace tasks_test {

// Starts the kit with a main-style argv holding only a program name, then runs each API module's
// init in turn before any task or result record is built.
inline void start() {
  // Static storage keeps argv valid for the rest of the process and writable, as a real argv is;
  // the list ends with a null pointer, matching the count of one.
  static char name[] = "tasks_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  namespace api = orvanex::api;
  // A module's init goes below the inits of the modules it uses; moving a line up can run it
  // before what it needs is set up.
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
  api::Stat_time::init();
  api::Logic_fragment::init();
  api::Upto::init();
  api::In_mem_archive::init();
  api::ca_store::init();
  api::common::init();
  // The shared common module is brought up before its rules.
  api::common::init_rules();
  api::mir::init();
  api::proof::init();
  api::report::init();
  // Tasks come last, after mir, proof and report, whose records task values carry.
  api::tasks::init();
}

}  // namespace tasks_test
