// Elimination rules: a named rule with a guard, a left-side term, a
// right-side variable, destructor patterns and destructor terms.
//
// Braxel: the array of the six fields in order, encoded from er_dest_tms back
// to er_name.  Printed as a record with bare labels.  Two rules are equal
// when their names are: no other field is compared.
#pragma once

#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/fo_pattern.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Elimination_rule {

template <class Term, class Ty>
struct t_poly {
  Uid::t er_name;
  std::vector<Term> er_guard;
  Term er_lhs;
  Var::t_poly<Ty> er_rhs;
  std::vector<Fo_pattern::t_poly<Ty>> er_dests;
  std::vector<Term> er_dest_tms;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Elimination_rule", "t_poly").params("term", "ty"),
                field("er_name", &T::er_name).as("Orvanex_api.Uid.t"), field("er_guard", &T::er_guard),
                field("er_lhs", &T::er_lhs), field("er_rhs", &T::er_rhs), field("er_dests", &T::er_dests),
                field("er_dest_tms", &T::er_dest_tms));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// The names' identifier equality alone.
template <class Term, class Ty>
bool equal(const t_poly<Term, Ty>& a, const t_poly<Term, Ty>& b) {
  return Uid::equal(a.er_name, b.er_name);
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Elimination_rule
