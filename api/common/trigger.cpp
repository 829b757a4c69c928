/*
 * Registers the trigger record once, after initialising the pattern-head and first-order pattern
 * modules its fields use.
 */
#include "api/common/trigger.hpp"

#include <mutex>

namespace orvanex::api::common::Trigger {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Pattern_head::init();
    Fo_pattern::init();
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Trigger
