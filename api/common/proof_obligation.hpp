// Proof obligations: a description, a goal (bound variables and a term), the
// tactic, an instance flag, the anchor the obligation belongs to, an optional
// timeout and an optional step bound.
//
// Braxel: the array of the seven fields in order, encoded from `upto` back to
// `descr`; the goal is the pair [variables; term] (exactly two items).
// Printed as a record with bare labels.  No equality.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/base/upto.hpp"
#include "api/common/companions.hpp"
#include "api/common/tactic.hpp"
#include "api/common/var.hpp"

namespace orvanex::api::common::Proof_obligation {

template <class Term, class Ty>
struct t_poly {
  std::string descr;
  std::pair<std::vector<Var::t_poly<Ty>>, Term> goal;
  Tactic::t_poly<Term, Ty> tactic;
  bool is_instance;
  Anchor::t anchor;
  std::optional<std::int64_t> timeout;
  std::optional<Upto::t> upto;
};

template <class Term, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term, Ty>;
  return record(info("Orvanex_api_common__Proof_obligation", "t_poly").params("term", "ty"),
                field("descr", &T::descr), field("goal", &T::goal), field("tactic", &T::tactic),
                field("is_instance", &T::is_instance), field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"),
                field("timeout", &T::timeout), field("upto", &T::upto).as("Orvanex_api.Upto.t"));
}

ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Proof_obligation
