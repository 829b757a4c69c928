// MIR models: the model record at MIR terms and types, payload of the "mir.model"
// artifact kind.
#pragma once

#include "api/src/lib/common/model.hpp"
#include "api/src/lib/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Model {

ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(Model)

}  // namespace orvanex::api::mir::Model
