// Proof terms: a tree of numbered nodes, each concluding a sequent and
// obtained as its view says (View), the sub-proofs being proof terms again.
//
// Braxel: the array [id; concl; view]; the view (with every sub-proof) is
// written before the conclusion and the identifier, and a sub-proof that
// occurs twice is written twice.  Printed as a record { id; concl; view }.
// No equality.  The view's companions are its own (View publishes them).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "api/common/sequent.hpp"
#include "kit/derive/derive.hpp"
#include "api/proof/view.hpp"

namespace orvanex::api::proof::Proof_term {

template <class Tm, class Ty>
struct t_poly {
  std::int64_t id;
  common::Sequent::t_poly<Tm> concl;
  View::t<Tm, Ty, t_poly> view;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_proof__Proof_term", "t_poly").params("term", "ty"), field("id", &T::id),
                field("concl", &T::concl).as("Orvanex_api_common.Sequent.t_poly"), field("view", &T::view));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::proof::Proof_term
