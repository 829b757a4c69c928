/*
 * Once, initializes Uid, Var and Applied_symbol, then registers ty_def, fi and the model t_poly,
 * each over placeholder term and type.
 */
#include "api/common/model.hpp"

#include <mutex>

namespace orvanex::api::common::Model {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Applied_symbol::init();
    using orvanekit::derive::P;
    orvanekit::derive::declare_types<ty_def<P<0>, P<1>>>();
    orvanekit::derive::declare_types<fi<P<0>, P<1>>>();
    orvanekit::derive::declare_types<t_poly<P<0>, P<1>>>();
  });
}

}  // namespace orvanex::api::common::Model
