// Applied symbols: a typed symbol used at type arguments, with the type of
// that use.
//
// Braxel: the array [sym; args; ty].  The printer is our own: the symbol's
// identifier in full and the type of this use, "(f/12 : int)"; the type
// arguments and the schema are not shown.  Records that hold an applied
// symbol print it the same way.
#pragma once

#include <tuple>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/typed_symbol.hpp"

namespace orvanex::api::common::Applied_symbol {

template <class Ty>
struct t_poly {
  Typed_symbol::t_poly<Ty> sym;
  std::vector<Ty> args;
  Ty ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Applied_symbol", "t_poly").params("ty"), field("sym", &T::sym),
                field("args", &T::args), field("ty", &T::ty));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_CMP(1, t_poly, compare_t_poly)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)

// "(@[%a : %a@])": the symbol's identifier in full, then the type.
template <class P, class Ty>
void pp_t_poly(const P& pp_ty, Formatter& f, const t_poly<Ty>& s) {
  f.printf("(@[%a : %a@])", Uid::pp_full, s.sym.id, pp_ty, s.ty);
}

// The name of the symbol's identifier, without its suffix.
template <class Ty>
void pp_name(Formatter& f, const t_poly<Ty>& s) {
  Uid::pp_name(f, s.sym.id);
}

// The generic printer's entry for an applied symbol inside another record:
// found by argument-dependent lookup, it replaces the record layout by ours.
template <class Ty, class Ps>
void described(Formatter& f, const t_poly<Ty>& s, const Ps& pp_params) {
  pp_t_poly(std::get<0>(pp_params), f, s);
}

void init();

}  // namespace orvanex::api::common::Applied_symbol
