// The records of symbols, definitions and models, over any term and type
// representation: one header per module.  `init()` starts every module of
// the library in order (each after the modules it uses).
#pragma once

#include "api/common/admission.hpp"
#include "api/common/applied_symbol.hpp"
#include "api/common/decl.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/hints.hpp"
#include "api/common/model.hpp"
#include "api/common/pre_trigger.hpp"
#include "api/common/region.hpp"
#include "api/common/rule_specs.hpp"
#include "api/common/sequent.hpp"
#include "api/common/theorem.hpp"
#include "api/common/type_schema.hpp"
#include "api/common/typed_symbol.hpp"
#include "api/common/var.hpp"
#include "api/common/verify.hpp"

namespace orvanex::api::common {

void init();

}  // namespace orvanex::api::common
