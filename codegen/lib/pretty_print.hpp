// Readable, indented text of MIR values, for looking at them while debugging:
// types, term views, terms, function decompositions (with their regions) and
// declarations.
//
// The layout follows the records' own field and constructor names, without
// module qualification, and leaves out or shortens what is long and seldom
// wanted: a term's sub-anchor prints as "(Some ...)", a function's hints as
// "...", and a constructor application never shows its labels.  Theorems,
// rule specifications and verification requests print only a placeholder
// line.  Nothing here keeps state; every printer writes to the formatter it
// is given and opens a depth guard per level, so a hostile, deeply nested
// value ends in `Stack_overflow`.
//
//   pp_ty_view(pl, pv, pt, f, v)   a type view, labels by pl, variables by pv,
//                                  sub-types by pt
//   pp_type(f, ty)                 { view = ...; generation = 3 }
//   pp_term_view(p, f, v)          a term view, sub-terms by p
//   pp_term(f, x)                  { view = ...; ty = ...; generation = ...;
//                                    sub_anchor = None }
//   pp_fun_decomp(f, d)            { f_id; f_args; regions = [(n elements) ...] }
//   pp_decl(f, d)                  Fun { ... } / Ty { ... } / a placeholder
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/common/applied_symbol.hpp"
#include "api/common/var.hpp"
#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "kit/common/match.hpp"
#include "kit/common/stack.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::codegen::Pretty_print {

using Formatter = orvanekit::pp::Formatter;
namespace Mir_term = orvanex::api::mir::Term;
namespace Mir_type = orvanex::api::mir::Type;
namespace Mir_fun_decomp = orvanex::api::mir::Fun_decomp;
namespace Mir_decl = orvanex::api::mir::Decl;

void pp_type(Formatter& f, const Mir_type::t& ty);
void pp_term(Formatter& f, const Mir_term::t& x);
void pp_fun_decomp(Formatter& f, const Mir_fun_decomp::t& d);
void pp_decl(Formatter& f, const Mir_decl::t& d);

namespace detail {

enum class Sep : std::uint8_t { space, cut };  // ";@ " or ";@,"

inline void sep(Formatter& f, Sep s) {
  if (s == Sep::space)
    f.printf(";@ ");
  else
    f.printf(";@,");
}

// The elements of a range by `item`, the separator between two of them.
template <class P>
struct items_t {
  Sep s;
  P item;
  template <class R>
  void operator()(Formatter& f, const R& xs) const {
    bool first = true;
    for (const auto& x : xs) {
      if (!first) sep(f, s);
      first = false;
      item(f, x);
    }
  }
};
template <class P>
items_t<P> items(Sep s, P item) {
  return {s, std::move(item)};
}

// Applied symbols print with the MIR type printer.
struct pp_sym_t {
  template <class Ty>
  void operator()(Formatter& f, const api::common::Applied_symbol::t_poly<Ty>& s) const {
    api::common::Applied_symbol::pp_t_poly(pp_type, f, s);
  }
};
inline constexpr pp_sym_t pp_sym{};

// "None" or "@[<hv 2>(Some@ %a)@]".
template <class P, class X>
void pp_some(const P& p, Formatter& f, const std::optional<X>& o) {
  if (o)
    f.printf("@[<hv 2>(Some@ %a)@]", p, *o);
  else
    f.printf("None");
}

}  // namespace detail

// A type view: variables by pv, arrow labels by pl, sub-types by pt.
template <class PL, class PV, class PT, class Lbl, class V, class T>
void pp_ty_view(const PL& pl, const PV& pv, const PT& pt, Formatter& f, const api::Ty_view::view<Lbl, V, T>& v) {
  namespace TV = api::Ty_view;
  using detail::items;
  using detail::Sep;
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(
      v, [&](const TV::Var<Lbl, V, T>& a) { f.printf("(Var %a)", pv, a.v); },
      [&](const TV::Arrow<Lbl, V, T>& a) {
        f.printf("@[<v>(Arrow (@[<v>%a,@,%a,@,%a@]))@]", pl, a.lbl, pt, a.arg, pt, a.ret);
      },
      [&](const TV::Tuple<Lbl, V, T>& a) {
        f.printf("@[<hv 2>(Tuple@ @[<hv 2>[%a]@])@]", items(Sep::space, std::cref(pt)), a.ts);
      },
      [&](const TV::Constr<Lbl, V, T>& a) {
        f.printf("@[<hv 2>(Constr@ (@[<hv>%a,@,@[<v 1>[%a]@]@]))@]", api::Uid::pp_full, a.c,
                 items(Sep::cut, std::cref(pt)), a.args);
      });
}

