// Verification requests: a goal stated as a function definition, with
// options and an optional tactic.
//
// Braxel: the array of the seven fields; the step bound and the tactic as
// options (null or a one-item array), the tactic a pair [vars; term].
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "api/base/upto.hpp"
#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Verify {

template <class Term, class Ty>
struct t_poly {
  Fun_def::t_poly<Term, Ty> verify_link;
  bool verify_simplify = false;
  bool verify_nonlin = false;
  std::optional<Upto::t> verify_upto;
  bool verify_is_instance = false;
  std::vector<Term> verify_minimize;
  std::optional<std::pair<std::vector<Var::t_poly<Ty>>, Term>> verify_by;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Verify", "t_poly").params("term", "ty"),
                field("verify_link", &T::verify_link), field("verify_simplify", &T::verify_simplify),
                field("verify_nonlin", &T::verify_nonlin), field("verify_upto", &T::verify_upto).as("Orvanex_api.Upto.t"),
                field("verify_is_instance", &T::verify_is_instance), field("verify_minimize", &T::verify_minimize),
                field("verify_by", &T::verify_by));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// The identifier of the linked definition.
template <class Term, class Ty>
const Uid::t& name(const t_poly<Term, Ty>& v) {
  return v.verify_link.f_name;
}

void init();

}  // namespace orvanex::api::common::Verify
