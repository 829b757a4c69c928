/*
 * Registers the rewrite-rule record type once, after the identifier, variable, pattern-head and
 * first-order pattern modules its fields use.
 */
#include "api/common/rewrite_rule.hpp"

#include <mutex>

namespace orvanex::api::common::Rewrite_rule {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Var::init();
    Pattern_head::init();
    Fo_pattern::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Rewrite_rule
