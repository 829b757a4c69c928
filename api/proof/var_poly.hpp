// A proof variable: the pair of an identifier and a type (a tuple, not a
// record).  Braxel: [id; ty], exactly two items, the type written first.
// Printed "(@[x/1,@ int@])".
#pragma once

#include "api/base/uid.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::proof::Var_poly {

template <class Ty>
struct t {
  Uid::t id;
  Ty ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t<Ty>>) {
  using namespace orvanekit::derive;
  return tuple_alias(info("Orvanex_api_proof__Var_poly", "t").params("ty"), arg(&t<Ty>::id).as("Orvanex_api.Uid.t"),
                     &t<Ty>::ty);
}

// equal, pp, show, to_braxel, of_braxel, map, iter: the generic walkers.
ORVANEKIT_DERIVE_POLY_EQ(1, t, equal)
ORVANEKIT_DERIVE_POLY_PP(1, t, pp, show)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, t, to_braxel, of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(1, t, map, iter)

// Registers t, once.
void init();

}  // namespace orvanex::api::proof::Var_poly
