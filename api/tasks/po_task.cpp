#include "api/tasks/po_task.hpp"

#include <mutex>

#include "api/tasks/mir_instance.hpp"

namespace orvanex::api::tasks::PO_task {

namespace Mir {
ORVANEX_TASKS_MIR_INSTANCE(pp_t_poly, t_poly_to_braxel, t_poly_of_braxel)
}  // namespace Mir

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    declare_mir_instance("Orvanex_api_tasks__PO_task", "Mir.t", "t_poly");
  });
}

}  // namespace orvanex::api::tasks::PO_task
