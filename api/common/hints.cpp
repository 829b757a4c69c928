/*
 * Once, initializes Admission and Var, then registers validation_strategy and t_poly over
 * placeholder parameters.
 */
#include "api/common/hints.hpp"

#include <mutex>

namespace orvanex::api::common::Hints {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Admission::init();
    Var::init();
    using orvanekit::derive::P;
    orvanekit::derive::declare_types<validation_strategy<P<0>, P<1>>>();
    orvanekit::derive::declare_types<t_poly<P<0>, P<1>>>();
  });
}

}  // namespace orvanex::api::common::Hints
