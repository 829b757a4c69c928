// Theorems: a statement stored as a function definition, with the flags
// that say how it may be used as a rule, its triggers, whether it is an
// axiom, and its by-clause.
//
// Braxel: the array of the nine fields; triggers are pre-trigger pairs,
// `thm_by` the pair [vars; term].
#pragma once

#include <utility>
#include <vector>

#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/pre_trigger.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Theorem {

template <class Term, class Ty>
struct t_poly {
  Fun_def::t_poly<Term, Ty> thm_link;
  bool thm_rewriting = false;
  bool thm_perm_restrict = false;
  bool thm_fc = false;
  bool thm_elim = false;
  bool thm_gen = false;
  std::vector<Pre_trigger::t_poly<Term>> thm_triggers;
  bool thm_is_axiom = false;
  std::pair<std::vector<Var::t_poly<Ty>>, Term> thm_by;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Theorem", "t_poly").params("term", "ty"), field("thm_link", &T::thm_link),
                field("thm_rewriting", &T::thm_rewriting), field("thm_perm_restrict", &T::thm_perm_restrict),
                field("thm_fc", &T::thm_fc), field("thm_elim", &T::thm_elim), field("thm_gen", &T::thm_gen),
                field("thm_triggers", &T::thm_triggers).as("Orvanex_api.As_trigger.t"),
                field("thm_is_axiom", &T::thm_is_axiom), field("thm_by", &T::thm_by));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)

// The identifier of the linked definition.
template <class Term, class Ty>
const Uid::t& name(const t_poly<Term, Ty>& t) {
  return t.thm_link.f_name;
}

void init();

}  // namespace orvanex::api::common::Theorem
