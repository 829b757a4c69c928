// Typed symbols: an identifier with its type schema.
//
// Braxel: the array [id; the schema's array].
#pragma once

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/type_schema.hpp"

namespace orvanex::api::common::Typed_symbol {

template <class Ty>
struct t_poly {
  Uid::t id;
  Type_schema::t_poly<Ty> ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Typed_symbol", "t_poly").params("ty"),
                field("id", &T::id).as("Orvanex_api.Uid.t"), field("ty", &T::ty));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_CMP(1, t_poly, compare_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)

// The name of the symbol's identifier, without its suffix.
template <class Ty>
void pp_name(Formatter& f, const t_poly<Ty>& s) {
  Uid::pp_name(f, s.id);
}

void init();

}  // namespace orvanex::api::common::Typed_symbol
