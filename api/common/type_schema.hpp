// Type schemas: a type with the type variables it binds.
//
// Braxel: the array [params; ty], params an array of identifiers.
#pragma once

#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Type_schema {

template <class Ty>
struct t_poly {
  std::vector<Uid::t> params;
  Ty ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Type_schema", "t_poly").params("ty"),
                field("params", &T::params).as("Orvanex_api.Uid.t"), field("ty", &T::ty));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_CMP(1, t_poly, compare_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)

void init();

}  // namespace orvanex::api::common::Type_schema
