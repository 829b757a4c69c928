// MIR function decompositions, payload of the "mir.fun_decomp" artifact kind:
// the array [f_id; f_args; regions] with MIR terms and types.
#pragma once

#include "api/common/fun_decomp.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Fun_decomp {
inline constexpr Term_type_module this_module{"Fun_decomp", "src/lib/mir/fun_decomp", &common::Fun_decomp::init};
}  // namespace orvanex::api::mir::Fun_decomp

namespace orvanex::api::mir {
extern template class Term_type_instance<common::Fun_decomp::t_poly, Fun_decomp::this_module>;
}  // namespace orvanex::api::mir

namespace orvanex::api::mir::Fun_decomp {

using namespace ::orvanex::api::common::Fun_decomp;  // the polymorphic companions

using instance = Term_type_instance<common::Fun_decomp::t_poly, this_module>;
using t = instance::t;
inline constexpr auto& to_braxel_ref = instance::to_braxel_ref;
inline constexpr auto& of_braxel_ref = instance::of_braxel_ref;
inline constexpr auto& to_braxel = instance::to_braxel;
inline constexpr auto& of_braxel = instance::of_braxel;
inline constexpr auto& pp = instance::pp;
inline constexpr auto& show = instance::show;
inline constexpr auto& init = instance::init;

}  // namespace orvanex::api::mir::Fun_decomp
