/*
 * Registers the typed-symbol record once, after the type-schema module whose record it embeds.
 */
#include "api/common/typed_symbol.hpp"

#include <mutex>

namespace orvanex::api::common::Typed_symbol {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Type_schema::init();
    orvanekit::derive::declare_types<t_poly<orvanekit::derive::P<0>>>();
  });
}

}  // namespace orvanex::api::common::Typed_symbol
