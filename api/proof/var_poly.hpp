// A proof variable: the pair of an identifier and a type (a tuple, not a
// record).  Braxel: [id; ty], exactly two items.  Printed "(@[x/1,@ int@])".
#pragma once

#include <string>
#include <utility>

#include "api/base/uid.hpp"
#include "api/proof/support.hpp"

namespace orvanex::api::proof::Var_poly {

namespace S = support;

template <class Ty>
using t = std::pair<Uid::t, Ty>;

template <class EqTy, class Ty>
bool equal(const EqTy& eq_ty, const t<Ty>& a, const t<Ty>& b) {
  return Uid::equal(a.first, b.first) && eq_ty(a.second, b.second);
}

template <class P, class Ty>
void pp(const P& pp_ty, S::Formatter& f, const t<Ty>& v) {
  S::pp_pair(f, v, Uid::pp_full, pp_ty);
}

template <class P, class Ty>
std::string show(const P& pp_ty, const t<Ty>& v) {
  return S::render([&](S::Formatter& f) { pp(pp_ty, f, v); });
}

// The type first, then the identifier.
template <class W, class Ty>
S::Immediate to_braxel(const W& w_ty, S::Encoder& e, const t<Ty>& v) {
  return S::write_pair(Uid::to_braxel, w_ty, e, v);
}

template <class R>
t<S::read_t<R>> of_braxel(const R& r_ty, S::Decoder& d, S::Offset o) {
  return S::read_pair(Uid::of_braxel, r_ty, d, o);
}

template <class F, class Ty>
t<S::map_t<F, Ty>> map(const F& f_ty, const t<Ty>& v) {
  return {v.first, f_ty(v.second)};
}

template <class F, class Ty>
void iter(const F& f_ty, const t<Ty>& v) {
  f_ty(v.second);
}

// Registers t, once.
void init();

}  // namespace orvanex::api::proof::Var_poly
