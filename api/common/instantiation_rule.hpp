// Instantiation rules: the function definition a rule comes from, its
// triggers and its kind (forward chaining or generalization).
//
// Braxel: the array [ir_from; ir_triggers; ir_kind], encoded from the kind
// back to the definition.  Printed as a record with bare labels, the kind as
// "fc" or "gen".  No equality.
#pragma once

#include <vector>

#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/instantiation_rule_kind.hpp"
#include "api/common/trigger.hpp"

namespace orvanex::api::common::Instantiation_rule {

template <class Term, class Ty>
struct t_poly {
  Fun_def::t_poly<Term, Ty> ir_from;
  std::vector<Trigger::t_poly<Ty>> ir_triggers;
  Instantiation_rule_kind::t ir_kind;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Instantiation_rule", "t_poly").params("term", "ty"),
                field("ir_from", &T::ir_from), field("ir_triggers", &T::ir_triggers), field("ir_kind", &T::ir_kind));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Instantiation_rule
