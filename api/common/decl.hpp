// Declarations: one item of a theory, a function, a type, a theorem, a rule
// specification or a verification request.
//
// Braxel: constructor 0..4 (Fun, Ty, Theorem, Rule_spec, Verify) with one
// argument, the payload; reading accepts a constructor with at least one
// argument and an index from 0 to 4 (further arguments are ignored).
// Printed "(Fun <payload>)" and so on.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/common/companions.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/rule_specs.hpp"
#include "api/common/theorem.hpp"
#include "api/common/verify.hpp"
#include "kit/common/match.hpp"

namespace orvanex::api::common::Decl {

template <class Tm, class Tp>
struct Fun {
  Fun_def::t_poly<Tm, Tp> def;
};
template <class Tm, class Tp>
struct Ty {
  Ty_view::def_poly<Tp> def;
};
template <class Tm, class Tp>
struct Theorem {
  common::Theorem::t_poly<Tm, Tp> thm;
};
template <class Tm, class Tp>
struct Rule_spec {
  common::Rule_spec::t_poly<Tm, Tp> spec;
};
template <class Tm, class Tp>
struct Verify {
  common::Verify::t_poly<Tm, Tp> req;
};

template <class Tm, class Tp>
struct t_poly : std::variant<Fun<Tm, Tp>, Ty<Tm, Tp>, Theorem<Tm, Tp>, Rule_spec<Tm, Tp>, Verify<Tm, Tp>> {
  using std::variant<Fun<Tm, Tp>, Ty<Tm, Tp>, Theorem<Tm, Tp>, Rule_spec<Tm, Tp>, Verify<Tm, Tp>>::variant;
};

namespace detail {
// "expected value of type t_poly (defined in at <location>), got <value>"
[[noreturn]] void fail_decl(const orvanekit::braxel::Decode::value& got);

template <class F, class X>
using result_t = std::remove_cvref_t<std::invoke_result_t<const F&, const X&>>;
template <class R>
using read_t = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;
}  // namespace detail

template <class P, class Q_, class Tm, class Tp>
void pp_t_poly(const P& pp_term, const Q_& pp_ty, Formatter& f, const t_poly<Tm, Tp>& d) {
  orvanekit::common::match(
      d,
      [&](const Fun<Tm, Tp>& x) {
        f.printf("(@[<2>Fun@ ");
        Fun_def::pp_t_poly(pp_term, pp_ty, f, x.def);
      },
      [&](const Ty<Tm, Tp>& x) {
        f.printf("(@[<2>Ty@ ");
        Ty_view::pp_def_poly(pp_ty, f, x.def);
      },
      [&](const Theorem<Tm, Tp>& x) {
        f.printf("(@[<2>Theorem@ ");
        common::Theorem::pp_t_poly(pp_term, pp_ty, f, x.thm);
      },
      [&](const Rule_spec<Tm, Tp>& x) {
        f.printf("(@[<2>Rule_spec@ ");
        common::Rule_spec::pp_t_poly(pp_term, pp_ty, f, x.spec);
      },
      [&](const Verify<Tm, Tp>& x) {
        f.printf("(@[<2>Verify@ ");
        common::Verify::pp_t_poly(pp_term, pp_ty, f, x.req);
      });
  f.printf("@])");
}

template <class P, class Q_, class Tm, class Tp>
std::string show_t_poly(const P& pp_term, const Q_& pp_ty, const t_poly<Tm, Tp>& d) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, pp_ty, f, d); });
}

template <class F, class G, class Tm, class Tp>
auto map_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Tp>& d)
    -> t_poly<detail::result_t<F, Tm>, detail::result_t<G, Tp>> {
  using Tm2 = detail::result_t<F, Tm>;
  using Tp2 = detail::result_t<G, Tp>;
  using R = t_poly<Tm2, Tp2>;
  return orvanekit::common::match(
      d, [&](const Fun<Tm, Tp>& x) -> R { return Fun<Tm2, Tp2>{Fun_def::map_t_poly(f_term, f_ty, x.def)}; },
      [&](const Ty<Tm, Tp>& x) -> R { return Ty<Tm2, Tp2>{Ty_view::map_def_poly(f_ty, x.def)}; },
      [&](const Theorem<Tm, Tp>& x) -> R {
        return Theorem<Tm2, Tp2>{common::Theorem::map_t_poly(f_term, f_ty, x.thm)};
      },
      [&](const Rule_spec<Tm, Tp>& x) -> R {
        return Rule_spec<Tm2, Tp2>{common::Rule_spec::map_t_poly(f_term, f_ty, x.spec)};
      },
      [&](const Verify<Tm, Tp>& x) -> R {
        return Verify<Tm2, Tp2>{common::Verify::map_t_poly(f_term, f_ty, x.req)};
      });
}

