// Rich text: the messages of proof-search reports.  A text is a list of
// items: pieces of text (S, B, I, printed alike), line breaks, nested texts,
// lists of texts, and identifiers, terms, sequents and substitutions that
// stay structured until printed.
//
// Braxel: a text is the array of its items; an item is a constructor of index
// 0 to 9 (Newline the argument-less constructor 3), a substitution the array
// of its [first; second] pairs.  Printed as a quoted, line-oriented block:
// every item on a line of its own, indented to the column after the quote.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/sequent.hpp"
#include "kit/common/match.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Rtext {

namespace Dv = orvanekit::derive;

template <class Tm>
struct item;
template <class Tm>
using t = std::vector<item<Tm>>;

struct S {
  std::string s;
};
struct B {
  std::string s;
};
struct I {
  std::string s;
};
struct Newline {};
template <class Tm>
struct Sub {
  std::vector<item<Tm>> text;
};
template <class Tm>
struct L {
  std::vector<std::vector<item<Tm>>> texts;
};
struct Uid {
  ::orvanex::api::Uid::t u;
};
template <class Tm>
struct Term {
  Tm x;
};
template <class Tm>
struct Sequent {
  common::Sequent::t_poly<Tm> q;
};
template <class Tm>
struct Subst {
  std::vector<std::pair<Tm, Tm>> pairs;
};

template <class Tm>
struct item : std::variant<S, B, I, Newline, Sub<Tm>, L<Tm>, Uid, Term<Tm>, Sequent<Tm>, Subst<Tm>> {
  using std::variant<S, B, I, Newline, Sub<Tm>, L<Tm>, Uid, Term<Tm>, Sequent<Tm>, Subst<Tm>>::variant;
};

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<item<Tm>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_report__Rtext", "item").loc("src/lib/report/rtext", 6, 0, 348).params("term"),
                 args<S>("S", &S::s), args<B>("B", &B::s), args<I>("I", &I::s), constant<Newline>("Newline"),
                 args<Sub<Tm>>("Sub", arg(&Sub<Tm>::text).as_alias("t")),
                 args<L<Tm>>("L", arg(&L<Tm>::texts).as_alias("t")),
                 args<Uid>("Uid", arg(&Uid::u).as("Orvanex_api.Uid.t")), args<Term<Tm>>("Term", &Term<Tm>::x),
                 args<Sequent<Tm>>("Sequent", arg(&Sequent<Tm>::q).as("Orvanex_api_common.Sequent.t_poly")),
                 args<Subst<Tm>>("Subst", &Subst<Tm>::pairs));
}

// ---- Braxel and map: the generic walkers over the description ----

template <class W, class Tm>
Dv::Immediate item_to_braxel(const W& w_term, Dv::Encoder& e, const item<Tm>& it) {
  return Dv::to_braxel(e, it, w_term);
}

// A text is the list of its items.
template <class W, class Tm>
Dv::Immediate to_braxel(const W& w_term, Dv::Encoder& e, const t<Tm>& text) {
  return Dv::to_braxel_shaped<t<Dv::P<0>>>(e, text, w_term);
}

template <class R>
auto item_of_braxel(const R& r_term, Dv::Decoder& d, Dv::Offset o) {
  return Dv::of_braxel_tmpl<item>(d, o, r_term);
}

template <class R>
auto of_braxel(const R& r_term, Dv::Decoder& d, Dv::Offset o) {
  return Dv::of_braxel_shaped<t<Dv::P<0>>>(d, o, r_term);
}

template <class F, class Tm>
auto map_item(const F& f, const item<Tm>& it) {
  return Dv::map(it, f);
}

template <class F, class Tm>
auto map(const F& f, const t<Tm>& text) {
  return Dv::map_shaped<t<Dv::P<0>>>(text, f);
}

// ---- Printer ----
// Written by hand: a text prints as a quoted, line-oriented block, not in
// the constructor layouts of the generic printer.

template <class P, class Tm>
void pp_text(const P& pp_term, Dv::Formatter& f, const t<Tm>& text);

template <class P, class Tm>
void pp_item(const P& pp_term, Dv::Formatter& f, const item<Tm>& it) {
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(
      it, [&](const S& x) { f.string(x.s); }, [&](const B& x) { f.string(x.s); },
      [&](const I& x) { f.string(x.s); }, [&](const Newline&) { f.printf("@ "); },
      [&](const Sub<Tm>& x) { pp_text(pp_term, f, x.text); },
      [&](const L<Tm>& x) {
        f.string("[");
        f.printf("@[<hov 0>");
        bool first = true;
        for (const auto& text : x.texts) {
          if (!first) f.printf(";@,");
          first = false;
          pp_text(pp_term, f, text);
        }
        f.printf("@]");
        f.string("]");
      },
      [&](const Uid& x) { ::orvanex::api::Uid::pp_full(f, x.u); },
      [&](const Term<Tm>& x) { pp_term(f, x.x); },
      [&](const Sequent<Tm>& x) { common::Sequent::pp_seq(pp_term, f, x.q.hyps, x.q.concls); },
      [&](const Subst<Tm>& x) {
        f.printf("@[<hov 0>[@[<hov 0>");
        bool first = true;
        for (const auto& p : x.pairs) {
          if (!first) f.printf(";@,");
          first = false;
          f.printf("(@[<hov 0>%a,@ %a@])", pp_term, p.first, pp_term, p.second);
        }
        f.printf("@]]@]");
      });
}

template <class P, class Tm>
void pp_text(const P& pp_term, Dv::Formatter& f, const t<Tm>& text) {
  f.printf("@[<v>");
  bool first = true;
  for (const auto& it : text) {
    if (!first) f.printf("%s@ ", "");
    first = false;
    pp_item(pp_term, f, it);
  }
  f.printf("@]");
}

// A double quote, the text, a double quote; nothing is escaped.
template <class P, class Tm>
void pp(const P& pp_term, Dv::Formatter& f, const t<Tm>& text) {
  f.string("\"");
  pp_text(pp_term, f, text);
  f.string("\"");
}

}  // namespace orvanex::api::report::Rtext
