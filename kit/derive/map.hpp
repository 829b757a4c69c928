// Generic map and iteration over the parameters of a described type.
//
//   derive::map<T>(v, f_param...)   rebuilds v: parameter fields get their function
//                                   (fields from the last to the first), lists, options
//                                   and pairs are rebuilt item by item, nested types
//                                   with parameters get their own map, and values
//                                   whose type involves no parameter are shared
//   derive::iter<T>(v, f_param...)  the same walk, fields first to last, returning nothing
//
// The result of map is T's template applied to the functions' result types.
#pragma once

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"

namespace orvanekit::derive {

namespace map_detail {

// A false value that depends on the type, so each static_assert below fires only when its branch
// is actually instantiated.
template <class>
inline constexpr bool always_false = false;

// The functions' result types for a value of type T.
template <class T, class Ps>
struct results;
// Matches T as a template instance and pairs its i-th argument with the i-th function, so T's
// argument count must equal the function count. For box<int, std::string> with f0: int -> double
// and f1: std::string -> size_t, the type is std::tuple<double, size_t>.
template <template <class...> class Tmpl, class... R, class... F>
struct results<Tmpl<R...>, std::tuple<F...>> {
  using type = std::tuple<std::remove_cvref_t<std::invoke_result_t<const F&, const R&>>...>;
};

template <class T, class Ps>
using out_t = subst_t<shape_t<T>, typename results<T, Ps>::type>;

template <class T, class Ps>
out_t<T, Ps> described(const T& v, const Ps& ps);
template <class T, class Ps>
void iter_described(const T& v, const Ps& ps);

template <class S, class R, class Ps>
auto at(const R& v, const Ps& ps);
template <class S, class R, class Ps>
void iter_at(const R& v, const Ps& ps);

template <bool Iter, class SArgs, class RArgs, class Ps>
auto nested(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_tuple([&ps](const std::tuple_element_t<I, RArgs>& x) {
      if constexpr (Iter) {
        iter_at<std::tuple_element_t<I, SArgs>>(x, ps);
      } else {
        return at<std::tuple_element_t<I, SArgs>>(x, ps);
      }
    }...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

template <class S, class R, class Ps>
auto at(const R& v, const Ps& ps) {
  // Branch order matters. A parameter is handled before the check for types without parameters,
  // and both come before the container cases.
  if constexpr (is_param_v<S>) {
    return std::get<param_index_v<S>>(ps)(v);
  } else if constexpr (!has_param<S>::value) {
    // A value whose shape mentions no parameter is returned unchanged, so a std::vector<int> field
    // comes back as the same list.
    return v;
  } else if constexpr (is_seq_v<S>) {
    using SE = typename S::value_type;
    using E = std::remove_cvref_t<decltype(at<SE>(v[0], ps))>;
    // The result container follows the shape: derive::Array stays Array and any other sequence
    // becomes std::vector.
    std::conditional_t<is_array_v<S>, Array<E>, std::vector<E>> out;
    out.reserve(v.size());
    for (const auto& x : v) out.push_back(at<SE>(x, ps));
    return out;
  } else if constexpr (is_optional_v<S>) {
    using SE = typename S::value_type;
    using E = std::remove_cvref_t<decltype(at<SE>(*v, ps))>;
    // E comes from an unevaluated decltype, so *v is not evaluated for an empty option. An empty
    // input yields an empty option of the mapped type.
    if (!v) return std::optional<E>{};
    return std::optional<E>{at<SE>(*v, ps)};
  } else if constexpr (is_pair_v<S>) {
    // The second member is mapped before the first, matching the last-to-first order that build
    // uses for fields.
    auto second = at<typename S::second_type>(v.second, ps);
    auto first = at<typename S::first_type>(v.first, ps);
    return std::pair<decltype(first), decltype(second)>{std::move(first), std::move(second)};
  } else if constexpr (is_shared_v<S>) {
    // Dereferences v, so a shared value reached here must hold a pointee. The mapped pointee is
    // wrapped in a handle made by shared_handle<S>::make.
    return shared_handle<S>::make(at<pointee_t<S>>(*v, ps));
  } else if constexpr (Hand<R>) {
    // A hand-written type gets one nested function per parameter and does its own rebuilding
    // through map_with.
    auto fs = nested<false, hand_params_t<S>, hand_params_t<R>>(ps);
    return std::apply([&](const auto&... f) { return hand_t<R>::map_with(v, f...); }, fs);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    // When every argument of S is a bare parameter, select_params passes the caller's functions
    // straight through. Otherwise each argument is wrapped by nested.
    if constexpr (all_params_v<SA>) return described(v, select_params<SA>(ps));
    else return described(v, nested<false, SA, typename targs<R>::type>(ps));
  } else {
    static_assert(always_false<S>, "no map for this field type");
  }
}

template <class S, class R, class Ps>
void iter_at(const R& v, const Ps& ps) {
  if constexpr (is_param_v<S>) {
    std::get<param_index_v<S>>(ps)(v);
  } else if constexpr (!has_param<S>::value) {
    (void)v;
  } else if constexpr (is_seq_v<S>) {
    for (const auto& x : v) iter_at<typename S::value_type>(x, ps);
  } else if constexpr (is_optional_v<S>) {
    if (v) iter_at<typename S::value_type>(*v, ps);
  } else if constexpr (is_pair_v<S>) {
    iter_at<typename S::first_type>(v.first, ps);
    // Unlike at, the first member is visited before the second, keeping iter's first-to-last
    // order.
    iter_at<typename S::second_type>(v.second, ps);
  } else if constexpr (is_shared_v<S>) {
    iter_at<pointee_t<S>>(*v, ps);
  } else if constexpr (Hand<R>) {
    auto fs = nested<true, hand_params_t<S>, hand_params_t<R>>(ps);
    std::apply([&](const auto&... f) { hand_t<R>::iter_with(v, f...); }, fs);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    if constexpr (all_params_v<SA>) iter_described(v, select_params<SA>(ps));
    else iter_described(v, nested<true, SA, typename targs<R>::type>(ps));
  } else {
    static_assert(always_false<S>, "no iteration for this field type");
  }
}

// Builds Out (an aggregate) from the mapped items of x, computed last to first.
template <class Out, class T, int C, class X, class Ps>
Out build(const X& x, const Ps& ps) {
  // Items are computed in reverse but aggregate initialisation needs declaration order. Each
  // result is parked in an optional so the slot can exist before its value. With three fields, k
  // runs 2, 1, 0, then Out{v0, v1, v2} is built.
  constexpr std::size_t n = n_items<T, C>;
  return [&]<std::size_t... K>(std::index_sequence<K...>) {
    std::tuple<std::optional<std::remove_cvref_t<decltype(at<item_shape_t<T, C, K>>(x.*(std::get<K>(items_of<T, C>()).ptr), ps))>>...> vals;
    for_index_rev<n>([&](auto k) {
      constexpr auto ptr = std::get<k>(items_of<T, C>()).ptr;
      std::get<k>(vals).emplace(at<item_shape_t<T, C, k>>(x.*ptr, ps));
    });
    return Out{std::move(*std::get<K>(vals))...};
  }(std::make_index_sequence<n>{});
}

template <class T, class Ps>
out_t<T, Ps> described(const T& v, const Ps& ps) {
  // Each nested described value adds one common::Depth_guard scope, so the guard sees the nesting
  // depth.
  common::Depth_guard guard;
  using Out = out_t<T, Ps>;
  using D = std::remove_cvref_t<decltype(desc_of<T>)>;
  if constexpr (D::kind == Shape_kind::Variant) {
    using DO = std::remove_cvref_t<decltype(desc_of<Out>)>;
    // Only the active alternative is visited. It is rebuilt as the alternative with the same index
    // in Out's description, using that constructor's own items (C = i).
    const auto& var = as_variant(v);
    std::optional<Out> out;
    for_index<D::size>([&](auto i) {
      if (var.index() != i) return;
      using Alt = typename std::tuple_element_t<i, decltype(DO::cstors)>::alt;
      out.emplace(std::in_place_index<i>, build<Alt, T, static_cast<int>(i.value)>(std::get<i>(var), ps));
    });
    return std::move(*out);
  } else {
    // C = -1 selects the type's own fields rather than a constructor's arguments.
    return build<Out, T, -1>(v, ps);
  }
}

template <class T, int C, class X, class Ps>
void iter_items(const X& x, const Ps& ps) {
  // Fields are visited in declaration order, unlike map's reverse order.
  for_index<n_items<T, C>>([&](auto k) {
    constexpr auto ptr = std::get<k>(items_of<T, C>()).ptr;
    iter_at<item_shape_t<T, C, k>>(x.*ptr, ps);
  });
}

template <class T, class Ps>
void iter_described(const T& v, const Ps& ps) {
  common::Depth_guard guard;
  using D = std::remove_cvref_t<decltype(desc_of<T>)>;
  if constexpr (D::kind == Shape_kind::Variant) {
    const auto& var = as_variant(v);
    for_index<D::size>([&](auto i) {
      if (var.index() == i) iter_items<T, static_cast<int>(i.value)>(std::get<i>(var), ps);
    });
  } else {
    iter_items<T, -1>(v, ps);
  }
}

}  // namespace map_detail

template <class T, class... F>
auto map(const T& v, const F&... f) {
  // forward_as_tuple keeps references to the caller's functions, so they are valid only for the
  // duration of this call.
  return map_detail::described(v, std::forward_as_tuple(f...));
}

template <class T, class... F>
void iter(const T& v, const F&... f) {
  map_detail::iter_described(v, std::forward_as_tuple(f...));
}

// The same for a value that is not itself described, given its shape type S
// (its C++ type with P<i> for the parameters, as pp_shaped in print.hpp).
template <class S, class R, class... F>
auto map_shaped(const R& v, const F&... f) {
  // S supplies the shape that at would otherwise take from a description, and the walk starts
  // directly at the value.
  return map_detail::at<S>(v, std::forward_as_tuple(f...));
}

template <class S, class R, class... F>
void iter_shaped(const R& v, const F&... f) {
  map_detail::iter_at<S>(v, std::forward_as_tuple(f...));
}

}  // namespace orvanekit::derive
