// Variables: an identifier with its type, over any type representation.
//
// Braxel: the array [id; ty].  Printed as a record: { id = x/3; ty = int }.
#pragma once

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Var {

template <class Ty>
struct t_poly {
  Uid::t id;
  Ty ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Var", "t_poly").params("ty"),
                field("id", &T::id).as("Orvanex_api.Uid.t"), field("ty", &T::ty));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)

// Registers the declaration, once.
void init();

}  // namespace orvanex::api::common::Var
