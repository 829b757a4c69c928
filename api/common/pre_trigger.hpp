// Pre-triggers: a trigger term with its annotation, the pair (term,
// annotation).
//
// Braxel: the array [term; annotation], the annotation written first;
// reading requires exactly two items.  Printed "(t, 2)".
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "api/base/as_trigger.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Pre_trigger {

template <class Term>
using t_poly = std::pair<Term, As_trigger::t>;

template <class P, class Term>
void pp_t_poly(const P& pp_term, Formatter& f, const t_poly<Term>& p) {
  f.printf("(@[%a,@ %a@])", pp_term, p.first, As_trigger::pp, p.second);
}

template <class P, class Term>
std::string show_t_poly(const P& pp_term, const t_poly<Term>& p) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, f, p); });
}

template <class W, class Term>
Immediate t_poly_to_braxel(const W& w_term, Encoder& e, const t_poly<Term>& p) {
  Immediate ann = As_trigger::to_braxel(e, p.second);
  Immediate tm = w_term(e, p.first);
  return orvanekit::braxel::Encode::array(e, {tm, ann});
}

namespace detail {
[[noreturn]] void fail_pair();
}

template <class R>
auto t_poly_of_braxel(const R& r_term, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  using Term = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;
  Dec::cursor c = Dec::array(d, o);
  if (c.num_items != 2) detail::fail_pair();
  Term tm = r_term(d, c.off);
  Dec::consume(c);
  return t_poly<Term>(std::move(tm), As_trigger::of_braxel(d, c.off));
}

template <class F, class Term>
auto map_t_poly(const F& f_term, const t_poly<Term>& p) {
  using Term2 = std::remove_cvref_t<std::invoke_result_t<const F&, const Term&>>;
  return t_poly<Term2>(f_term(p.first), p.second);
}

template <class F, class Term>
void iter_t_poly(const F& f_term, const t_poly<Term>& p) {
  f_term(p.first);
}

// Registers t_poly (an alias of the pair), once.
void init();

}  // namespace orvanex::api::common::Pre_trigger
