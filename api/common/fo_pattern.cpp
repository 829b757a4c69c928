/*
 * Registers the pattern view, then the pattern record that holds it, once, after the constant,
 * identifier, variable and applied-symbol types they carry.
 */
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
    namespace Dv = orvanekit::derive;
    Dv::declare_types<view<Dv::P<0>, Dv::P<1>>>();
    Dv::declare_types<t_poly<Dv::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Fo_pattern
