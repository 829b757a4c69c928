// Triggers: a pattern head, first-order patterns and the name of the
// instantiation rule the trigger belongs to.
//
// Braxel: the array [trigger_head; trigger_patterns; trigger_instantiation_rule_name],
// encoded from the name back to the head.  Printed as a record with bare labels.
#pragma once

#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/fo_pattern.hpp"
#include "api/common/pattern_head.hpp"

namespace orvanex::api::common::Trigger {

template <class Ty>
struct t_poly {
  Pattern_head::t_poly<Ty> trigger_head;
  std::vector<Fo_pattern::t_poly<Ty>> trigger_patterns;
  Uid::t trigger_instantiation_rule_name;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Trigger", "t_poly").params("ty"), field("trigger_head", &T::trigger_head),
                field("trigger_patterns", &T::trigger_patterns),
                field("trigger_instantiation_rule_name", &T::trigger_instantiation_rule_name).as("Orvanex_api.Uid.t"));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Trigger
