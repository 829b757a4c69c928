// Function decompositions: the decomposed function, its arguments and the
// regions of its input space.
//
// Braxel: the array [f_id; f_args; regions], written regions first, then the
// arguments, then the identifier.  `list_with_len` is a plain list that
// prints its length first: [(3 elements) r1;  r2;  r3].  Everything else is
// the generic walkers' over the description; map keeps the identifier.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/region.hpp"
#include "api/common/var.hpp"
#include "kit/derive/derive.hpp"
#include "kit/top/util.hpp"

namespace orvanex::api::common::Fun_decomp {

template <class A>
using list_with_len = std::vector<A>;

template <class Tm, class Ty>
struct t_poly {
  Uid::t f_id;
  std::vector<Var::t_poly<Ty>> f_args;
  list_with_len<Region::t_poly<Tm, Ty>> regions;
};

// ---- list_with_len ----

// The plain list codecs, map and iteration.
template <class W, class A>
Immediate list_with_len_to_braxel(const W& w_elem, Encoder& e, const list_with_len<A>& l) {
  return orvanekit::derive::to_braxel_shaped<list_with_len<orvanekit::derive::P<0>>>(e, l, w_elem);
}

template <class R>
auto list_with_len_of_braxel(const R& r_elem, Decoder& d, Offset o) {
  return orvanekit::derive::of_braxel_shaped<list_with_len<orvanekit::derive::P<0>>>(d, o, r_elem);
}

template <class F, class A>
auto map_list_with_len(const F& f, const list_with_len<A>& l) {
  return orvanekit::derive::map_shaped<list_with_len<orvanekit::derive::P<0>>>(l, f);
}

template <class F, class A>
void iter_list_with_len(const F& f, const list_with_len<A>& l) {
  orvanekit::derive::iter_shaped<list_with_len<orvanekit::derive::P<0>>>(l, f);
}

// "[@[(%d elements)@ %a@]]", the elements separated by "; " and a break.
// Written by hand: the count in front and the separator are not the generic
// list layout, which is the only reason the alias exists.
template <class P, class A>
void pp_list_with_len(const P& pp_elem, Formatter& f, const list_with_len<A>& l) {
  f.printf("[@[(%d elements)@ ", static_cast<std::int64_t>(l.size()));
  orvanekit::Util::pp_list("; ", pp_elem, f, l);
  f.printf("@]]");
}

// ---- t_poly ----

// The regions print as a list with its length, each region by its own printer.
struct Pp_regions {
  template <class Tm, class Ty, class Ps>
  void operator()(Formatter& f, const list_with_len<Region::t_poly<Tm, Ty>>& regions, const Ps& pp_params) const {
    pp_list_with_len(
        [&](Formatter& g, const Region::t_poly<Tm, Ty>& r) {
          Region::pp_t_poly(std::get<0>(pp_params), std::get<1>(pp_params), g, r);
        },
        f, regions);
  }
};

// The regions are registered as the source writes them:
// ('term, 'ty) Region.t_poly list_with_len.
orvanekit::derive::Texpr regions_texpr(const orvanekit::derive::Info& owner);

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Tm, Ty>;
  return record(info("Orvanex_api_common__Fun_decomp", "t_poly").params("term", "ty"),
                field("f_id", &T::f_id).as("Orvanex_api.Uid.t"), field("f_args", &T::f_args),
                field("regions", &T::regions).printed_by(Pp_regions{}).registered_as(&regions_texpr));
}

// pp_t_poly, show_t_poly, t_poly_to_braxel, t_poly_of_braxel, map_t_poly and
// iter_t_poly (the regions mapped first, then the arguments; the arguments'
// types visited first, then each region).
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)

// Registers list_with_len and t_poly (two groups, in this order), once.
void init();

}  // namespace orvanex::api::common::Fun_decomp
