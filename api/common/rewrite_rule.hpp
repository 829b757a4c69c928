// Rewrite rules: a named rule attached to a pattern head that rewrites
// instances of a left-side pattern into a right-side term under a guard,
// with the variables it binds, extra trigger patterns, a permutation
// restriction and an optional loop-breaking pattern.
//
// Braxel: the array of the nine fields in order, encoded from rw_loop_break
// back to rw_name; the loop breaker is null or a one-item array.  Printed as
// a record with bare labels.  No equality.
#pragma once

#include <optional>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/fo_pattern.hpp"
#include "api/common/pattern_head.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Rewrite_rule {

template <class Term, class Ty>
struct t_poly {
  Uid::t rw_name;
  Pattern_head::t_poly<Ty> rw_head;
  Fo_pattern::t_poly<Ty> rw_lhs;
  Term rw_rhs;
  std::vector<Term> rw_guard;
  std::vector<Var::t_poly<Ty>> rw_vars;
  std::vector<Fo_pattern::t_poly<Ty>> rw_triggers;
  bool rw_perm_restrict;
  std::optional<Fo_pattern::t_poly<Ty>> rw_loop_break;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Rewrite_rule", "t_poly").params("term", "ty"),
                field("rw_name", &T::rw_name).as("Orvanex_api.Uid.t"), field("rw_head", &T::rw_head),
                field("rw_lhs", &T::rw_lhs), field("rw_rhs", &T::rw_rhs), field("rw_guard", &T::rw_guard),
                field("rw_vars", &T::rw_vars), field("rw_triggers", &T::rw_triggers),
                field("rw_perm_restrict", &T::rw_perm_restrict), field("rw_loop_break", &T::rw_loop_break));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Rewrite_rule
