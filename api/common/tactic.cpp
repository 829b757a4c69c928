/*
 * Registers the tactic variant once, after the identifier-set, step-bound and variable modules its
 * constructors carry.
 */
#include "api/common/tactic.hpp"

#include <mutex>

namespace orvanex::api::common::Tactic {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid_set::init();
    Upto::init();
    Var::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Tactic
