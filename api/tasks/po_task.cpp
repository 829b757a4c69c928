#include "api/tasks/po_task.hpp"

#include <mutex>

#include "api/tasks/mir_instance.hpp"
#include "api/tasks/registration.hpp"

namespace orvanex::api::tasks::PO_task {

namespace Mir {
ORVANEX_TASKS_MIR_INSTANCE(pp_t_poly, t_poly_to_braxel, t_poly_of_braxel)
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace reg;
    const std::string unit = "Orvanex_api_tasks__PO_task";
    declare(record(unit, "t_poly", both_params(),
                   {{"from_sym", c("string")},
                    {"count", c("int")},
                    {"db", c("Orvanex_api_common.Db_ser.t_poly", both())},
                    {"po", c("Orvanex_api_common.Proof_obligation.t_poly", both())}}));
    declare(Dv::alias_decl(unit, "Mir.t", {}, c("t_poly", mir_args())));
  });
}

}  // namespace orvanex::api::tasks::PO_task
