/*
 * Once, initializes Anchor, Upto, Var and Tactic, whose types the fields use, then registers the
 * generic t_poly.
 */
#include "api/common/proof_obligation.hpp"

#include <mutex>

namespace orvanex::api::common::Proof_obligation {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Anchor::init();
    Upto::init();
    Var::init();
    Tactic::init();
    namespace Dv = orvanekit::derive;
    Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>();
  });
}

}  // namespace orvanex::api::common::Proof_obligation
