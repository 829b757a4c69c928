// The evaluation task: database operations held by store key, a term with
// its variables, the anchor it is about and an optional time limit.
// Braxel: [db; [vars; term]; anchor; timeout].  Payload of the "eval_task"
// artifact kind through its MIR instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/var.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/tasks/field_ops.hpp"
#include "api/tasks/mir_instance.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::tasks::Eval_task {

template <class Tm, class Ty>
struct t_poly {
  common::Db_ser::t_poly<Tm, Ty> db;
  std::pair<std::vector<common::Var::t_poly<Ty>>, Tm> term;
  Anchor::t anchor;
  std::optional<std::int64_t> timeout;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_tasks__Eval_task", "t_poly").params("term", "ty"),
                field("db", &T::db).as("Orvanex_api_common.Db_ser.t_poly"),
                field("term", &T::term).as("Orvanex_api_common.Var.t_poly"),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"), field("timeout", &T::timeout));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

namespace Mir {
inline constexpr Mir_module this_module{"Orvanex_api_tasks__Eval_task", "Mir.t", "t_poly"};
}  // namespace Mir

}  // namespace orvanex::api::tasks::Eval_task

namespace orvanex::api::tasks {
extern template class Mir_instance<Eval_task::t_poly, Eval_task::Mir::this_module>;
}  // namespace orvanex::api::tasks

namespace orvanex::api::tasks::Eval_task {

namespace Mir {
using instance = Mir_instance<t_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Mir

// Registers t_poly and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::Eval_task