template <class F, class G, class Tm, class Tp>
void iter_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Tp>& d) {
  orvanekit::common::match(
      d, [&](const Fun<Tm, Tp>& x) { Fun_def::iter_t_poly(f_term, f_ty, x.def); },
      [&](const Ty<Tm, Tp>& x) { Ty_view::iter_def_poly(f_ty, x.def); },
      [&](const Theorem<Tm, Tp>& x) { common::Theorem::iter_t_poly(f_term, f_ty, x.thm); },
      [&](const Rule_spec<Tm, Tp>& x) { common::Rule_spec::iter_t_poly(f_term, f_ty, x.spec); },
      [&](const Verify<Tm, Tp>& x) { common::Verify::iter_t_poly(f_term, f_ty, x.req); });
}

// The payload first, then the constructor around its immediate.
template <class W, class V, class Tm, class Tp>
Immediate t_poly_to_braxel(const W& w_term, const V& w_ty, Encoder& e, const t_poly<Tm, Tp>& d) {
  namespace Enc = orvanekit::braxel::Encode;
  return orvanekit::common::match(
      d,
      [&](const Fun<Tm, Tp>& x) {
        return Enc::cstor(e, 0, {Fun_def::t_poly_to_braxel(w_term, w_ty, e, x.def)});
      },
      [&](const Ty<Tm, Tp>& x) { return Enc::cstor(e, 1, {Ty_view::def_poly_to_braxel(w_ty, e, x.def)}); },
      [&](const Theorem<Tm, Tp>& x) {
        return Enc::cstor(e, 2, {common::Theorem::t_poly_to_braxel(w_term, w_ty, e, x.thm)});
      },
      [&](const Rule_spec<Tm, Tp>& x) {
        return Enc::cstor(e, 3, {common::Rule_spec::t_poly_to_braxel(w_term, w_ty, e, x.spec)});
      },
      [&](const Verify<Tm, Tp>& x) {
        return Enc::cstor(e, 4, {common::Verify::t_poly_to_braxel(w_term, w_ty, e, x.req)});
      });
}

template <class R, class S>
auto t_poly_of_braxel(const R& r_term, const S& r_ty, Decoder& d, Offset o)
    -> t_poly<detail::read_t<R>, detail::read_t<S>> {
  namespace Dec = orvanekit::braxel::Decode;
  using Tm = detail::read_t<R>;
  using Tp = detail::read_t<S>;
  Dec::value v = Dec::read(d, o);
  if (const auto* cn = std::get_if<Dec::CstorN>(&v); cn && cn->c.num_items >= 1) {
    Offset a = cn->c.off;
    switch (cn->idx) {
      case 0:
        return Fun<Tm, Tp>{Fun_def::t_poly_of_braxel(r_term, r_ty, d, a)};
      case 1:
        return Ty<Tm, Tp>{Ty_view::def_poly_of_braxel(r_ty, d, a)};
      case 2:
        return Theorem<Tm, Tp>{common::Theorem::t_poly_of_braxel(r_term, r_ty, d, a)};
      case 3:
        return Rule_spec<Tm, Tp>{common::Rule_spec::t_poly_of_braxel(r_term, r_ty, d, a)};
      case 4:
        return Verify<Tm, Tp>{common::Verify::t_poly_of_braxel(r_term, r_ty, d, a)};
      default:
        break;
    }
  }
  detail::fail_decl(v);
}

// The declaration's identifier: the definition's name (for theorems, rule
// specifications and verification requests, the linked definition's).
template <class Tm, class Tp>
const Uid::t& name(const t_poly<Tm, Tp>& d) {
  return orvanekit::common::match(
      d, [](const Fun<Tm, Tp>& x) -> const Uid::t& { return Fun_def::name(x.def); },
      [](const Ty<Tm, Tp>& x) -> const Uid::t& { return Ty_view::name(x.def); },
      [](const Theorem<Tm, Tp>& x) -> const Uid::t& { return common::Theorem::name(x.thm); },
      [](const Rule_spec<Tm, Tp>& x) -> const Uid::t& { return common::Rule_spec::name(x.spec); },
      [](const Verify<Tm, Tp>& x) -> const Uid::t& { return common::Verify::name(x.req); });
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Decl
