/*
 * Once, initializes Fun_def, Trigger and Instantiation_rule_kind, then registers the generic
 * t_poly over placeholder term and type.
 */
#include "api/common/instantiation_rule.hpp"

#include <mutex>

namespace orvanex::api::common::Instantiation_rule {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fun_def::init();
    Trigger::init();
    Instantiation_rule_kind::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Instantiation_rule
