// Pre-triggers: a trigger term with its annotation, the pair (term,
// annotation).
//
// Braxel: the array [term; annotation], the annotation written first;
// reading requires exactly two items.  Printed "(t, 2)".
#pragma once

#include <string>
#include <utility>

#include "api/base/as_trigger.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Pre_trigger {

template <class Term>
using t_poly = std::pair<Term, As_trigger::t>;

// The companions are the generic walkers' over the pair.
using shape = std::pair<orvanekit::derive::P<0>, As_trigger::t>;

template <class P, class Term>
void pp_t_poly(const P& pp_term, Formatter& f, const t_poly<Term>& p) {
  orvanekit::derive::pp_shaped<shape>(f, p, pp_term);
}

template <class P, class Term>
std::string show_t_poly(const P& pp_term, const t_poly<Term>& p) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, f, p); });
}

template <class W, class Term>
Immediate t_poly_to_braxel(const W& w_term, Encoder& e, const t_poly<Term>& p) {
  return orvanekit::derive::to_braxel_shaped<shape>(e, p, w_term);
}

template <class R>
auto t_poly_of_braxel(const R& r_term, Decoder& d, Offset o) {
  return orvanekit::derive::of_braxel_shaped<shape>(d, o, r_term);
}

template <class F, class Term>
auto map_t_poly(const F& f_term, const t_poly<Term>& p) {
  return orvanekit::derive::map_shaped<shape>(p, f_term);
}

template <class F, class Term>
void iter_t_poly(const F& f_term, const t_poly<Term>& p) {
  orvanekit::derive::iter_shaped<shape>(p, f_term);
}

// Registers t_poly (an alias of the pair), once.
void init();

}  // namespace orvanex::api::common::Pre_trigger
