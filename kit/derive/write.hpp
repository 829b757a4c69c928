// Generic braxel writer over type descriptions.
//
//   derive::to_braxel<T>(e, v, write_param...)   the immediate standing for v
//
// A record's fields are encoded from the last to the first (so the compound
// values of later fields come first in the buffer) and written as one array in
// declaration order (a tuple alias likewise); an unboxed record is its field; a constructor is written
// with its index among all the type's constructors and its arguments (encoded
// last to first); an option is null or a one-item array; a list is an array
// of its items encoded in order; a pair is a two-item array; the unit value
// (std::monostate) is null.  Fields of types
// with codec cells are written through the cell (so sharing caches apply).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/encode.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"

namespace orvanekit::derive {

using Encoder = braxel::Encode::t;
using Immediate = braxel::Immediate::t;

namespace write_detail {

template <class>
inline constexpr bool always_false = false;

template <class T, class Ps>
Immediate described(Encoder& e, const T& v, const Ps& ps);
template <class S, class R, class Ps>
Immediate at(Encoder& e, const R& v, const Ps& ps);

template <class SArgs, class RArgs, class Ps>
auto nested(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_tuple([&ps](Encoder& e, const std::tuple_element_t<I, RArgs>& x) {
      return at<std::tuple_element_t<I, SArgs>>(e, x, ps);
    }...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

template <class S, class R, class Ps>
Immediate at(Encoder& e, const R& v, const Ps& ps) {
  namespace I = braxel::Immediate;
  namespace E = braxel::Encode;
  if constexpr (is_param_v<S>) {
    return std::get<param_index_v<S>>(ps)(e, v);
  } else if constexpr (std::is_same_v<S, std::int64_t> || std::is_same_v<S, int>) {
    return I::int64(static_cast<std::int64_t>(v));
  } else if constexpr (std::is_same_v<S, bool>) {
    return I::bool_(v);
  } else if constexpr (std::is_same_v<S, double>) {
    return I::float_(v);
  } else if constexpr (std::is_same_v<S, std::string>) {
    return I::string(v);
  } else if constexpr (std::is_same_v<S, std::monostate>) {
    return I::null;
  } else if constexpr (is_seq_v<S>) {
    std::vector<Immediate> items;
    items.reserve(v.size());
    for (const auto& x : v) items.push_back(at<typename S::value_type>(e, x, ps));
    return E::list(e, std::span<const Immediate>(items));
  } else if constexpr (is_optional_v<S>) {
    if (!v) return I::null;
    std::array<Immediate, 1> one{at<typename S::value_type>(e, *v, ps)};
    return E::list(e, std::span<const Immediate>(one));
  } else if constexpr (is_pair_v<S>) {
    std::array<Immediate, 2> items;
    items[1] = at<typename S::second_type>(e, v.second, ps);
    items[0] = at<typename S::first_type>(e, v.first, ps);
    return E::array(e, std::span<const Immediate>(items));
  } else if constexpr (is_shared_v<S>) {
    return at<pointee_t<S>>(e, *v, ps);
  } else if constexpr (Has_ops<S>) {
    if (ops_of<S>.to_braxel == nullptr) missing_op(ops_of<S>.name, "braxel writer");
    return ops_of<S>.to_braxel(e, v);
  } else if constexpr (Hand<R>) {
    auto ws = nested<hand_params_t<S>, hand_params_t<R>>(ps);
    return std::apply([&](const auto&... w) { return hand_t<R>::write(e, v, w...); }, ws);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    if constexpr (all_params_v<SA>) return described(e, v, select_params<SA>(ps));
    else return described(e, v, nested<SA, typename targs<R>::type>(ps));
  } else if constexpr (Described<R>) {
    return described(e, v, std::tuple<>{});
  } else {
    static_assert(always_false<S>, "no braxel writer for this field type");
  }
}

// The items' immediates in order, encoded from the last to the first.
template <class T, int C, class X, class Ps>
std::array<Immediate, n_items<T, C>> items(Encoder& e, const X& x, const Ps& ps) {
  std::array<Immediate, n_items<T, C>> out;
  for_index_rev<n_items<T, C>>([&](auto k) {
    constexpr const auto& item = std::get<k>(items_of<T, C>());
    if constexpr (item.has_via) {
      if (item.via->to_braxel == nullptr) missing_op(item.via->name, "braxel writer");
      out[k] = item.via->to_braxel(e, x.*(item.ptr));
    } else {
      out[k] = at<item_shape_t<T, C, k>>(e, x.*(item.ptr), ps);
    }
  });
  return out;
}

template <class T, class Ps>
Immediate described(Encoder& e, const T& v, const Ps& ps) {
  namespace E = braxel::Encode;
  common::Depth_guard guard;
  using Dt = std::remove_cvref_t<decltype(desc_of<T>)>;
  if constexpr (Dt::kind == Shape_kind::Unboxed) {
    constexpr const auto& item = std::get<0>(items_of<T, -1>());
    if constexpr (item.has_via) {
      if (item.via->to_braxel == nullptr) missing_op(item.via->name, "braxel writer");
      return item.via->to_braxel(e, v.*(item.ptr));
    } else {
      return at<item_shape_t<T, -1, 0>>(e, v.*(item.ptr), ps);
    }
  } else if constexpr (Dt::kind == Shape_kind::Record || Dt::kind == Shape_kind::Tuple) {
    auto imms = items<T, -1>(e, v, ps);
    return E::array(e, std::span<const Immediate>(imms));
  } else {
    const auto& var = as_variant(v);
    Immediate out;
    for_index<Dt::size>([&](auto i) {
      if (var.index() != i) return;
      auto imms = items<T, static_cast<int>(i.value)>(e, std::get<i>(var), ps);
      out = E::cstor(e, static_cast<std::int64_t>(i.value), std::span<const Immediate>(imms));
    });
    return out;
  }
}

}  // namespace write_detail

// Writes a described T; one writer (encoder, value) -> immediate per parameter.
template <class T, class... F>
Immediate to_braxel(Encoder& e, const T& v, const F&... write_param) {
  return write_detail::described(e, v, std::forward_as_tuple(write_param...));
}

// Writes a value that is not itself described, given its shape type S (its
// C++ type with P<i> for the parameters, as pp_shaped); one writer per parameter.
template <class S, class R, class... F>
Immediate to_braxel_shaped(Encoder& e, const R& v, const F&... write_param) {
  return write_detail::at<S>(e, v, std::forward_as_tuple(write_param...));
}

}  // namespace orvanekit::derive
