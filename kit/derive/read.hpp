// Generic braxel reader over type descriptions.
//
//   derive::of_braxel<T>(d, o, read_param...)   reads a T at offset o
//
// Records are arrays read field by field through one cursor (extra items are
// ignored; a missing one is "Braxel: cursor: no more elements"); an unboxed
// record is its field; a variant is a constructor whose index and argument
// count must fit the type (extra arguments are ignored), anything else fails
// with the type's own message "expected value of type <name> (defined in at
// <location>), got <value>".  Options are strict (null or a one-item array),
// pairs and tuple aliases exactly their size ("expected 2-tuple", the codec's
// one text for tuples), the unit value (std::monostate) is null.  Fields of
// types with codec cells are read through the cell (so sharing caches apply).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"

namespace orvanekit::derive {

using Decoder = braxel::Decode::t;
using Offset = braxel::Types::offset;

namespace read_detail {

template <class>
inline constexpr bool always_false = false;

// Cold failure paths.
[[noreturn]] void fail_type(const Info& info, const braxel::Decode::value& got);
[[noreturn]] void fail_option();
[[noreturn]] void fail_pair();
[[noreturn]] void no_more_elements();

template <class T, class Ps>
auto described(Decoder& d, Offset o, const Ps& ps);
template <class S, class R, class Ps>
R at(Decoder& d, Offset o, const Ps& ps);

template <class SArgs, class RArgs, class Ps>
auto nested(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_tuple([&ps](Decoder& d, Offset o) {
      return at<std::tuple_element_t<I, SArgs>, std::tuple_element_t<I, RArgs>>(d, o, ps);
    }...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

// Reads a value whose shape type is S and whose C++ type is R.
template <class S, class R, class Ps>
R at(Decoder& d, Offset o, const Ps& ps) {
  namespace Dec = braxel::Decode;
  if constexpr (is_param_v<S>) {
    return std::get<param_index_v<S>>(ps)(d, o);
  } else if constexpr (std::is_same_v<S, std::int64_t> || std::is_same_v<S, int>) {
    return static_cast<R>(Dec::int_truncate(d, o));
  } else if constexpr (std::is_same_v<S, bool>) {
    return Dec::bool_(d, o);
  } else if constexpr (std::is_same_v<S, double>) {
    return Dec::float_(d, o);
  } else if constexpr (std::is_same_v<S, std::string>) {
    return Dec::string(d, o);
  } else if constexpr (std::is_same_v<S, std::monostate>) {
    Dec::null(d, o);
    return R{};
  } else if constexpr (is_seq_v<S>) {
    Dec::cursor c = Dec::array(d, o);
    return R(Dec::to_list_of([&](Offset io) { return at<typename S::value_type, typename R::value_type>(d, io, ps); }, c));
  } else if constexpr (is_optional_v<S>) {
    Dec::value v = Dec::read(d, o);
    if (std::holds_alternative<Dec::Null>(v)) return R{};
    if (const auto* a = std::get_if<Dec::Array>(&v); a && a->c.num_items == 1)
      return R{at<typename S::value_type, typename R::value_type>(d, a->c.off, ps)};
    fail_option();
  } else if constexpr (is_pair_v<S>) {
    Dec::cursor c = Dec::array(d, o);
    if (c.num_items != 2) fail_pair();
    auto first = at<typename S::first_type, typename R::first_type>(d, c.off, ps);
    Dec::consume(c);
    auto second = at<typename S::second_type, typename R::second_type>(d, c.off, ps);
    return R{std::move(first), std::move(second)};
  } else if constexpr (is_shared_v<S>) {
    return R(shared_handle<R>::make(at<pointee_t<S>, pointee_t<R>>(d, o, ps)));
  } else if constexpr (Has_ops<S>) {
    if (ops_of<S>.of_braxel == nullptr) missing_op(ops_of<S>.name, "braxel reader");
    return ops_of<S>.of_braxel(d, o);
  } else if constexpr (Hand<R>) {
    auto rs = nested<hand_params_t<S>, hand_params_t<R>>(ps);
    return std::apply([&](const auto&... r) -> R { return hand_t<R>::read(d, o, r...); }, rs);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    if constexpr (all_params_v<SA>) return described<R>(d, o, select_params<SA>(ps));
    else return described<R>(d, o, nested<SA, typename targs<R>::type>(ps));
  } else if constexpr (Described<R>) {
    return described<R>(d, o, std::tuple<>{});
  } else {
    static_assert(always_false<S>, "no braxel reader for this field type");
  }
}

// The next item of a record or of a constructor's arguments.
template <class T, int C, std::size_t K, class Ps>
auto next(Decoder& d, braxel::Decode::cursor& c, const Ps& ps) {
  using RF = typename std::tuple_element_t<K, items_t<T, C>>::type;
  constexpr const auto& item = std::get<K>(items_of<T, C>());
  if (c.num_items <= 0) no_more_elements();
  RF v = [&] {
    if constexpr (item.has_via) {
      if (item.via->of_braxel == nullptr) missing_op(item.via->name, "braxel reader");
      return item.via->of_braxel(d, c.off);
    } else {
      return at<item_shape_t<T, C, K>, RF>(d, c.off, ps);
    }
  }();
  braxel::Decode::consume(c);
  return v;
}

// Builds X (an aggregate) from the items at the cursor, in order.
template <class X, class T, int C, class Ps>
X items(Decoder& d, braxel::Decode::cursor& c, const Ps& ps) {
  return [&]<std::size_t... K>(std::index_sequence<K...>) {
    return X{next<T, C, K>(d, c, ps)...};
  }(std::make_index_sequence<n_items<T, C>>{});
}

template <class T, class Ps>
auto described(Decoder& d, Offset o, const Ps& ps) {
  namespace Dec = braxel::Decode;
  common::Depth_guard guard;
  constexpr const auto& desc = desc_of<T>;
  using Dt = std::remove_cvref_t<decltype(desc)>;
  if constexpr (Dt::kind == Shape_kind::Unboxed) {
    using RF = typename std::tuple_element_t<0, items_t<T, -1>>::type;
    constexpr const auto& item = std::get<0>(items_of<T, -1>());
    if constexpr (item.has_via) {
      if (item.via->of_braxel == nullptr) missing_op(item.via->name, "braxel reader");
      return T{item.via->of_braxel(d, o)};
    } else {
      return T{at<item_shape_t<T, -1, 0>, RF>(d, o, ps)};
    }
  } else if constexpr (Dt::kind == Shape_kind::Record) {
    Dec::cursor c = Dec::array(d, o);
    return items<T, T, -1>(d, c, ps);
  } else if constexpr (Dt::kind == Shape_kind::Tuple) {
    Dec::cursor c = Dec::array(d, o);
    if (c.num_items != static_cast<std::int64_t>(Dt::size)) fail_pair();
    return items<T, T, -1>(d, c, ps);
  } else {
    Dec::value v = Dec::read(d, o);
    std::optional<T> out;
    if (const auto* c0 = std::get_if<Dec::Cstor0>(&v)) {
      for_index<Dt::size>([&](auto i) {
        using Ci = std::tuple_element_t<i, decltype(Dt::cstors)>;
        if constexpr (Ci::kind == Cstor_kind::Constant) {
          if (c0->idx == static_cast<std::int64_t>(i.value)) out.emplace(std::in_place_index<i>);
        }
      });
    } else if (const auto* cn = std::get_if<Dec::CstorN>(&v)) {
      for_index<Dt::size>([&](auto i) {
        using Ci = std::tuple_element_t<i, decltype(Dt::cstors)>;
        if constexpr (Ci::kind != Cstor_kind::Constant) {
          if (cn->idx == static_cast<std::int64_t>(i.value) &&
              cn->c.num_items >= static_cast<std::int64_t>(Ci::arity)) {
            Dec::cursor c = cn->c;
            out.emplace(std::in_place_index<i>, items<typename Ci::alt, T, static_cast<int>(i.value)>(d, c, ps));
          }
        }
      });
    }
    if (!out) fail_type(desc.info, v);
    return std::move(*out);
  }
}

}  // namespace read_detail

// Reads a described T; one reader (decoder, offset) -> value per parameter.
template <class T, class... F>
T of_braxel(Decoder& d, Offset o, const F&... read_param) {
  return read_detail::described<T>(d, o, std::forward_as_tuple(read_param...));
}

// The same for a template, the parameters following from the readers' results:
// of_braxel_tmpl<t_poly>(d, o, read_term, read_ty).
template <template <class...> class Tmpl, class... F>
auto of_braxel_tmpl(Decoder& d, Offset o, const F&... read_param) {
  using T = Tmpl<std::remove_cvref_t<std::invoke_result_t<const F&, Decoder&, Offset>>...>;
  return of_braxel<T>(d, o, read_param...);
}

// Reads a value that is not itself described, given its shape type S (its C++
// type with P<i> for the parameters, as pp_shaped); the parameters follow
// from the readers' results: of_braxel_shaped<std::vector<item<P<0>>>>(d, o, read_term).
template <class S, class... F>
auto of_braxel_shaped(Decoder& d, Offset o, const F&... read_param) {
  using R = subst_t<S, std::tuple<std::remove_cvref_t<std::invoke_result_t<const F&, Decoder&, Offset>>...>>;
  return read_detail::at<S, R>(d, o, std::forward_as_tuple(read_param...));
}

}  // namespace orvanekit::derive
