/*
 * Starts applied symbols once: the typed-symbol module first, since t_poly holds a typed symbol,
 * then registers t_poly.
 */
#include "api/common/applied_symbol.hpp"

#include <mutex>

namespace orvanex::api::common::Applied_symbol {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Typed_symbol::init();
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Applied_symbol
