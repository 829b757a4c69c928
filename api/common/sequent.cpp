/*
 * Registers the sequent type, generic over its term type, once on first call.
 */
#include "api/common/sequent.hpp"

#include <mutex>

namespace orvanex::api::common::Sequent {

void init() {
  static std::once_flag once;
  std::call_once(once, [] { orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>>>(); });
}

}  // namespace orvanex::api::common::Sequent
