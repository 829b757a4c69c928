// Hints of a function definition: validation strategy, unrolling, enabled and
// disabled definitions, time limit, admission and a decomposition term.
//
// Braxel: `VS_validate` is constructor 0 with one argument (the tactic
// option), `VS_no_validate` the immediate Cstor0 1; the hints are the array
// of their seven fields.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/admission.hpp"
#include "api/common/companions.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Hints {

// Requests validation, with an optional tactic given as bound variables together with a term.
template <class Term, class Ty>
struct VS_validate {
  // An empty optional means validation with no tactic; in braxel the optional is the single
  // argument of constructor 0.
  std::optional<std::pair<std::vector<Var::t_poly<Ty>>, Term>> tactic;
};
// Carries no data but keeps both parameters, so that both alternatives fit one variant template.
template <class Term, class Ty>
struct VS_no_validate {};

// Alternative 0 is VS_validate and 1 is VS_no_validate, matching the constructor numbers of the
// braxel encoding.
template <class Term, class Ty>
struct validation_strategy : std::variant<VS_validate<Term, Ty>, VS_no_validate<Term, Ty>> {
  using std::variant<VS_validate<Term, Ty>, VS_no_validate<Term, Ty>>::variant;
};

// Lists the alternatives in the same order as the std::variant; the generated printer, equality,
// map and codecs are all driven by this description.
template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<validation_strategy<Term, Ty>>) {
  using namespace orvanekit::derive;
  using V = VS_validate<Term, Ty>;
  return variant(info("Orvanex_api_common__Hints", "validation_strategy")
                     .loc("src/lib/common/hints", 2, 0, 275)
                     .params("term", "ty"),
                 inline_record<V>("VS_validate", field("tactic", &V::tactic)),
                 constant<VS_no_validate<Term, Ty>>("VS_no_validate"));
}

// The hints record; every field except the strategy is optional or a list, so an empty hint set is
// a strategy with nothing else given.
template <class Term, class Ty>
struct t_poly {
  validation_strategy<Term, Ty> f_validate_strat;
  // Absent when no unrolling value is given.
  std::optional<std::int64_t> f_unroll_def;
  // Identifiers only; the description labels the element type Orvanex_api.Uid.t for registration.
  std::vector<Uid::t> f_enable;
  std::vector<Uid::t> f_disable;
  // Absent when no time limit is set.
  std::optional<std::int64_t> f_timeout;
  std::optional<Admission::t> f_admission;
  // Absent when the definition has no decomposition term.
  std::optional<Term> f_decomp;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  // Fields are described in declaration order, which is also the order of the seven-item braxel
  // array.
  return record(info("Orvanex_api_common__Hints", "t_poly").params("term", "ty"),
                field("f_validate_strat", &T::f_validate_strat), field("f_unroll_def", &T::f_unroll_def),
                field("f_enable", &T::f_enable).as("Orvanex_api.Uid.t"),
                field("f_disable", &T::f_disable).as("Orvanex_api.Uid.t"), field("f_timeout", &T::f_timeout),
                field("f_admission", &T::f_admission), field("f_decomp", &T::f_decomp));
}

// The leading 2 is the number of type parameters of the template; each generated companion takes
// one function per parameter, in the same way that Pre_trigger's companions take one for the term.
ORVANEKIT_DERIVE_POLY_PP(2, validation_strategy, pp_validation_strategy, show_validation_strategy)
ORVANEKIT_DERIVE_POLY_MAP(2, validation_strategy, map_validation_strategy, iter_validation_strategy)
ORVANEKIT_DERIVE_POLY_EQ(2, validation_strategy, equal_validation_strategy)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, validation_strategy, validation_strategy_to_braxel, validation_strategy_of_braxel)

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(2, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers validation_strategy and t_poly, once.
void init();

}  // namespace orvanex::api::common::Hints
