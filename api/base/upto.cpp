/*
 * Defines the step bound's companion functions and, on the first call to `init`, fills its codec
 * cell and registers its type.
 */
#include "api/base/upto.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::Upto {

ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/upto", 2)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::Upto
