/*
 * Once, initializes Uid, then registers the pattern head t_poly over one placeholder type.
 */
#include "api/common/pattern_head.hpp"

#include <mutex>

namespace orvanex::api::common::Pattern_head {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Pattern_head
