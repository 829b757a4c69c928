/*
 * Starts the MIR modules in one fixed order. Types and variables come first, then applied symbols
 * and terms, and afterwards top-level functions, sequents, models, function decompositions and
 * declarations.
 */
#include "api/src/lib/mir/mir.hpp"

#include "api/src/lib/mir/applied_symbol.hpp"
#include "api/src/lib/mir/decl.hpp"
#include "api/src/lib/mir/fun_decomp.hpp"
#include "api/src/lib/mir/model.hpp"
#include "api/src/lib/mir/sequent.hpp"
#include "api/src/lib/mir/term.hpp"
#include "api/src/lib/mir/top_fun.hpp"
#include "api/src/lib/mir/type.hpp"
#include "api/src/lib/mir/var.hpp"

namespace orvanex::api::mir {

void init() {
  Type::init();
  Var::init();
  Applied_symbol::init();
  Term::init();
  Top_fun::init();
  Sequent::init();
  Model::init();
  Fun_decomp::init();
  Decl::init();
}

}  // namespace orvanex::api::mir
