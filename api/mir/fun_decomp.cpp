#include "api/mir/fun_decomp.hpp"

namespace orvanex::api::mir::Fun_decomp {

ORVANEX_MIR_TERM_TYPE_INSTANCE(Fun_decomp, "src/lib/mir/fun_decomp")

}  // namespace orvanex::api::mir::Fun_decomp
