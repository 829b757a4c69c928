// Tactics: how a proof obligation is attacked.  The default termination
// proof (a step limit and a basis of identifiers), the default theorem proof
// (a step limit and an optional step bound), or an explicit tactic term with
// the variables it binds.
//
// Braxel: Default_termination is constructor 0 with [max_steps; basis],
// Default_thm constructor 1 with [max_steps; upto], Term constructor 2 with
// one argument, the pair [variables; term] (exactly two items).  Every
// constructor has arguments, so a constructor immediate is refused.  Names
// print bare.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid_set.hpp"
#include "api/base/upto.hpp"
#include "api/common/companions.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Tactic {

struct Default_termination {
  std::int64_t max_steps;
  Uid_set::t basis;
};
struct Default_thm {
  std::int64_t max_steps;
  std::optional<Upto::t> upto;
};
// The variables the tactic term binds, and the term.
template <class Tm, class Ty>
struct Term {
  std::pair<std::vector<Var::t_poly<Ty>>, Tm> arg;
};

template <class Tm, class Ty>
struct t_poly : std::variant<Default_termination, Default_thm, Term<Tm, Ty>> {
  using std::variant<Default_termination, Default_thm, Term<Tm, Ty>>::variant;
};

template <class Tm_, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm_, Ty>>) {
  using namespace orvanekit::derive;
  using Tm = Term<Tm_, Ty>;
  return variant(info("Orvanex_api_common__Tactic", "t_poly").loc("src/lib/common/tactic", 2, 0, 318).params("term", "ty"),
                 inline_record<Default_termination>(
                     "Default_termination", field("max_steps", &Default_termination::max_steps),
                     field("basis", &Default_termination::basis).as("Orvanex_api.Uid_set.t")),
                 inline_record<Default_thm>("Default_thm", field("max_steps", &Default_thm::max_steps),
                                            field("upto", &Default_thm::upto).as("Orvanex_api.Upto.t")),
                 args<Tm>("Term", &Tm::arg));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Tactic
