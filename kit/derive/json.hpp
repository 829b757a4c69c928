// The JSON form over type descriptions, written as events.
//
//   derive::write_json(w, v)
//
// writes the form of `v` into `w`, any writer with the event interface of
// `orvanekit::json::Writer` (null, bool_, int_, float_, string, begin_list,
// end_list, begin_assoc, key, end_assoc): the text writers, the value-tree
// builder, or one that only counts.  The rules:
//   - a record is an object of its fields, in declaration order, each under
//     its label; an unboxed record is the form of its field;
//   - a constructor without argument is ["Name"]; with one argument
//     ["Name", form]; with several ["Name", [form, ...]]; with an inline
//     record ["Name", {fields}];
//   - a list is an array, in order; a pair an array of its two forms; an
//     absent option is null, a present one the form of its value;
//   - strings, booleans, integers and floats are those scalars (a float stays
//     a float when whole);
//   - an enumeration that publishes its names (below) is a constructor without
//     argument, ["Name"].
// A type that is not described, or whose form is its own (handles, boxes),
// supplies `json_write(W&, const T&)`, found by argument-dependent lookup and
// declared before the first use of `write_json`.
//
// An enumeration (an `enum class` with the values 0, 1, ...) publishes its
// constructor names, in the order of its values, with an ADL-found
//
//     constexpr auto json_enum(orvanekit::derive::Tag<op>) {
//       return orvanekit::derive::json_enumeration<op>(info("Orvanex_x__Mod", "op"), "Add", "Sub");
//     }
//
// The reader of the form is json_read.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kit/derive/desc.hpp"

namespace orvanekit::derive {

// The JSON names of an enumeration's values, and who the enumeration is.
template <class E, std::size_t N>
struct Json_enum_d {
  Info info;
  std::array<std::string_view, N> names;
};

template <class E, class... S>
constexpr Json_enum_d<E, sizeof...(S)> json_enumeration(Info i, S... names) {
  return Json_enum_d<E, sizeof...(S)>{i, {std::string_view(names)...}};
}

template <class T>
concept Json_enum = requires { json_enum(Tag<T>{}); };

template <Json_enum T>
inline constexpr auto json_enum_of = json_enum(Tag<T>{});

namespace json_detail {

template <class>
inline constexpr bool always_false = false;

template <class W, class T>
concept Has_hook = requires(W& w, const T& v) { json_write(w, v); };

template <class W, class T>
void value(W& w, const T& v);

// An object of the fields `items` of `s`.
template <class W, class S, class Items>
void fields(W& w, const S& s, const Items& items) {
  w.begin_assoc(std::tuple_size_v<Items>);
  std::apply(
      [&](const auto&... f) {
        ((w.key(f.label), value(w, s.*(f.ptr))), ...);
      },
      items);
  w.end_assoc();
}

template <class W, class T>
void described(W& w, const T& v) {
  constexpr const auto& d = desc_of<T>;
  using D = std::remove_cvref_t<decltype(d)>;
  if constexpr (D::kind == Shape_kind::Record) {
    fields(w, v, d.items);
  } else if constexpr (D::kind == Shape_kind::Unboxed) {
    value(w, v.*(std::get<0>(d.items).ptr));
  } else {
    const auto& var = as_variant(v);
    for_index<D::size>([&](auto I) {
      if (var.index() != I) return;
      const auto& c = std::get<I>(d.cstors);
      using C = std::remove_cvref_t<decltype(c)>;
      w.begin_list(C::kind == Cstor_kind::Constant ? 1 : 2);
      w.string(c.name);
      if constexpr (C::kind == Cstor_kind::Inline_record) {
        fields(w, std::get<I>(var), c.items);
      } else if constexpr (C::kind == Cstor_kind::Args && C::arity == 1) {
        value(w, std::get<I>(var).*(std::get<0>(c.items).ptr));
      } else if constexpr (C::kind == Cstor_kind::Args) {
        w.begin_list(C::arity);
        std::apply([&](const auto&... a) { (value(w, std::get<I>(var).*(a.ptr)), ...); }, c.items);
        w.end_list();
      }
      w.end_list();
    });
  }
}

template <class W, class T>
void value(W& w, const T& v) {
  if constexpr (Has_hook<W, T>) {
    json_write(w, v);
  } else if constexpr (Json_enum<T>) {
    w.begin_list(1);
    w.string(json_enum_of<T>.names[static_cast<std::size_t>(v)]);
    w.end_list();
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.string(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.bool_(v);
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, int>) {
    w.int_(v);
  } else if constexpr (std::is_same_v<T, double>) {
    w.float_(v);
  } else if constexpr (is_seq_v<T>) {
    w.begin_list(v.size());
    for (const auto& x : v) value(w, x);
    w.end_list();
  } else if constexpr (is_pair_v<T>) {
    w.begin_list(2);
    value(w, v.first);
    value(w, v.second);
    w.end_list();
  } else if constexpr (is_optional_v<T>) {
    if (v)
      value(w, *v);
    else
      w.null();
  } else if constexpr (Described<T>) {
    described(w, v);
  } else {
    static_assert(always_false<T>, "a type without a JSON form: describe it or give it a json_write");
  }
}

}  // namespace json_detail

template <class W, class T>
void write_json(W& w, const T& v) {
  json_detail::value(w, v);
}

}  // namespace orvanekit::derive
