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
#include "api/proof/support.hpp"

namespace orvanex::api::report::Rtext {

namespace S_ = proof::support;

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

inline constexpr orvanekit::derive::Info item_info =
    orvanekit::derive::info("Orvanex_api_report__Rtext", "item").loc("src/lib/report/rtext", 6, 0, 348);

// ---- Braxel ----

template <class W, class Tm>
S_::Immediate to_braxel(const W& w_term, S_::Encoder& e, const t<Tm>& text);

template <class W, class Tm>
S_::Immediate item_to_braxel(const W& w_term, S_::Encoder& e, const item<Tm>& it) {
  orvanekit::common::Depth_guard guard;
  auto one = [&](std::int64_t idx, S_::Immediate arg) {
    return S_::write_cstor(e, idx, std::array<S_::Immediate, 1>{std::move(arg)});
  };
  switch (it.index()) {
    case 0: return one(0, S_::Imm::string(std::get<0>(it).s));
    case 1: return one(1, S_::Imm::string(std::get<1>(it).s));
    case 2: return one(2, S_::Imm::string(std::get<2>(it).s));
    case 3: return S_::write_cstor<0>(e, 3, {});
    case 4: return one(4, to_braxel(w_term, e, std::get<4>(it).text));
    case 5:
      return one(5, S_::write_list([&](S_::Encoder& e2, const t<Tm>& x) { return to_braxel(w_term, e2, x); }, e,
                                    std::get<5>(it).texts));
    case 6: return one(6, ::orvanex::api::Uid::to_braxel(e, std::get<6>(it).u));
    case 7: return one(7, w_term(e, std::get<7>(it).x));
    case 8: return one(8, common::Sequent::t_poly_to_braxel(w_term, e, std::get<8>(it).q));
    default:
      return one(9, S_::write_list([&](S_::Encoder& e2, const std::pair<Tm, Tm>& p) {
        return S_::write_pair(w_term, w_term, e2, p);
      }, e, std::get<9>(it).pairs));
  }
}

template <class W, class Tm>
S_::Immediate to_braxel(const W& w_term, S_::Encoder& e, const t<Tm>& text) {
  return S_::write_list([&](S_::Encoder& e2, const item<Tm>& it) { return item_to_braxel(w_term, e2, it); }, e, text);
}

template <class R>
t<S_::read_t<R>> of_braxel(const R& r_term, S_::Decoder& d, S_::Offset o);

template <class R>
item<S_::read_t<R>> item_of_braxel(const R& r_term, S_::Decoder& d, S_::Offset o) {
  namespace D = S_::D;
  using Tm = S_::read_t<R>;
  orvanekit::common::Depth_guard guard;
  D::value v = D::read(d, o);
  if (const auto* c0 = std::get_if<D::Cstor0>(&v)) {
    if (c0->idx == 3) return Newline{};
  } else if (const auto* cn = std::get_if<D::CstorN>(&v)) {
    if (cn->idx >= 0 && cn->idx <= 9 && cn->idx != 3 && cn->c.num_items >= 1) {
      S_::Offset a = cn->c.off;
      switch (cn->idx) {
        case 0: return S{D::string(d, a)};
        case 1: return B{D::string(d, a)};
        case 2: return I{D::string(d, a)};
        case 4: return Sub<Tm>{of_braxel(r_term, d, a)};
        case 5:
          return L<Tm>{S_::read_list([&](S_::Decoder& d2, S_::Offset io) { return of_braxel(r_term, d2, io); }, d, a)};
        case 6: return Uid{::orvanex::api::Uid::of_braxel(d, a)};
        case 7: return Term<Tm>{r_term(d, a)};
        case 8: return Sequent<Tm>{common::Sequent::t_poly_of_braxel(r_term, d, a)};
        default:
          return Subst<Tm>{S_::read_list(
              [&](S_::Decoder& d2, S_::Offset io) { return S_::read_pair(r_term, r_term, d2, io); }, d, a)};
      }
    }
  }
  S_::fail_type(item_info, v);
}

template <class R>
t<S_::read_t<R>> of_braxel(const R& r_term, S_::Decoder& d, S_::Offset o) {
  return S_::read_list([&](S_::Decoder& d2, S_::Offset io) { return item_of_braxel(r_term, d2, io); }, d, o);
}

// ---- Map ----

template <class F, class Tm>
t<S_::map_t<F, Tm>> map(const F& f, const t<Tm>& text);

template <class F, class Tm>
item<S_::map_t<F, Tm>> map_item(const F& f, const item<Tm>& it) {
  using Tm2 = S_::map_t<F, Tm>;
  orvanekit::common::Depth_guard guard;
  switch (it.index()) {
    case 0: return std::get<0>(it);
    case 1: return std::get<1>(it);
    case 2: return std::get<2>(it);
    case 3: return Newline{};
    case 4: return Sub<Tm2>{map(f, std::get<4>(it).text)};
    case 5: return L<Tm2>{S_::map_list([&](const t<Tm>& x) { return map(f, x); }, std::get<5>(it).texts)};
    case 6: return std::get<6>(it);
    case 7: return Term<Tm2>{f(std::get<7>(it).x)};
    case 8: return Sequent<Tm2>{common::Sequent::map_t_poly(f, std::get<8>(it).q)};
    default: {
      std::vector<std::pair<Tm2, Tm2>> out;
      out.reserve(std::get<9>(it).pairs.size());
      for (const auto& p : std::get<9>(it).pairs) {
        Tm2 second = f(p.second);
        Tm2 first = f(p.first);
        out.emplace_back(std::move(first), std::move(second));
      }
      return Subst<Tm2>{std::move(out)};
    }
  }
}

template <class F, class Tm>
t<S_::map_t<F, Tm>> map(const F& f, const t<Tm>& text) {
  return S_::map_list([&](const item<Tm>& it) { return map_item(f, it); }, text);
}

// ---- Printer ----

template <class P, class Tm>
void pp_text(const P& pp_term, S_::Formatter& f, const t<Tm>& text);

template <class P, class Tm>
void pp_item(const P& pp_term, S_::Formatter& f, const item<Tm>& it) {
  orvanekit::common::Depth_guard guard;
  switch (it.index()) {
    case 0: f.string(std::get<0>(it).s); return;
    case 1: f.string(std::get<1>(it).s); return;
    case 2: f.string(std::get<2>(it).s); return;
    case 3: f.printf("@ "); return;
    case 4: pp_text(pp_term, f, std::get<4>(it).text); return;
    case 5: {
      f.string("[");
      f.printf("@[<hov 0>");
      bool first = true;
      for (const auto& x : std::get<5>(it).texts) {
        if (!first) f.printf(";@,");
        first = false;
        pp_text(pp_term, f, x);
      }
      f.printf("@]");
      f.string("]");
      return;
    }
    case 6: ::orvanex::api::Uid::pp_full(f, std::get<6>(it).u); return;
    case 7: pp_term(f, std::get<7>(it).x); return;
    case 8: common::Sequent::pp_seq(pp_term, f, std::get<8>(it).q.hyps, std::get<8>(it).q.concls); return;
    default: {
      f.printf("@[<hov 0>[@[<hov 0>");
      bool first = true;
      for (const auto& p : std::get<9>(it).pairs) {
        if (!first) f.printf(";@,");
        first = false;
        f.printf("(@[<hov 0>%a,@ %a@])", pp_term, p.first, pp_term, p.second);
      }
      f.printf("@]]@]");
      return;
    }
  }
}

template <class P, class Tm>
void pp_text(const P& pp_term, S_::Formatter& f, const t<Tm>& text) {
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
void pp(const P& pp_term, S_::Formatter& f, const t<Tm>& text) {
  f.string("\"");
  pp_text(pp_term, f, text);
  f.string("\"");
}

}  // namespace orvanex::api::report::Rtext
