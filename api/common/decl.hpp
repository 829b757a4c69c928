// Declarations: one item of a theory, a function, a type, a theorem, a rule
// specification or a verification request.
//
// Braxel: constructor 0..4 (Fun, Ty, Theorem, Rule_spec, Verify) with one
// argument, the payload; reading accepts a constructor with at least one
// argument and an index from 0 to 4 (further arguments are ignored).
// Printed "(Fun <payload>)" and so on: every companion is the generic
// walkers' over the description.
#pragma once

#include <string>
#include <variant>

#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/rule_specs.hpp"
#include "api/common/theorem.hpp"
#include "api/common/verify.hpp"
#include "kit/common/match.hpp"

namespace orvanex::api::common::Decl {

template <class Tm, class Tp>
struct Fun {
  Fun_def::t_poly<Tm, Tp> def;
};
template <class Tm, class Tp>
struct Ty {
  Ty_view::def_poly<Tp> def;
};
template <class Tm, class Tp>
struct Theorem {
  common::Theorem::t_poly<Tm, Tp> thm;
};
template <class Tm, class Tp>
struct Rule_spec {
  common::Rule_spec::t_poly<Tm, Tp> spec;
};
template <class Tm, class Tp>
struct Verify {
  common::Verify::t_poly<Tm, Tp> req;
};

template <class Tm, class Tp>
struct t_poly : std::variant<Fun<Tm, Tp>, Ty<Tm, Tp>, Theorem<Tm, Tp>, Rule_spec<Tm, Tp>, Verify<Tm, Tp>> {
  using std::variant<Fun<Tm, Tp>, Ty<Tm, Tp>, Theorem<Tm, Tp>, Rule_spec<Tm, Tp>, Verify<Tm, Tp>>::variant;
};

template <class Tm, class Tp>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Tp>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Decl", "t_poly").loc("src/lib/common/decl", 1, 0, 307).params("term", "ty"),
                 args<Fun<Tm, Tp>>("Fun", &Fun<Tm, Tp>::def),
                 args<Ty<Tm, Tp>>("Ty", arg(&Ty<Tm, Tp>::def).as("Orvanex_api.Ty_view.def_poly")),
                 args<Theorem<Tm, Tp>>("Theorem", &Theorem<Tm, Tp>::thm),
                 args<Rule_spec<Tm, Tp>>("Rule_spec", &Rule_spec<Tm, Tp>::spec),
                 args<Verify<Tm, Tp>>("Verify", &Verify<Tm, Tp>::req));
}

// pp_t_poly, show_t_poly, map_t_poly, iter_t_poly, t_poly_to_braxel and
// t_poly_of_braxel.
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)

// The declaration's identifier: the definition's name (for theorems, rule
// specifications and verification requests, the linked definition's).
template <class Tm, class Tp>
const Uid::t& name(const t_poly<Tm, Tp>& d) {
  return orvanekit::common::match(
      d, [](const Fun<Tm, Tp>& x) -> const Uid::t& { return Fun_def::name(x.def); },
      [](const Ty<Tm, Tp>& x) -> const Uid::t& { return Ty_view::name(x.def); },
      [](const Theorem<Tm, Tp>& x) -> const Uid::t& { return common::Theorem::name(x.thm); },
      [](const Rule_spec<Tm, Tp>& x) -> const Uid::t& { return common::Rule_spec::name(x.spec); },
      [](const Verify<Tm, Tp>& x) -> const Uid::t& { return common::Verify::name(x.req); });
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Decl
