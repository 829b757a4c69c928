/*
 * Runs each task and result module's own init behind one call_once guard, in a fixed order, and
 * supplies the type expression used for report archives.
 */
#include "api/tasks/tasks.hpp"

#include <mutex>

#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/eval_task.hpp"
#include "api/tasks/field_ops.hpp"
#include "api/tasks/po_res.hpp"
#include "api/tasks/po_task.hpp"

namespace orvanex::api::tasks {

// The Info argument is unused: every call yields the same in-memory archive of reports.
orvanekit::derive::Texpr report_archive_texpr(const orvanekit::derive::Info&) {
  namespace Dv = orvanekit::derive;
  return Dv::tcstor("Orvanex_api.In_mem_archive.t", {Dv::tcstor("Orvanex_api_report.Report.t")});
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    PO_task::init();
    PO_res::init();
    Eval_task::init();
    Eval_res::init();
    Decomp_task::init();
    Decomp_res::init();
  });
}

}  // namespace orvanex::api::tasks
