// The JSON form over type descriptions, read back: the inverse of json.hpp.
//
//   std::optional<T> v;
//   derive::Json_refusal r = derive::read_json(j, v);
//
// gives nullptr with `v` holding the value that the JSON value `j` stands
// for, or the text of the refusal (a static text: nothing is allocated on the
// failure path) with `v` untouched.  The rules are those of a derived
// `of_yojson`: the readers accept exactly the form that write_json writes,
// with three tolerances (the members of an object in any order, a key given
// more than once, a float given as an integer), and refuse everything else.
//
// Texts.  A type's text is "<Module>.<name>" (the module as in `Info::module`),
// given when the value has the wrong shape; a field's text is
// "<Module>.<name>.<label>", given when a member is missing or a scalar, list
// or pair in it has the wrong kind.  The fields of a constructor's inline
// record take the name of the variant type, never the constructor's.  A value
// of a described, enumerated or hooked type that fails inside a field gives
// that type's own refusal, unchanged.
//
// Records (and inline records): the value must be an object, else the type's
// text.  Each field starts as failed with its own text, so every field is
// required (an absent option is written null, never left out).  The members
// are taken in document order: a key that is no field's label ends the reading
// at once with the type's text; a field's key is read by the field's rule and
// its outcome, value or refusal, replaces the field's outcome, so the last
// occurrence of a key decides.  Then the outcomes are examined from the last
// declared field to the first, and the first refusal found is the result.
//
// Variants: an array whose first element is a string naming a constructor
// (byte for byte); a constructor without argument needs exactly one element,
// any other exactly two, the second being the payload: one argument's form,
// several arguments' forms as an array of exactly that many, read last to
// first (the first refusal in that order is the result), or an inline
// record's object.  Anything else gives the type's text.  Scalars, lists and
// pairs that are arguments of a constructor (or the field of an unboxed
// record) refuse with the type's text.
//
// Enumerations (json_enum, see json.hpp): ["Name"] exactly, else the type's text.
//
// Scalars: a string takes a string; an integer an integer only (not a float,
// not a big integer, not a boolean; an `int` also only within its range); a
// boolean a boolean; a float a float, an integer converted to the nearest
// float, or a big integer converted from its decimal text.  A list takes an
// array, elements read first to last, the first refusal ending the reading; a
// pair an array of exactly two, read second then first; an option null
// (absent) or the form of its value.
//
// A type whose form is its own (handles, boxes) supplies
//
//     Json_refusal json_read(const orvanekit::json::t& j, std::optional<T>& out);
//
// found by argument-dependent lookup and declared before the first use of
// `read_json`.
//
// Depth.  As write_json, the walk opens no depth guard of its own (so a
// reader's depth is that of its hooks: one level per node of the syntax
// tree's handles).  A type through which values from outside can nest without
// bound is to be read through a hook that opens a `common::Depth_guard`.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/derive/desc.hpp"
#include "kit/derive/json.hpp"
#include "kit/json/json.hpp"

