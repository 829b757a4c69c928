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
  const auto& var = static_cast<const typename TV::view<Lbl, V, T>::variant&>(v);
  switch (var.index()) {
    case 0:
      f.printf("(Var %a)", pv, std::get<0>(var).v);
      return;
    case 1: {
      const auto& a = std::get<1>(var);
      f.printf("@[<v>(Arrow (@[<v>%a,@,%a,@,%a@]))@]", pl, a.lbl, pt, a.arg, pt, a.ret);
      return;
    }
    case 2:
      f.printf("@[<hv 2>(Tuple@ @[<hv 2>[%a]@])@]", items(Sep::space, std::cref(pt)), std::get<2>(var).ts);
      return;
    default: {
      const auto& c = std::get<3>(var);
      f.printf("@[<hv 2>(Constr@ (@[<hv>%a,@,@[<v 1>[%a]@]@]))@]", api::Uid::pp_full, c.c,
               items(Sep::cut, std::cref(pt)), c.args);
      return;
    }
  }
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
  const auto& var = static_cast<const Tm::view_base<T, Ty>&>(v);
  switch (var.index()) {
    case 0:
      f.printf("(Const %a)", api::Const::pp, std::get<0>(var).c);
      return;
    case 1: {
      const auto& a = std::get<1>(var);
      f.printf("@[<hv 2>If@ (@,%a,@ %a,@ %a@,)@]", p, a.cond, p, a.then_, p, a.else_);
      return;
    }
    case 2: {
      const auto& a = std::get<2>(var);
      f.printf("Apply {@[<hv>@[<hv 2>f = %a@];@,@[<hv 2>l =@ @[<hv 1>[%a]@]@]@,@]}", p, a.f,
               items(Sep::cut, std::cref(p)), a.l);
      return;
    }
    case 3: {
      auto pp_var = [](Formatter& g, const api::common::Var::t_poly<Ty>& x) {
        api::common::Var::pp_t_poly(pp_type, g, x);
      };
      f.printf("@[<hv 2>(Var@ %a)@]", pp_var, std::get<3>(var).v);
      return;
    }
    case 4:
      f.printf("@[<hv 2>(Sym@ %a)@]", pp_sym, std::get<4>(var).s);
      return;
    case 5: {
      const auto& a = std::get<5>(var);
      f.printf("@[<hv 2>Construct@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>args =@ @[<hv 2>[%a]@]@]@,}@]", pp_sym, a.c,
               items(Sep::space, std::cref(p)), a.args);
      return;
    }
    case 6: {
      const auto& a = std::get<6>(var);
      f.printf("@[<hv 2>Destruct@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>i =@ %d@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym, a.c,
               a.i, p, a.t);
      return;
    }
    case 7: {
      const auto& a = std::get<7>(var);
      f.printf("@[<hv 2>Is_a@ {@,@[<hv 2>c =@ %a@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym, a.c, p, a.t);
      return;
    }
    case 8:
      f.printf("@[<hv 2>Tuple@ {@,@[<hv 2>l =@ @[<hv 2>[%a]@]@]@,}@]", items(Sep::space, std::cref(p)),
               std::get<8>(var).l);
      return;
    case 9: {
      const auto& a = std::get<9>(var);
      f.printf("@[<hv 2>Field@ {@,@[<hv 2>f =@ %a@];@,@[<hv 2>t =@ %a@]@,}@]", pp_sym, a.f, p, a.t);
      return;
    }
    case 10: {
      const auto& a = std::get<10>(var);
      f.printf("@[<hv 2>Tuple_field@ {@,@[<hv 2>i =@ %d@];@,@[<hv 2>t =@ %a@]@,}@]", a.i, p, a.t);
      return;
    }
    case 11: {
      const auto& a = std::get<11>(var);
      f.printf("@[<hv 2>Record@ {@,@[<hv 2>rows =@ @[<hv 2>[%a]@]@];@,@[<hv 2>rest =@ %a@]@,}@]",
               items(Sep::space, pp_row), a.rows, pp_opt, a.rest);
      return;
    }
    case 12: {
      const auto& a = std::get<12>(var);
      f.printf(
          "@[<hv 2>Case@ {@,@[<hv 2>u =@ %a@];@,@[<hv 2>cases =@ @[<hv 2>[%a]@]@];@,@[<hv 2>default =@ %a@]@,}@]", p,
          a.u, items(Sep::space, pp_row), a.cases, pp_opt, a.default_);
      return;
    }
    default: {
      const auto& a = std::get<13>(var);
      f.printf("@[<hv 2>Sequence@ (@,@[<hv 2>[%a]@],@ %a@,)@]", items(Sep::space, std::cref(p)), a.l, p, a.t);
      return;
    }
  }
}

}  // namespace orvanex::codegen::Pretty_print
