// MIR models: the model record at MIR terms and types, payload of the "mir.model"
// artifact kind.
#pragma once

#include "api/common/model.hpp"
#include "api/mir/term_type_instance.hpp"

namespace orvanex::api::mir::Model {

ORVANEX_MIR_TERM_TYPE_INSTANCE_DECLS(Model)

}  // namespace orvanex::api::mir::Model
