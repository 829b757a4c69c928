// First-order patterns: small typed trees over constants, variables, applied
// symbols and datatype constructors, destructors and constructor tests, as
// carried by triggers, rewrite rules and elimination rules.  Nothing here
// matches a pattern against a term.
//
//   view<T, Ty>   FO_any | FO_bool b | FO_const c | FO_var v | FO_app (f, args)
//                 | FO_cstor {c; args; labels} | FO_destruct {c; i; u} | FO_is_a {c; u}
//   t_poly<Ty>    { view : view<t_poly<Ty>, Ty>; ty : Ty }
//
// Braxel: a view is constructor 0 (FO_any, no argument) to 7 with its
// arguments in declaration order (options as null or one-item arrays); a
// pattern is the array [view; ty], `ty` encoded first.  Names print bare.
//
// A pattern holds its destructed sub-pattern (`u`) through a shared box, so
// that the view may hold its own pattern type; the box converts to the
// pattern wherever one is expected.  Sub-patterns are shared freely.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/common/applied_symbol.hpp"
#include "api/common/companions.hpp"
#include "api/common/var.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::api::common::Fo_pattern {

template <class Ty>
struct t_poly;

// A shared, immutable pattern held inside a view.
template <class T>
class Box {
 public:
  Box(T v) : p_(std::make_shared<const T>(std::move(v))) {}  // NOLINT: a pattern boxes as itself
  operator const T&() const noexcept { return *p_; }         // NOLINT: and unboxes as itself
  const T& get() const noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }

 private:
  std::shared_ptr<const T> p_;
};

namespace detail {
// The type of a destructed sub-pattern: boxed when it is a pattern.
template <class T>
struct hold {
  using type = T;
};
template <class Ty>
struct hold<t_poly<Ty>> {
  using type = Box<t_poly<Ty>>;
};
}  // namespace detail
template <class T>
using hold_t = typename detail::hold<T>::type;

// ---- view ----

struct FO_any {};
struct FO_bool {
  bool b;
};
struct FO_const {
  Const::t c;
};
template <class Ty>
struct FO_var {
  Var::t_poly<Ty> v;
};
template <class T, class Ty>
struct FO_app {
  Applied_symbol::t_poly<Ty> f;
  std::vector<T> args;
};
template <class T, class Ty>
struct FO_cstor {
  std::optional<Applied_symbol::t_poly<Ty>> c;
  std::vector<T> args;
  std::optional<std::vector<Uid::t>> labels;
};
template <class T, class Ty>
struct FO_destruct {
  std::optional<Applied_symbol::t_poly<Ty>> c;
  std::int64_t i;
  hold_t<T> u;
};
template <class T, class Ty>
struct FO_is_a {
  Applied_symbol::t_poly<Ty> c;
  hold_t<T> u;
};

template <class T, class Ty>
struct view : std::variant<FO_any, FO_bool, FO_const, FO_var<Ty>, FO_app<T, Ty>, FO_cstor<T, Ty>, FO_destruct<T, Ty>,
                           FO_is_a<T, Ty>> {
  using std::variant<FO_any, FO_bool, FO_const, FO_var<Ty>, FO_app<T, Ty>, FO_cstor<T, Ty>, FO_destruct<T, Ty>,
                     FO_is_a<T, Ty>>::variant;
};

template <class T, class Ty>
constexpr auto describe(orvanekit::derive::Tag<view<T, Ty>>) {
  using namespace orvanekit::derive;
  using App = FO_app<T, Ty>;
  using Cs = FO_cstor<T, Ty>;
  using De = FO_destruct<T, Ty>;
  using Is = FO_is_a<T, Ty>;
  return variant(info("Orvanex_api_common__Fo_pattern", "view").loc("src/lib/common/fo_pattern", 1, 0, 649).params("t", "ty"),
                 constant<FO_any>("FO_any"), args<FO_bool>("FO_bool", &FO_bool::b),
                 args<FO_const>("FO_const", arg(&FO_const::c).as("Orvanex_api.Const.t")),
                 args<FO_var<Ty>>("FO_var", &FO_var<Ty>::v), args<App>("FO_app", &App::f, &App::args),
                 inline_record<Cs>("FO_cstor", field("c", &Cs::c), field("args", &Cs::args),
                                   field("labels", &Cs::labels).as("Orvanex_api.Uid.t")),
                 inline_record<De>("FO_destruct", field("c", &De::c), field("i", &De::i), field("u", &De::u)),
                 inline_record<Is>("FO_is_a", field("c", &Is::c), field("u", &Is::u)));
}

// ---- t_poly ----

template <class Ty>
struct t_poly {
  Fo_pattern::view<t_poly<Ty>, Ty> view;
  Ty ty;
};

template <class Ty>
constexpr auto describe(orvanekit::derive::Tag<t_poly<Ty>>) {
  using namespace orvanekit::derive;
  using T = t_poly<Ty>;
  return record(info("Orvanex_api_common__Fo_pattern", "t_poly").params("ty"), field("view", &T::view),
                field("ty", &T::ty));
}

// The equality walker's entry for a pattern, found by argument-dependent
// lookup: the record's fields in order (view, then ty), with a declared
// result type, so that compilers need not deduce it while walking a pattern
// that holds patterns.
template <bool Cmp, class Ty, class Ps>
std::conditional_t<Cmp, int, bool> described(const t_poly<Ty>& a, const t_poly<Ty>& b, const Ps& ps) {
  namespace Eqd = orvanekit::derive::eq_detail;
  using S = orvanekit::derive::P<0>;
  using V = Fo_pattern::view<t_poly<S>, S>;
  orvanekit::common::Depth_guard guard;
  if constexpr (Cmp) {
    int c = Eqd::at<true, V>(a.view, b.view, ps);
    return c != 0 ? c : Eqd::at<true, S>(a.ty, b.ty, ps);
  } else {
    return Eqd::at<false, V>(a.view, b.view, ps) && Eqd::at<false, S>(a.ty, b.ty, ps);
  }
}

// view_to_braxel(w_t, w_ty, e, v), view_of_braxel(r_t, r_ty, d, o), equal_view,
// map_view, iter_view, pp_view, show_view: one function per parameter first.
ORVANEKIT_DERIVE_POLY_BRAXEL(2, view, view_to_braxel, view_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(2, view, equal_view)
ORVANEKIT_DERIVE_POLY_MAP(2, view, map_view, iter_view)
ORVANEKIT_DERIVE_POLY_PP(2, view, pp_view, show_view)

// The pattern companions close the recursion: sub-patterns are patterns.
ORVANEKIT_DERIVE_POLY_BRAXEL(1, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(1, t_poly, equal_t_poly)
ORVANEKIT_DERIVE_POLY_MAP(1, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(1, t_poly, pp_t_poly, show_t_poly)

// Building patterns.
template <class Ty>
t_poly<Ty> make(view<t_poly<Ty>, Ty> v, Ty ty) {
  return t_poly<Ty>{std::move(v), std::move(ty)};
}

// Registers view and t_poly, once.
void init();

}  // namespace orvanex::api::common::Fo_pattern
