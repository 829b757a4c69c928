// The records of symbols, definitions and models, over any term and type
// representation: one header per module.  `init()` starts every module of
// the library in order (each after the modules it uses).
#pragma once

#include "api/src/lib/common/admission.hpp"
#include "api/src/lib/common/applied_symbol.hpp"
#include "api/src/lib/common/decl.hpp"
#include "api/src/lib/common/fun_decomp.hpp"
#include "api/src/lib/common/fun_def.hpp"
#include "api/src/lib/common/hints.hpp"
#include "api/src/lib/common/model.hpp"
#include "api/src/lib/common/pre_trigger.hpp"
#include "api/src/lib/common/region.hpp"
#include "api/src/lib/common/rule_specs.hpp"
#include "api/src/lib/common/sequent.hpp"
#include "api/src/lib/common/theorem.hpp"
#include "api/src/lib/common/type_schema.hpp"
#include "api/src/lib/common/typed_symbol.hpp"
#include "api/src/lib/common/var.hpp"
#include "api/src/lib/common/verify.hpp"

namespace orvanex::api::common {

void init();

}  // namespace orvanex::api::common
