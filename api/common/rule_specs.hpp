// Rule specifications: a function definition to be used as a rule, with the
// kinds of use and its triggers (the flags come before the link).
//
// Braxel: the array [fc; rewriting; perm_restrict; link; triggers].
#pragma once

#include <vector>

#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/pre_trigger.hpp"

namespace orvanex::api::common::Rule_spec {

template <class Term, class Ty>
struct t_poly {
  bool rule_spec_fc = false;
  bool rule_spec_rewriting = false;
  bool rule_spec_perm_restrict = false;
  Fun_def::t_poly<Term, Ty> rule_spec_link;
  std::vector<Pre_trigger::t_poly<Term>> rule_spec_triggers;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Rule_spec", "t_poly").params("term", "ty"),
                field("rule_spec_fc", &T::rule_spec_fc), field("rule_spec_rewriting", &T::rule_spec_rewriting),
                field("rule_spec_perm_restrict", &T::rule_spec_perm_restrict),
                field("rule_spec_link", &T::rule_spec_link),
                field("rule_spec_triggers", &T::rule_spec_triggers).as("Orvanex_api.As_trigger.t"));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)

// The identifier of the linked definition (the fourth field).
template <class Term, class Ty>
const Uid::t& name(const t_poly<Term, Ty>& r) {
  return r.rule_spec_link.f_name;
}

void init();

}  // namespace orvanex::api::common::Rule_spec
