// Sequents: hypotheses and conclusions (an empty list of conclusions stands
// for false).
//
// Braxel: the array [hyps; concls].  Printed in the textbook layout:
// numbered hypotheses, a rule line, then the conclusions (numbered only when
// there are two or more).  Records that hold a sequent print it the same way.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "api/common/companions.hpp"

namespace orvanex::api::common::Sequent {

template <class Term>
struct t_poly {
  std::vector<Term> hyps;
  std::vector<Term> concls;
};

template <class Term>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Term>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Term>;
  return record(info("Orvanex_api_common__Sequent", "t_poly").params("term"), field("hyps", &T::hyps),
                field("concls", &T::concls));
}

ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_CMP(1, t_poly, compare_t_poly)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)

namespace detail {
// Items labelled "<label><n>. " from 0, one per line.
template <class P, class Term>
void numbered(const P& pp_term, Formatter& f, const std::vector<Term>& items, const char* label) {
  std::int64_t n = 0;
  for (const Term& x : items) {
    if (n > 0) f.printf("@\n");
    f.printf("@[%s%d. @[<hov 1>%a@]@]", label, n, pp_term, x);
    ++n;
  }
}
}  // namespace detail

template <class P, class Term>
void pp_seq(const P& pp_term, Formatter& f, const std::vector<Term>& hyps, const std::vector<Term>& concls) {
  f.printf("@\n@[");
  if (!hyps.empty()) f.printf("@ ");
  f.printf("@[<hov 1>@[");
  detail::numbered(pp_term, f, hyps, "H");
  f.printf("@]@]");
  if (!hyps.empty()) f.printf("@\n");
  f.printf("@[|----------------------------------------------------------------------@]@\n@[<hov 1> ");
  if (concls.empty()) {
    f.printf("false");
  } else if (concls.size() == 1) {
    pp_term(f, concls.front());
  } else {
    detail::numbered(pp_term, f, concls, "C");
  }
  f.printf("@]@]@\n");
}

template <class P, class Term>
void pp(const P& pp_term, Formatter& f, const t_poly<Term>& s) {
  pp_seq(pp_term, f, s.hyps, s.concls);
}

template <class P, class Term>
void pp_t_poly(const P& pp_term, Formatter& f, const t_poly<Term>& s) {
  pp_seq(pp_term, f, s.hyps, s.concls);
}

template <class P, class Term>
std::string show(const P& pp_term, const t_poly<Term>& s) {
  return render([&](Formatter& f) { pp(pp_term, f, s); });
}

// The generic printer's entry for a sequent inside another record (found by
// argument-dependent lookup): the layout above instead of a record.
template <class Term, class Ps>
void described(Formatter& f, const t_poly<Term>& s, const Ps& pp_params) {
  pp_seq(std::get<0>(pp_params), f, s.hyps, s.concls);
}

void init();

}  // namespace orvanex::api::common::Sequent
