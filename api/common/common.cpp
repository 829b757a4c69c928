#include "api/common/common.hpp"

namespace orvanex::api::common {

// Starts each record module of the common library after those it uses, e.g. Typed_symbol before
// Applied_symbol, which holds one.
void init() {
  Var::init();
  Type_schema::init();
  Typed_symbol::init();
  Applied_symbol::init();
  Admission::init();
  Hints::init();
  Fun_def::init();
  Verify::init();
  Pre_trigger::init();
  Theorem::init();
  Rule_spec::init();
  Sequent::init();
  Model::init();
  Region::init();
  Fun_decomp::init();
  Decl::init();
}

}  // namespace orvanex::api::common
