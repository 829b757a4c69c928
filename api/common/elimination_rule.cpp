/*
 * Registers the elimination rule record once, after the identifier, variable and first-order
 * pattern types its fields use.
 */
#include "api/common/elimination_rule.hpp"

#include <mutex>

namespace orvanex::api::common::Elimination_rule {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Fo_pattern::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Elimination_rule
