/*
 * Registers the verification-request record once, after the function-definition and step-bound
 * modules its fields depend on.
 */
#include "api/common/verify.hpp"

#include <mutex>

namespace orvanex::api::common::Verify {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Fun_def::init();
    Upto::init();
    using orvanekit::derive::P;
    orvanekit::derive::declare_types<t_poly<P<0>, P<1>>>();
  });
}

}  // namespace orvanex::api::common::Verify