// A term view: sub-terms by p; applied symbols, variables and the types in
// them by `pp_type`.  A constructor application's labels are not printed.
template <class P, class T>
void pp_term_view(const P& p, Formatter& f, const Mir_term::view<T, Mir_type::t>& v) {
  namespace Tm = Mir_term;
  using detail::items;
  using detail::pp_sym;
  using detail::Sep;
  using Ty = Mir_type::t;
  orvanekit::common::Depth_guard guard;
  auto pp_row = [&p](Formatter& g, const std::pair<Tm::applied<Ty>, T>& r) {
    g.printf("@[<hv 2>(@,%a,@ %a@,)@]", pp_sym, r.first, p, r.second);
  };
  auto pp_opt = [&p](Formatter& g, const std::optional<T>& o) { detail::pp_some(p, g, o); };
  orvanekit::common::match(
      v, [&](const Tm::Const<T, Ty>& a) { f.printf("(Const %a)", api::Const::pp, a.c); },
      [&](const Tm::If<T, Ty>& a) {
        f.printf("@[<hv 2>If@ (@,%a,@ %a,@ %a@,)@]", p, a.cond, p, a.then_, p, a.else_);
      },
      [&](const Tm::Apply<T, Ty>& a) {
        f.printf("Apply {@[<hv>@[<hv 2>f = %a@];@,@[<hv 2>l =@ @[<hv 1>[%a]@]@]@,@]}", p, a.f,
                 items(Sep::cut, std::cref(p)), a.l);
      },
      [&](const Tm::Var<T, Ty>& a) {
        auto pp_var = [](Formatter& g, const api::common::Var::t_poly<Ty>& x) {
          api::common::Var::pp_t_poly(pp_type, g, x);
        };
        f.printf("@[<hv 2>(Var@ %a)@]", pp_var, a.v);
      },
      [&](const Tm::Sym<T, Ty>& a) { f.printf("@[<hv 2>(Sym@ %a)@]", pp_sym, *a.s); },
      [&](const Tm::Construct<T, Ty>& a) {
        f.printf("@[<hv 2>Construct@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>args =@ @[<hv 2>[%a]@]@]@,}@]", pp_sym, *a.c,
                 items(Sep::space, std::cref(p)), a.args);
      },
      [&](const Tm::Destruct<T, Ty>& a) {
        f.printf("@[<hv 2>Destruct@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>i =@ %d@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym,
                 *a.c, a.i, p, a.t);
      },
      [&](const Tm::Is_a<T, Ty>& a) {
        f.printf("@[<hv 2>Is_a@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym, *a.c, p, a.t);
      },
      [&](const Tm::Tuple<T, Ty>& a) {
        f.printf("@[<hv 2>Tuple@ {@,@[<hv 2>l =@ @[<hv 2>[%a]@]@]@,}@]", items(Sep::space, std::cref(p)), a.l);
      },
      [&](const Tm::Field<T, Ty>& a) {
        f.printf("@[<hv 2>Field@ {@,@[<hv 2>f =@ %a@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym, *a.f, p, a.t);
      },
      [&](const Tm::Tuple_field<T, Ty>& a) {
        f.printf("@[<hv 2>Tuple_field@ {@,@[<hv 2>i =@ %d@];@,@[<hv 2>t =@ %a@]@,}@]", a.i, p, a.t);
      },
      [&](const Tm::Record<T, Ty>& a) {
        f.printf("@[<hv 2>Record@ {@,@[<hv 2>rows =@ @[<hv 2>[%a]@]@];@,@[<hv 2>rest =@ %a@]@,}@]",
                 items(Sep::space, pp_row), a.rows, pp_opt, a.rest);
      },
      [&](const Tm::Case<T, Ty>& a) {
        f.printf(
            "@[<hv 2>Case@ {@,@[<hv 2>u =@ %a@];@,@[<hv 2>cases =@ @[<hv 2>[%a]@]@];@,@[<hv 2>default =@ %a@]@,}@]",
            p, a.u, items(Sep::space, pp_row), a.cases, pp_opt, a.default_);
      },
      [&](const Tm::Sequence<T, Ty>& a) {
        f.printf("@[<hv 2>Sequence@ (@,@[<hv 2>[%a]@],@ %a@,)@]", items(Sep::space, std::cref(p)), a.l, p, a.t);
      });
}

}  // namespace orvanex::codegen::Pretty_print
