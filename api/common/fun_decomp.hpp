// Function decompositions: the decomposed function, its arguments and the
// regions of its input space.
//
// Braxel: the array [f_id; f_args; regions], written regions first, then the
// arguments, then the identifier.  `list_with_len` is a plain list that
// prints its length first: [(3 elements) r1;  r2;  r3].
//
// Regions are walked by their own companions (Region), so these are written
// out here too, following the rules of the generated ones.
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

template <class W, class A>
Immediate list_with_len_to_braxel(const W& w_elem, Encoder& e, const list_with_len<A>& l) {
  std::vector<Immediate> items;
  items.reserve(l.size());
  for (const A& x : l) items.push_back(w_elem(e, x));
  return orvanekit::braxel::Encode::list(e, std::span<const Immediate>(items));
}

template <class R>
auto list_with_len_of_braxel(const R& r_elem, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::cursor c = Dec::array(d, o);
  return Dec::to_list_of([&](Offset io) { return r_elem(d, io); }, c);
}

template <class F, class A>
auto map_list_with_len(const F& f, const list_with_len<A>& l) {
  list_with_len<std::remove_cvref_t<std::invoke_result_t<const F&, const A&>>> out;
  out.reserve(l.size());
  for (const A& x : l) out.push_back(f(x));
  return out;
}

template <class F, class A>
void iter_list_with_len(const F& f, const list_with_len<A>& l) {
  for (const A& x : l) f(x);
}

// "[@[(%d elements)@ %a@]]", the elements separated by "; " and a break.
template <class P, class A>
void pp_list_with_len(const P& pp_elem, Formatter& f, const list_with_len<A>& l) {
  f.printf("[@[(%d elements)@ ", static_cast<std::int64_t>(l.size()));
  orvanekit::Util::pp_list("; ", pp_elem, f, l);
  f.printf("@]]");
}

// ---- t_poly ----

template <class P, class Q_, class Tm, class Ty>
void pp_t_poly(const P& pp_term, const Q_& pp_ty, Formatter& f, const t_poly<Tm, Ty>& d) {
  f.printf("@[<2>{ @[f_id =@ %a@];@ @[f_args =@ @[<2>[", Uid::pp, d.f_id);
  bool first = true;
  for (const auto& v : d.f_args) {
    if (!first) f.printf(";@ ");
    first = false;
    Var::pp_t_poly(pp_ty, f, v);
  }
  f.printf("@,]@]@];@ @[regions =@ ");
  pp_list_with_len([&](Formatter& g, const Region::t_poly<Tm, Ty>& r) { Region::pp_t_poly(pp_term, pp_ty, g, r); },
                   f, d.regions);
  f.printf("@]@ }@]");
}

template <class P, class Q_, class Tm, class Ty>
std::string show_t_poly(const P& pp_term, const Q_& pp_ty, const t_poly<Tm, Ty>& d) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, pp_ty, f, d); });
}

template <class W, class V, class Tm, class Ty>
Immediate t_poly_to_braxel(const W& w_term, const V& w_ty, Encoder& e, const t_poly<Tm, Ty>& d) {
  Immediate regions = list_with_len_to_braxel(
      [&](Encoder& e2, const Region::t_poly<Tm, Ty>& r) { return Region::t_poly_to_braxel(w_term, w_ty, e2, r); }, e,
      d.regions);
  std::vector<Immediate> args;
  args.reserve(d.f_args.size());
  for (const auto& v : d.f_args) args.push_back(Var::t_poly_to_braxel(w_ty, e, v));
  Immediate args_i = orvanekit::braxel::Encode::list(e, std::span<const Immediate>(args));
  Immediate id = Uid::to_braxel(e, d.f_id);
  return orvanekit::braxel::Encode::array(e, {id, args_i, regions});
}

template <class R, class S>
auto t_poly_of_braxel(const R& r_term, const S& r_ty, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  using Tm = Region::term_of<R>;
  using Ty = Region::term_of<S>;
  Dec::cursor c = Dec::array(d, o);
  Uid::t id = Uid::of_braxel(d, Region::detail::item(c));
  Dec::consume(c);
  Dec::cursor ac = Dec::array(d, Region::detail::item(c));
  auto args = Dec::to_list_of([&](Offset io) { return Var::t_poly_of_braxel(r_ty, d, io); }, ac);
  Dec::consume(c);
  auto regions = list_with_len_of_braxel(
      [&](Decoder& d2, Offset io) { return Region::t_poly_of_braxel(r_term, r_ty, d2, io); }, d,
      Region::detail::item(c));
  return t_poly<Tm, Ty>{std::move(id), std::move(args), std::move(regions)};
}

// The identifier is kept; the regions are mapped first, then the arguments.
template <class F, class G, class Tm, class Ty>
auto map_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& d) {
  using Tm2 = std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>;
  using Ty2 = std::remove_cvref_t<std::invoke_result_t<const G&, const Ty&>>;
  auto regions =
      map_list_with_len([&](const Region::t_poly<Tm, Ty>& r) { return Region::map_t_poly(f_term, f_ty, r); }, d.regions);
  std::vector<Var::t_poly<Ty2>> args;
  args.reserve(d.f_args.size());
  for (const auto& v : d.f_args) args.push_back(Var::map_t_poly(f_ty, v));
  return t_poly<Tm2, Ty2>{d.f_id, std::move(args), std::move(regions)};
}

// The arguments' types first, then each region.
template <class F, class G, class Tm, class Ty>
void iter_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& d) {
  for (const auto& v : d.f_args) Var::iter_t_poly(f_ty, v);
  for (const auto& r : d.regions) Region::iter_t_poly(f_term, f_ty, r);
}

// Registers list_with_len and t_poly (two groups, in this order), once.
void init();

}  // namespace orvanex::api::common::Fun_decomp
