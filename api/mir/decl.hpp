// MIR declarations, payload of the "mir.decl" artifact kind: constructor 0 to 4
// (Fun, Ty, Theorem, Rule_spec, Verify) with MIR terms and types.
#pragma once

#include "api/common/decl.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Decl {
inline constexpr Term_type_module this_module{"Decl", "src/lib/mir/decl", &common::Decl::init};
}  // namespace orvanex::api::mir::Decl

namespace orvanex::api::mir {
extern template class Term_type_instance<common::Decl::t_poly, Decl::this_module>;
}  // namespace orvanex::api::mir

namespace orvanex::api::mir::Decl {

using namespace ::orvanex::api::common::Decl;  // the polymorphic companions

using instance = Term_type_instance<common::Decl::t_poly, this_module>;
using t = instance::t;
inline constexpr auto& to_braxel_ref = instance::to_braxel_ref;
inline constexpr auto& of_braxel_ref = instance::of_braxel_ref;
inline constexpr auto& to_braxel = instance::to_braxel;
inline constexpr auto& of_braxel = instance::of_braxel;
inline constexpr auto& pp = instance::pp;
inline constexpr auto& show = instance::show;
inline constexpr auto& init = instance::init;

}  // namespace orvanex::api::mir::Decl
