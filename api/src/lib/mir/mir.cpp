#include "api/src/lib/mir/mir.hpp"

#include "api/src/lib/mir/applied_symbol.hpp"
#include "api/src/lib/mir/term.hpp"
#include "api/src/lib/mir/type.hpp"
#include "api/src/lib/mir/var.hpp"

namespace orvanex::api::mir {

void init() {
  Type::init();
  Var::init();
  Applied_symbol::init();
  Term::init();
}

}  // namespace orvanex::api::mir
