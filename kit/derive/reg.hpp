// Registered declarations of described types.
//
// `decl_of<T>()` turns a description into the declaration the type registry
// stores: unit path, type name, parameters ("_tyreg_poly_" + name), and the
// record fields or constructors with their type expressions.  A field's type
// expression follows from its C++ type: a parameter is `Var`, the base types
// are "int", "bool", "float", "string", vectors and optionals are "list" and
// "option" applied to their item, pairs are tuples, and any other type is its
// own name, bare when it belongs to the same unit and "Module.name" otherwise
// (`field(..).as("Orvanex_api.Uid.t")` writes it as the source does; the name
// applies to the innermost type, inside lists, options and pairs;
// `.as_instance("M.t")` writes an instance of a type with parameters as the
// bare name of its alias; `.registered_as(fn)` gives the whole expression).
// A tuple alias is registered as an alias of the tuple of its members.  The
// unit value (std::monostate) is "unit"; a hand-written template (hand.hpp) is
// its registered name applied to its parameters.
//
// `declare(group)` registers one group with the process-wide type registry
// (location text "_none_") and keeps a copy for `dump_declared()`, the golden
// listing of everything registered by this process so far.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"

namespace orvanekit::derive {

// A registry type expression.
struct Texpr {
  enum class Kind { Var, Cstor, Tuple } kind = Kind::Cstor;
  std::string name;          // Var, Cstor
  std::vector<Texpr> args;   // Cstor arguments, Tuple items
};

Texpr tvar(std::string name);
Texpr tcstor(std::string name, std::vector<Texpr> args = {});
Texpr ttuple(std::vector<Texpr> items);

struct Cstor_decl {
  std::string name;
  std::vector<Texpr> args;
  std::optional<std::vector<std::string>> labels;  // inline records
};

struct Decl {
  std::string unit;
  std::string name;
  std::vector<std::string> params;  // "_tyreg_poly_<name>"
  // Alias, Algebraic, Record
  std::variant<Texpr, std::vector<Cstor_decl>, std::vector<std::pair<std::string, Texpr>>> def;
  bool unboxed = false;
};

std::string show_texpr(const Texpr& e);
// One line per declaration, e.g.
// Orvanex_api__Cname.t_ = { name : string; chash : Chash.t; is_key : bool }
std::string dump(const Decl& d);

// Registers one group of declarations (in order) with the type registry.
void declare(std::vector<Decl> group);
// Every group declared so far, oldest first, one dumped declaration a line.
std::string dump_declared();

// A declaration written by hand: an alias.
Decl alias_decl(std::string unit, std::string name, std::vector<std::string> params, Texpr target);

namespace reg_detail {

template <class>
inline constexpr bool always_false = false;

template <class S>
Texpr texpr_of(const Info& owner, std::string_view written, bool alias = false, bool instance = false);

inline std::string written_name(const Info& owner, std::string_view unit, std::string_view name) {
  if (unit == owner.unit) return std::string(name);
  auto p = unit.rfind("__");
  std::string_view mod = p == std::string_view::npos ? unit : unit.substr(p + 2);
  std::string out(mod);
  out += '.';
  out += name;
  return out;
}

template <class Tuple, std::size_t... I>
std::vector<Texpr> texprs_of(const Info& owner, std::index_sequence<I...>) {
  return {texpr_of<std::tuple_element_t<I, Tuple>>(owner, {})...};
}

// The type arguments of a described type with parameters (none otherwise).
template <class S>
std::vector<Texpr> type_args_of(const Info& owner) {
  if constexpr (Poly<S>) {
    using A = typename targs<S>::type;
    return texprs_of<A>(owner, std::make_index_sequence<std::tuple_size_v<A>>{});
  } else {
    return {};
  }
}

template <class S>
Texpr texpr_of(const Info& owner, std::string_view written, bool alias, bool instance) {
  auto named = [&](std::string_view unit, std::string_view name, std::vector<Texpr> args) {
    return tcstor(written.empty() || alias ? written_name(owner, unit, name) : std::string(written), std::move(args));
  };
  if constexpr (is_param_v<S>) {
    return tvar("_tyreg_poly_" + std::string(owner.param_names[param_index_v<S>]));
  } else if constexpr (std::is_same_v<S, std::int64_t> || std::is_same_v<S, int>) {
    return tcstor(written.empty() ? "int" : std::string(written));
  } else if constexpr (std::is_same_v<S, bool>) {
    return tcstor(written.empty() ? "bool" : std::string(written));
  } else if constexpr (std::is_same_v<S, double>) {
    return tcstor(written.empty() ? "float" : std::string(written));
  } else if constexpr (std::is_same_v<S, std::string>) {
    return tcstor(written.empty() ? "string" : std::string(written));
  } else if constexpr (std::is_same_v<S, std::monostate>) {
    return tcstor(written.empty() ? "unit" : std::string(written));
  } else if constexpr (is_seq_v<S>) {
    if constexpr (!is_seq_v<typename S::value_type> && Described<typename S::value_type>) {
      if (alias) return tcstor(std::string(written), type_args_of<typename S::value_type>(owner));
    }
    return tcstor(is_array_v<S> ? "array" : "list",
                  {texpr_of<typename S::value_type>(owner, written, alias, instance)});
  } else if constexpr (is_optional_v<S>) {
    return tcstor("option", {texpr_of<typename S::value_type>(owner, written, alias, instance)});
  } else if constexpr (is_pair_v<S>) {
    return ttuple({texpr_of<typename S::first_type>(owner, written, alias, instance),
                   texpr_of<typename S::second_type>(owner, written, alias, instance)});
  } else if constexpr (is_shared_v<S>) {
    return texpr_of<pointee_t<S>>(owner, written, alias, instance);
  } else if constexpr (Has_ops<S>) {
    return named(ops_of<S>.unit, ops_of<S>.name, {});
  } else if constexpr (Hand<S>) {
    if (instance) return tcstor(std::string(written));
    using A = hand_params_t<S>;
    return named(hand_t<S>::unit, hand_t<S>::name,
                 texprs_of<A>(owner, std::make_index_sequence<std::tuple_size_v<A>>{}));
  } else if constexpr (Poly<S>) {
    if (instance) return tcstor(std::string(written));
    using A = typename targs<S>::type;
    return named(desc_of<S>.info.unit, desc_of<S>.info.name,
                 texprs_of<A>(owner, std::make_index_sequence<std::tuple_size_v<A>>{}));
  } else if constexpr (Described<S>) {
    return named(desc_of<S>.info.unit, desc_of<S>.info.name, {});
  } else {
    static_assert(always_false<S>, "no type expression for this field type");
  }
}

template <class T, int C>
std::vector<Texpr> item_texprs(const Info& owner) {
  std::vector<Texpr> out;
  for_index<n_items<T, C>>([&](auto k) {
    constexpr const auto& item = std::get<k>(items_of<shape_t<T>, C>());
    if (item.registered != nullptr) {
      out.push_back(item.registered(owner));
    } else if constexpr (item.has_via) {
      out.push_back(tcstor(written_name(owner, item.via->unit, item.via->name)));
    } else {
      out.push_back(texpr_of<item_shape_t<T, C, k>>(owner, item.written, item.written_kind == Written_kind::Alias,
                                                    item.written_kind == Written_kind::Instance));
    }
  });
  return out;
}

template <class T, int C>
std::vector<std::string> item_labels() {
  std::vector<std::string> out;
  for_index<n_items<T, C>>([&](auto k) { out.emplace_back(std::get<k>(items_of<T, C>()).label); });
  return out;
}

}  // namespace reg_detail

// The type expression of the shape type S (P<i> standing for the owner's
// parameters) inside a declaration of `owner`: for `registered_as` functions.
template <class S>
Texpr type_texpr(const Info& owner) {
  return reg_detail::texpr_of<S>(owner, {});
}

// The registered declaration of a described type.
template <class T>
Decl decl_of() {
  using D = std::remove_cvref_t<decltype(desc_of<T>)>;
  const Info& info = desc_of<T>.info;
  Decl d;
  d.unit = std::string(info.unit);
  d.name = std::string(info.name);
  for (std::size_t i = 0; i < info.n_params; ++i) d.params.push_back("_tyreg_poly_" + std::string(info.param_names[i]));
  if constexpr (D::kind == Shape_kind::Variant) {
    std::vector<Cstor_decl> cs;
    for_index<D::size>([&](auto i) {
      constexpr int c = static_cast<int>(i.value);
      using Ci = std::tuple_element_t<i, decltype(D::cstors)>;
      Cstor_decl cd;
      cd.name = std::string(std::get<i>(desc_of<T>.cstors).name);
      cd.args = reg_detail::item_texprs<T, c>(info);
      if constexpr (Ci::kind == Cstor_kind::Inline_record) cd.labels = reg_detail::item_labels<T, c>();
      cs.push_back(std::move(cd));
    });
    d.def = std::move(cs);
  } else if constexpr (D::kind == Shape_kind::Tuple) {
    d.def = ttuple(reg_detail::item_texprs<T, -1>(info));
  } else {
    auto types = reg_detail::item_texprs<T, -1>(info);
    auto labels = reg_detail::item_labels<T, -1>();
    std::vector<std::pair<std::string, Texpr>> fs;
    for (std::size_t k = 0; k < types.size(); ++k) fs.emplace_back(std::move(labels[k]), std::move(types[k]));
    d.def = std::move(fs);
    d.unboxed = D::kind == Shape_kind::Unboxed;
  }
  return d;
}

// Registers the described types as one group.
template <class... T>
void declare_types() {
  declare({decl_of<T>()...});
}

}  // namespace orvanekit::derive
