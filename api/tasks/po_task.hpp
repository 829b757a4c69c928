// The proof-obligation task: one obligation with the database operations that
// set up its context (held by store key), a symbol text and a count.
// Braxel: [from_sym; count; db; po].  Printed as a record.  Payload of the
// "po_task" artifact kind through its MIR instance.
#pragma once

#include <cstdint>
#include <string>

#include "api/common/db_ser.hpp"
#include "api/common/proof_obligation.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/tasks/field_ops.hpp"
#include "api/tasks/mir_instance.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::tasks::PO_task {

template <class Tm, class Ty>
struct t_poly {
  std::string from_sym;
  std::int64_t count;
  common::Db_ser::t_poly<Tm, Ty> db;
  common::Proof_obligation::t_poly<Tm, Ty> po;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_tasks__PO_task", "t_poly").params("term", "ty"), field("from_sym", &T::from_sym),
                field("count", &T::count), field("db", &T::db).as("Orvanex_api_common.Db_ser.t_poly"),
                field("po", &T::po).as("Orvanex_api_common.Proof_obligation.t_poly"));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

namespace Mir {
inline constexpr Mir_module this_module{"Orvanex_api_tasks__PO_task", "Mir.t", "t_poly"};
}  // namespace Mir

}  // namespace orvanex::api::tasks::PO_task

namespace orvanex::api::tasks {
extern template class Mir_instance<PO_task::t_poly, PO_task::Mir::this_module>;
}  // namespace orvanex::api::tasks

namespace orvanex::api::tasks::PO_task {

namespace Mir {
using instance = Mir_instance<t_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Mir

// Registers t_poly and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::PO_task
