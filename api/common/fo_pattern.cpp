#include "api/common/fo_pattern.hpp"

#include <mutex>

namespace orvanex::api::common::Fo_pattern {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Const::init();
    Uid::init();
    Var::init();
    Applied_symbol::init();
    namespace D = orvanekit::derive;
    D::declare_types<view<D::P<0>, D::P<1>>>();
    D::declare_types<t_poly<D::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Fo_pattern
