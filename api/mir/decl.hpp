// MIR declarations, payload of the "mir.decl" artifact kind: constructor 0 to 4
// (Fun, Ty, Theorem, Rule_spec, Verify) with MIR terms and types.
#pragma once

#include "api/common/decl.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Decl {

ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(Decl)

}  // namespace orvanex::api::mir::Decl
