// MIR models: the model record at MIR terms and types, payload of the "mir.model"
// artifact kind.
#pragma once

#include "api/common/model.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Model {
inline constexpr Term_type_module this_module{"Model", "src/lib/mir/model", &common::Model::init};
}  // namespace orvanex::api::mir::Model

namespace orvanex::api::mir {
extern template class Term_type_instance<common::Model::t_poly, Model::this_module>;
}  // namespace orvanex::api::mir

namespace orvanex::api::mir::Model {

using namespace ::orvanex::api::common::Model;  // the polymorphic companions

using instance = Term_type_instance<common::Model::t_poly, this_module>;
using t = instance::t;
inline constexpr auto& to_braxel_ref = instance::to_braxel_ref;
inline constexpr auto& of_braxel_ref = instance::of_braxel_ref;
inline constexpr auto& to_braxel = instance::to_braxel;
inline constexpr auto& of_braxel = instance::of_braxel;
inline constexpr auto& pp = instance::pp;
inline constexpr auto& show = instance::show;
inline constexpr auto& init = instance::init;

}  // namespace orvanex::api::mir::Model