namespace orvanekit::derive {

// nullptr: read; otherwise the refusal's text.
using Json_refusal = const char*;

template <class T>
concept Has_json_read = requires(const ::orvanekit::json::t& j, std::optional<T>& out) {
  { json_read(j, out) } -> std::same_as<Json_refusal>;
};

namespace json_read_detail {

using Json = ::orvanekit::json::t;

template <class>
inline constexpr bool always_false = false;

// ---- Texts, made at compile time ----

template <std::size_t N>
struct Text {
  char s[N + 1];
};

constexpr std::size_t text_size(std::string_view module, std::string_view name, std::string_view label) {
  return module.size() + 1 + name.size() + (label.empty() ? 0 : 1 + label.size());
}

// "<module>.<name>", or "<module>.<name>.<label>" when there is a label.
template <std::size_t N>
constexpr Text<N> make_text(std::string_view module, std::string_view name, std::string_view label) {
  Text<N> t{};
  std::size_t i = 0;
  for (char c : module) t.s[i++] = c;
  t.s[i++] = '.';
  for (char c : name) t.s[i++] = c;
  if (!label.empty()) {
    t.s[i++] = '.';
    for (char c : label) t.s[i++] = c;
  }
  t.s[i] = '\0';
  return t;
}

template <class T>
constexpr const Info& info_of() {
  if constexpr (Json_enum<T>) return json_enum_of<T>.info;
  else return desc_of<T>.info;
}

template <class T>
constexpr Text<text_size(info_of<T>().module(), info_of<T>().name, {})> make_type_text() {
  constexpr const Info& i = info_of<T>();
  return make_text<text_size(i.module(), i.name, {})>(i.module(), i.name, {});
}

// The type's text.
template <class T>
inline constexpr auto type_text = make_type_text<T>();

template <class T, int C, std::size_t K>
constexpr std::string_view label_of() {
  return std::get<K>(items_of<T, C>()).label;
}

template <class T, int C, std::size_t K>
constexpr Text<text_size(desc_of<T>.info.module(), desc_of<T>.info.name, label_of<T, C, K>())> make_field_text() {
  constexpr const Info& i = desc_of<T>.info;
  return make_text<text_size(i.module(), i.name, label_of<T, C, K>())>(i.module(), i.name, label_of<T, C, K>());
}

// The text of the K-th field of the record T (C = -1) or of the inline record
// of T's C-th constructor.
template <class T, int C, std::size_t K>
inline constexpr auto field_text = make_field_text<T, C, K>();

// ---- Values ----

// The C++ type of the K-th item of a record or constructor.
template <class T, int C, std::size_t K>
using item_t = typename std::tuple_element_t<K, items_t<T, C>>::type;

// One outcome slot per item.
template <class T, int C, class Seq = std::make_index_sequence<n_items<T, C>>>
struct slots;
template <class T, int C, std::size_t... K>
struct slots<T, C, std::index_sequence<K...>> {
  using type = std::tuple<std::optional<item_t<T, C, K>>...>;
};
template <class T, int C>
using slots_t = typename slots<T, C>::type;

// X, an aggregate of the items in order, from filled slots.
template <class X, class Slots>
X build(Slots& s) {
  return std::apply([](auto&... v) { return X{std::move(*v)...}; }, s);
}

template <class T>
Json_refusal value(const Json& j, std::optional<T>& out, Json_refusal text);

// Items read from the elements of an array of exactly their number, last to
// first; `text` for an array of another size or any other value.
template <class X, class Slots>
Json_refusal tuple(const Json& j, std::optional<X>& out, Json_refusal text) {
  constexpr std::size_t n = std::tuple_size_v<Slots>;
  if (!j.is_list() || j.get_list().size() != n) return text;
  const auto& a = j.get_list();
  Slots s;
  Json_refusal r = nullptr;
  for_index_rev<n>([&](auto k) {
    if (r == nullptr) r = value(a[k], std::get<k>(s), text);
  });
  if (r != nullptr) return r;
  out.emplace(build<X>(s));
  return nullptr;
}

// The record rule: the fields of the record T (C = -1) or of the inline
// record of its C-th constructor, into an S.
template <class T, int C, class S>
Json_refusal fields(const Json& j, std::optional<S>& out, Json_refusal type_text) {
  if (!j.is_assoc()) return type_text;
  constexpr std::size_t n = n_items<T, C>;
  slots_t<T, C> s;
  std::array<Json_refusal, n> status = [&]<std::size_t... K>(std::index_sequence<K...>) {
    return std::array<Json_refusal, n>{field_text<T, C, K>.s...};
  }(std::make_index_sequence<n>{});
  for (const auto& m : j.get_assoc()) {
    bool known = false;
    for_index<n>([&](auto k) {
      if (known || m.key != label_of<T, C, k>()) return;
      known = true;
      status[k] = value(m.value, std::get<k>(s), field_text<T, C, k>.s);
    });
    if (!known) return type_text;
  }
  for (std::size_t i = n; i-- > 0;)
    if (status[i] != nullptr) return status[i];
  out.emplace(build<S>(s));
  return nullptr;
}

// The payload of the I-th constructor of the variant T; `a` is the whole array.
template <class T, std::size_t I>
Json_refusal cstor(const std::vector<Json>& a, std::optional<T>& out) {
  using Ci = std::remove_cvref_t<decltype(std::get<I>(desc_of<T>.cstors))>;
  using Alt = typename Ci::alt;
  constexpr int C = static_cast<int>(I);
  constexpr Json_refusal text = type_text<T>.s;
  if constexpr (Ci::kind == Cstor_kind::Constant) {
    if (a.size() != 1) return text;
    out.emplace(std::in_place_index<I>);
    return nullptr;
  } else {
    if (a.size() != 2) return text;
    std::optional<Alt> alt;
    Json_refusal r;
    if constexpr (Ci::kind == Cstor_kind::Inline_record) {
      r = fields<T, C>(a[1], alt, text);
    } else if constexpr (Ci::arity == 1) {
      std::optional<item_t<T, C, 0>> v;
      r = value(a[1], v, text);
      if (r == nullptr) alt.emplace(Alt{std::move(*v)});
    } else {
      r = tuple<Alt, slots_t<T, C>>(a[1], alt, text);
    }
    if (r != nullptr) return r;
    out.emplace(std::in_place_index<I>, std::move(*alt));
    return nullptr;
  }
}

template <class T>
Json_refusal described(const Json& j, std::optional<T>& out) {
  using D = std::remove_cvref_t<decltype(desc_of<T>)>;
  constexpr Json_refusal text = type_text<T>.s;
  if constexpr (D::kind == Shape_kind::Record) {
    return fields<T, -1>(j, out, text);
  } else if constexpr (D::kind == Shape_kind::Unboxed) {
    std::optional<item_t<T, -1, 0>> v;
    if (Json_refusal r = value(j, v, text)) return r;
    out.emplace(T{std::move(*v)});
    return nullptr;
  } else {
    if (!j.is_list()) return text;
    const auto& a = j.get_list();
    if (a.empty() || !a[0].is_string()) return text;
    const std::string& name = a[0].get_string();
    Json_refusal r = text;
    bool found = false;
    for_index<D::size>([&](auto i) {
      if (found || name != std::get<i>(desc_of<T>.cstors).name) return;
      found = true;
      r = cstor<T, i>(a, out);
    });
    return r;
  }
}

template <class T>
Json_refusal enumeration(const Json& j, std::optional<T>& out) {
  constexpr Json_refusal text = type_text<T>.s;
  if (!j.is_list()) return text;
  const auto& a = j.get_list();
  if (a.size() != 1 || !a[0].is_string()) return text;
  const auto& names = json_enum_of<T>.names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (a[0].get_string() == names[i]) {
      out = static_cast<T>(i);
      return nullptr;
    }
  }
  return text;
}

// Reads a T; `text` is the refusal of a scalar, list or pair of the wrong kind.
template <class T>
Json_refusal value(const Json& j, std::optional<T>& out, Json_refusal text) {
  if constexpr (Has_json_read<T>) {
    return json_read(j, out);
  } else if constexpr (Json_enum<T>) {
    return enumeration(j, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return text;
    out = j.get_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_bool()) return text;
    out = j.get_bool();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (!j.is_int()) return text;
    out = j.get_int();
  } else if constexpr (std::is_same_v<T, int>) {
    if (!j.is_int() || j.get_int() < std::numeric_limits<int>::min() || j.get_int() > std::numeric_limits<int>::max())
      return text;
    out = static_cast<int>(j.get_int());
  } else if constexpr (std::is_same_v<T, double>) {
    if (j.is_float()) out = j.get_float();
    else if (j.is_int()) out = static_cast<double>(j.get_int());
    else if (j.is_intlit()) out = std::strtod(j.get_intlit().c_str(), nullptr);
    else return text;
  } else if constexpr (is_seq_v<T>) {
    if (!j.is_list()) return text;
    const auto& a = j.get_list();
    T v;
    v.reserve(a.size());
    for (const auto& x : a) {
      std::optional<typename T::value_type> e;
      if (Json_refusal r = value(x, e, text)) return r;
      v.push_back(std::move(*e));
    }
    out = std::move(v);
  } else if constexpr (is_pair_v<T>) {
    return tuple<T, std::tuple<std::optional<typename T::first_type>, std::optional<typename T::second_type>>>(
        j, out, text);
  } else if constexpr (is_optional_v<T>) {
    if (j.is_null()) {
      out.emplace(std::nullopt);
      return nullptr;
    }
    std::optional<typename T::value_type> v;
    if (Json_refusal r = value(j, v, text)) return r;
    out.emplace(std::move(*v));
  } else if constexpr (Described<T>) {
    return described(j, out);
  } else {
    static_assert(always_false<T>, "a type without a JSON form: describe it or give it a json_read");
  }
  return nullptr;
}

}  // namespace json_read_detail

// Reads a described, enumerated or hooked T.
template <class T>
  requires(Described<T> || Json_enum<T> || Has_json_read<T>)
Json_refusal read_json(const ::orvanekit::json::t& j, std::optional<T>& out) {
  return json_read_detail::value(j, out, "");
}

// Reads any T with a JSON form; `text` is the refusal of a top-level scalar,
// list or pair of the wrong kind.
template <class T>
Json_refusal read_json(const ::orvanekit::json::t& j, std::optional<T>& out, Json_refusal text) {
  return json_read_detail::value(j, out, text);
}

}  // namespace orvanekit::derive
