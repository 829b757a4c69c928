/*
 * Starts the MIR library by calling each module's init, putting each after the modules it builds
 * on.
 */
#include "api/mir/mir.hpp"

#include "api/mir/applied_symbol.hpp"
#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "api/mir/sequent.hpp"
#include "api/mir/term.hpp"
#include "api/mir/top_fun.hpp"
#include "api/mir/type.hpp"
#include "api/mir/var.hpp"

namespace orvanex::api::mir {

void init() {
  Type::init();
  Var::init();
  Applied_symbol::init();
  // Term's init is guarded by call_once and starts Type itself, so repeated or earlier calls are
  // harmless.
  Term::init();
  Top_fun::init();
  Sequent::init();
  Model::init();
  Fun_decomp::init();
  Decl::init();
}

}  // namespace orvanex::api::mir
