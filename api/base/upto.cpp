#include "api/base/upto.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::Upto {

ORVANEKIT_DERIVE_DEFINE_T(t, "src/core/upto", 2)

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace D = orvanekit::derive;
    D::fill(codec_cell);
    D::declare_types<t>();
  });
}

}  // namespace orvanex::api::Upto
