// MIR function decompositions, payload of the "mir.fun_decomp" artifact kind:
// the array [f_id; f_args; regions] with MIR terms and types.
#pragma once

#include "api/common/fun_decomp.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Fun_decomp {

ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(Fun_decomp)

}  // namespace orvanex::api::mir::Fun_decomp
