// What accompanies a goal proved by the SMT back end: the logic fragment,
// the unsat core, and the expansions and instantiations used.
// Braxel: [logic; unsat_core; expansions; instantiations].
#pragma once

#include <vector>

#include "api/base/logic_fragment.hpp"
#include "api/report/expansion.hpp"
#include "api/report/instantiation.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Smt_proof {

template <class Tm>
struct t {
  Logic_fragment::t logic;
  std::vector<Tm> unsat_core;
  std::vector<Expansion::t<Tm>> expansions;
  std::vector<Instantiation::t<Tm>> instantiations;
};

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<t<Tm>>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_report__Smt_proof", "t").params("term"),
                field("logic", &t<Tm>::logic).as("Orvanex_api.Logic_fragment.t"),
                field("unsat_core", &t<Tm>::unsat_core), field("expansions", &t<Tm>::expansions),
                field("instantiations", &t<Tm>::instantiations));
}

ORVANEKIT_DERIVE_POLY_T(1, t)

}  // namespace orvanex::api::report::Smt_proof
