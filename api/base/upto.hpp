// A bound in steps for a verification: `N_steps n` (braxel: constructor 0 with
// one Int argument).
#pragma once

#include <cstdint>
#include <variant>

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Upto {

struct N_steps {
  std::int64_t n;
};
struct t : std::variant<N_steps> {
  using variant::variant;
};
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Upto", "t").loc("src/core/upto", 2, 0, 88), args<N_steps>("N_steps", &N_steps::n));
}
// pp ("(N_steps 3)"), show, equal, compare, the codec cells and the public codecs.
ORVANEKIT_DERIVE_COMPANIONS_T(t)

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::Upto
