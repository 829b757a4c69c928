/*
 * Registers the task record type and its MIR instance once per process, and holds the explicit
 * instantiation that the header's extern template declaration relies on.
 */
#include "api/tasks/po_task.hpp"

#include <mutex>

namespace orvanex::api::tasks::PO_task {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
    Mir::instance::declare();
  });
}

}  // namespace orvanex::api::tasks::PO_task

namespace orvanex::api::tasks {

template class Mir_instance<PO_task::t_poly, PO_task::Mir::this_module>;

}  // namespace orvanex::api::tasks
