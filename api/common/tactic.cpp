#include "api/common/tactic.hpp"

#include <mutex>

namespace orvanex::api::common::Tactic {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid_set::init();
    Upto::init();
    Var::init();
    namespace D = orvanekit::derive;
    D::declare_types<t_poly<D::P<0>, D::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Tactic
