#include "api/mir/decl.hpp"

namespace orvanex::api::mir::Decl {

ORVANEX_MIR_TERM_TYPE_INSTANCE(Decl, "src/lib/mir/decl")

}  // namespace orvanex::api::mir::Decl
