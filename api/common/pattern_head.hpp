// Pattern heads: what a rule is attached to, a symbol (by identifier), a
// type, or the datatype operations as a whole.
//
// Braxel: PH_id is constructor 0 with the identifier, PH_ty constructor 1
// with the type, PH_datatype_op the constructor immediate 2.  Names print
// qualified ("Pattern_head.PH_id").  Heads have an equality, an order
// (PH_id < PH_ty < PH_datatype_op) and a hash.
#pragma once

#include <cstdint>
#include <variant>

#include "api/base/hash.hpp"
#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "kit/common/match.hpp"

namespace orvanex::api::common::Pattern_head {

struct PH_id {
  Uid::t id;
};
template <class Ty>
struct PH_ty {
  Ty ty;
};
struct PH_datatype_op {};

template <class Ty>
struct t_poly : std::variant<PH_id, PH_ty<Ty>, PH_datatype_op> {
  using std::variant<PH_id, PH_ty<Ty>, PH_datatype_op>::variant;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Pattern_head", "t_poly")
                     .loc("src/lib/common/pattern_head", 1, 0, 236)
                     .params("ty")
                     .qualified_names(),
                 args<PH_id>("PH_id", arg(&PH_id::id).as("Orvanex_api.Uid.t")),
                 args<PH_ty<Ty>>("PH_ty", &PH_ty<Ty>::ty), constant<PH_datatype_op>("PH_datatype_op"));
}

ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_CMP(1, t_poly, compare_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// PH_id u: combine2 10 (Uid.hash u); PH_ty t: combine2 20 (hash_ty t);
// PH_datatype_op: hash_int 20 (the type hash is not called).
template <class H, class Ty>
std::int64_t hash_t_poly(const H& hash_ty, const t_poly<Ty>& h) {
  return orvanekit::common::match(
      h, [](const PH_id& x) { return Hash::combine2(10, Uid::hash(x.id)); },
      [&](const PH_ty<Ty>& x) { return Hash::combine2(20, static_cast<std::int64_t>(hash_ty(x.ty))); },
      [](const PH_datatype_op&) { return Hash::hash_int(20); });
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Pattern_head
