// Generic equality and order over type descriptions.
//
//   derive::equal<T>(a, b, eq_param...)     field by field, stops at the first difference
//   derive::compare<T>(a, b, cmp_param...)  first non-zero field result; constructors
//                                           of different index compare by index (-1/1)
//
// Base types use their standard equality and order (-1, 0, 1); floats order
// as a total order in which NaN equals itself and precedes every number.
// Lists of which one is a prefix of the other: the shorter is smaller.
// Shared sub-values compare as the values they point to.  The unit value
// (std::monostate) equals itself.  A hand-written template (hand.hpp) is
// compared by its companions struct's `equal` / `compare`.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"

namespace orvanekit::derive {

namespace eq_detail {

template <class>
inline constexpr bool always_false = false;

template <class T>
int cmp3(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

inline int cmp_float(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  bool na = std::isnan(a), nb = std::isnan(b);
  return na == nb ? 0 : (na ? -1 : 1);
}

template <bool Cmp, class S, class R, class Ps>
auto at(const R& a, const R& b, const Ps& ps);

template <bool Cmp, class T, class Ps>
auto described(const T& a, const T& b, const Ps& ps);

// The parameter functions of a nested type with parameters: each walks the
// corresponding argument shape under the enclosing parameters.
template <bool Cmp, class SArgs, class RArgs, class Ps>
auto nested(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_tuple([&ps](const std::tuple_element_t<I, RArgs>& x, const std::tuple_element_t<I, RArgs>& y) {
      return at<Cmp, std::tuple_element_t<I, SArgs>>(x, y, ps);
    }...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

// Equality (Cmp = false, bool) or order (Cmp = true, int) of a value whose
// shape type is S.
template <bool Cmp, class S, class R, class Ps>
auto at(const R& a, const R& b, const Ps& ps) {
  using Res = std::conditional_t<Cmp, int, bool>;
  if constexpr (is_param_v<S>) {
    return static_cast<Res>(std::get<param_index_v<S>>(ps)(a, b));
  } else if constexpr (std::is_same_v<S, double>) {
    if constexpr (Cmp) return cmp_float(a, b);
    else return a == b;
  } else if constexpr (is_scalar_v<S>) {
    if constexpr (Cmp) return cmp3(a, b);
    else return a == b;
  } else if constexpr (std::is_same_v<S, std::monostate>) {
    if constexpr (Cmp) return 0;
    else return true;
  } else if constexpr (is_seq_v<S>) {
    using SE = typename S::value_type;
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    if constexpr (Cmp) {
      for (std::size_t i = 0; i < n; ++i) {
        int c = at<true, SE>(a[i], b[i], ps);
        if (c != 0) return c;
      }
      return cmp3(a.size(), b.size());
    } else {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (!at<false, SE>(a[i], b[i], ps)) return false;
      return true;
    }
  } else if constexpr (is_optional_v<S>) {
    using SE = typename S::value_type;
    if (a && b) return at<Cmp, SE>(*a, *b, ps);
    if constexpr (Cmp) return a ? 1 : (b ? -1 : 0);
    else return !a && !b;
  } else if constexpr (is_pair_v<S>) {
    if constexpr (Cmp) {
      int c = at<true, typename S::first_type>(a.first, b.first, ps);
      return c != 0 ? c : at<true, typename S::second_type>(a.second, b.second, ps);
    } else {
      return at<false, typename S::first_type>(a.first, b.first, ps) &&
             at<false, typename S::second_type>(a.second, b.second, ps);
    }
  } else if constexpr (is_shared_v<S>) {
    return at<Cmp, pointee_t<S>>(*a, *b, ps);
  } else if constexpr (Has_ops<S>) {
    if constexpr (Cmp) {
      if (ops_of<S>.compare == nullptr) missing_op(ops_of<S>.name, "comparison");
      return ops_of<S>.compare(a, b);
    } else {
      if (ops_of<S>.equal == nullptr) missing_op(ops_of<S>.name, "equality");
      return ops_of<S>.equal(a, b);
    }
  } else if constexpr (Hand<R>) {
    auto fs = nested<Cmp, hand_params_t<S>, hand_params_t<R>>(ps);
    return std::apply(
        [&](const auto&... g) -> Res {
          if constexpr (Cmp) return hand_t<R>::compare(a, b, g...);
          else return hand_t<R>::equal(a, b, g...);
        },
        fs);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    if constexpr (all_params_v<SA>) return described<Cmp>(a, b, select_params<SA>(ps));
    else return described<Cmp>(a, b, nested<Cmp, SA, typename targs<R>::type>(ps));
  } else if constexpr (Described<R>) {
    return described<Cmp>(a, b, std::tuple<>{});
  } else {
    static_assert(always_false<S>, "no equality or order for this field type");
  }
}

template <bool Cmp, class T, int C, class X, class Ps>
auto items(const X& a, const X& b, const Ps& ps) {
  constexpr std::size_t n = n_items<T, C>;
  if constexpr (Cmp) {
    int r = 0;
    for_index<n>([&](auto k) {
      if (r != 0) return;
      constexpr const auto& item = std::get<k>(items_of<T, C>());
      if constexpr (item.has_via) {
        if (item.via->compare == nullptr) missing_op(item.via->name, "comparison");
        r = item.via->compare(a.*(item.ptr), b.*(item.ptr));
      } else {
        r = at<true, item_shape_t<T, C, k>>(a.*(item.ptr), b.*(item.ptr), ps);
      }
    });
    return r;
  } else {
    bool r = true;
    for_index<n>([&](auto k) {
      if (!r) return;
      constexpr const auto& item = std::get<k>(items_of<T, C>());
      if constexpr (item.has_via) {
        if (item.via->equal == nullptr) missing_op(item.via->name, "equality");
        r = item.via->equal(a.*(item.ptr), b.*(item.ptr));
      } else {
        r = at<false, item_shape_t<T, C, k>>(a.*(item.ptr), b.*(item.ptr), ps);
      }
    });
    return r;
  }
}

template <bool Cmp, class T, class Ps>
auto described(const T& a, const T& b, const Ps& ps) {
  common::Depth_guard guard;
  using D = std::remove_cvref_t<decltype(desc_of<T>)>;
  if constexpr (D::kind == Shape_kind::Variant) {
    const auto& va = as_variant(a);
    const auto& vb = as_variant(b);
    if (va.index() != vb.index()) {
      if constexpr (Cmp) return va.index() < vb.index() ? -1 : 1;
      else return false;
    }
    std::conditional_t<Cmp, int, bool> r{};
    for_index<D::size>([&](auto i) {
      if (va.index() != i) return;
      r = items<Cmp, T, static_cast<int>(i.value)>(std::get<i>(va), std::get<i>(vb), ps);
    });
    return r;
  } else {
    return items<Cmp, T, -1>(a, b, ps);
  }
}

}  // namespace eq_detail

// Structural equality of a described type, one equality per parameter.
template <class T, class... F>
bool equal(const T& a, const T& b, const F&... param_eq) {
  return eq_detail::described<false>(a, b, std::forward_as_tuple(param_eq...));
}

// Total order of a described type, one comparison per parameter.
template <class T, class... F>
int compare(const T& a, const T& b, const F&... param_cmp) {
  return eq_detail::described<true>(a, b, std::forward_as_tuple(param_cmp...));
}

}  // namespace orvanekit::derive
