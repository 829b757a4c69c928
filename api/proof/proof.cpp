/*
 * Registers the derive descriptions of the proof types with the kit's type registry, each
 * namespace's init guarded by its own once flag and given one Dv::P argument per type parameter;
 * the library init runs Arg, Var_poly, View and Proof_term in that order.
 */
#include "api/proof/proof.hpp"

#include <mutex>

#include "api/proof/arg.hpp"
#include "api/proof/proof_term.hpp"
#include "api/proof/var_poly.hpp"
#include "api/proof/view.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::proof {

namespace Dv = orvanekit::derive;

namespace Arg {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t<Dv::P<0>, Dv::P<1>>>(); });
}
}  // namespace Arg

namespace Var_poly {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t<Dv::P<0>>>(); });
}
}  // namespace Var_poly

namespace View {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t<Dv::P<0>, Dv::P<1>, Dv::P<2>>>(); });
}
}  // namespace View

namespace Proof_term {
void init() {
  static std::once_flag once;
  std::call_once(once, [] { Dv::declare_types<t_poly<Dv::P<0>, Dv::P<1>>>(); });
}
}  // namespace Proof_term

// Because each inner init has its own flag as well, calling one of them directly before or after
// this one still registers that type only once.
void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Arg::init();
    Var_poly::init();
    View::init();
    Proof_term::init();
  });
}

}  // namespace orvanex::api::proof
