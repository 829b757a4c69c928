#include "api/common/elimination_rule.hpp"

#include <mutex>

namespace orvanex::api::common::Elimination_rule {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Fo_pattern::init();
    namespace D = orvanekit::derive;
    D::declare_types<t_poly<D::P<0>, D::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Elimination_rule
