#include "api/mir/model.hpp"

namespace orvanex::api::mir::Model {

ORVANEX_MIR_TERM_TYPE_INSTANCE(Model, "src/lib/mir/model")

}  // namespace orvanex::api::mir::Model
