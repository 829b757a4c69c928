// Type descriptions: the data from which every companion of a type follows.
//
// A data type of the vocabulary is described once, next to its definition, by
// an ADL-found constexpr function
//
//     constexpr auto describe(orvanekit::derive::Tag<my_type>) {
//       using namespace orvanekit::derive;
//       return record(info("Orvanex_api__Mod", "my_type").loc("src/core/mod", 3, 0, 80),
//                     field("name", &my_type::name), field("count", &my_type::count));
//     }
//
// and the generic walkers (print.hpp, eq.hpp, map.hpp, write.hpp, read.hpp, reg.hpp)
// produce its printer, equality, order, map, iteration, braxel codecs and
// registered declaration from it.  Shapes:
//
//   record(info, field...)           a struct, fields in declaration order; the
//                                    struct is an aggregate of exactly those fields
//   unboxed(info, field)             a one-field record written as its field
//   tuple_alias(info, arg...)        a struct that is a name for a tuple of its
//                                    members: printed, written, read, compared and
//                                    registered (an alias of the tuple type) exactly
//                                    as a std::pair of them when it has two
//   variant(info, cstor...)          a std::variant (or a class derived from one)
//                                    of one struct per constructor, in order:
//     constant<Alt>("Name")            no argument
//     args<Alt>("Name", &Alt::a, ...)  positional arguments (a std::pair member is
//                                      one argument written as a tuple)
//     inline_record<Alt>("Name", field("x", &Alt::x), ...)
//
// Real exceptions plug in without touching the walkers:
//   args<Alt>(..).printed_by(p)       the constructor prints as p(f, alt, printers)
//   field/arg(..).printed_by(p)       the item prints as p(f, value, printers)
//   field/arg(..).with_ops(ops)       the item is printed, compared, written, read
//                                     and registered through an Ops<M> (ops.hpp),
//                                     for a plain C++ type with a meaning of its own
//   field/arg(..).as_alias("t")       registered as the alias "t" of a list of a
//                                     described type, applied to its arguments
//   field/arg(..).as_instance("M.t")  registered as "M.t", the name of an instance
//                                     of a type with parameters, without arguments
//   field/arg(..).registered_as(fn)   registered as the type expression fn(owner)
//                                     builds (reg.hpp), where the C++ type cannot
//                                     say it (a typed pointer that erases its type)
// (the printers are checked by the concepts Cstor_printer and Item_printer).
//
// A type with parameters is a class template `Tmpl<A, B>` over type parameters
// only; its describe() is a template over them.  The walkers instantiate the
// description a second time with the placeholders `P<0>`, `P<1>` ... so that
// they know exactly which fields hold a parameter (`std::vector<P<1>>`), and
// run the real value and that shape side by side.
//
// Types that are not described but used in fields (hand-written companions,
// or described types whose companions go through codec cells) publish their
// operations through an ADL-found `derive_ops(Tag<T>)` returning `Ops<T>`
// (see ops.hpp); the companion macros of companions.hpp define it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <optional>
#include <variant>
#include <vector>

#include "kit/common/opt_box.hpp"

namespace orvanekit::derive {

template <class T>
struct Tag {
  using type = T;
};

// The placeholder of the I-th type parameter in shape instantiations.
template <int I>
struct P {
  friend bool operator==(P, P) = default;
};

template <class T>
inline constexpr bool is_param_v = false;
template <int I>
inline constexpr bool is_param_v<P<I>> = true;
template <class T>
inline constexpr int param_index_v = -1;
template <int I>
inline constexpr int param_index_v<P<I>> = I;

// Standard containers the walkers know.
template <class T>
inline constexpr bool is_vector_v = false;
template <class T, class A>
inline constexpr bool is_vector_v<std::vector<T, A>> = true;
// A sequence written and read as a list but printed "[|...|]" and registered
// as "array".
template <class T>
struct Array : std::vector<T> {
  using std::vector<T>::vector;
  Array() = default;
  explicit Array(std::vector<T> v) : std::vector<T>(std::move(v)) {}
};
template <class T>
inline constexpr bool is_array_v = false;
template <class T>
inline constexpr bool is_array_v<Array<T>> = true;
// Lists and arrays.
template <class T>
inline constexpr bool is_seq_v = is_vector_v<T> || is_array_v<T>;

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;
template <class T>
inline constexpr bool is_optional_v<common::Opt_box<T>> = true;
template <class T>
inline constexpr bool is_pair_v = false;
template <class A, class B>
inline constexpr bool is_pair_v<std::pair<A, B>> = true;
template <class T>
inline constexpr bool is_scalar_v = std::is_same_v<T, std::int64_t> || std::is_same_v<T, int> ||
                                    std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                                    std::is_same_v<T, std::string>;

// A source location: a path without extension, a line and a character range.
struct Loc {
  std::string_view path;
  int line = 0;
  int first = 0;
  int last = 0;
};

// File "<path>", line <line>, characters <first>-<last>
std::string location_text(const Loc& loc);

inline constexpr std::size_t max_params = 4;

// Who a type is: its unit path, its name, its reader's location text, its
// parameters and whether its names print qualified.
struct Info {
  std::string_view unit;  // "Orvanex_api_common__Var"
  std::string_view name;  // "t_poly"
  Loc where{};
  std::array<std::string_view, max_params> param_names{};
  std::size_t n_params = 0;
  bool qualified = false;

  constexpr Info loc(std::string_view path, int line, int first, int last) const {
    Info i = *this;
    i.where = Loc{path, line, first, last};
    return i;
  }
  template <class... S>
  constexpr Info params(S... names) const {
    static_assert(sizeof...(S) <= max_params);
    Info i = *this;
    i.n_params = 0;
    ((i.param_names[i.n_params++] = std::string_view(names)), ...);
    return i;
  }
  // Constructor names and the first record label print with the module's
  // name in front ("Region.Null").
  constexpr Info qualified_names() const {
    Info i = *this;
    i.qualified = true;
    return i;
  }
  // The module name: the unit path after its last "__".
  constexpr std::string_view module() const {
    auto p = unit.rfind("__");
    return p == std::string_view::npos ? unit : unit.substr(p + 2);
  }
};

constexpr Info info(std::string_view unit, std::string_view name) { return Info{unit, name}; }

// How a field's type is written in the registered declaration, when the
// default (see reg.hpp) is not how the source writes it: the constructor
// name as written ("Orvanex_api.Uid.t").  Type arguments still follow from
// the field's C++ type.
struct Written {
  std::string_view name;
};

// The default of an item or a constructor: printed by the generic layouts.
struct Generic_pp {};

// A registry type expression (reg.hpp), and a function building the type
// expression of an item from the description of the type that holds it.
struct Texpr;
using Texpr_fn = Texpr (*)(const Info& owner);

// The operations of a type (ops.hpp).
template <class T>
struct Ops;

// How an item's type is written in the registered declaration.
enum class Written_kind {
  Default,  // from the C++ type
  Inner,    // `written` names the innermost type ("Orvanex_api.Uid.t")
  Alias,    // `written` names an alias of the innermost sequence of a described
            // type, applied to that type's arguments ("Rtext.t" for a list of items)
  Instance, // `written` names the innermost type whole: an instance of a type
            // with parameters, written without arguments ("Orvanex_api_mir.Sequent.t")
};

// The item-level override of the printer: a stateless callable
//     printer(formatter, value, parameter_printers)
// that prints the item's value in a layout of its own (a quoted text block).
// Checked where it is used (Item_printer in print.hpp).
//
// An item is a record's field (a label and a member) or a constructor's
// positional argument (a member); both take the same modifiers, stated once
// here.  `Field` and `Arg` are this template at each kind.
enum class Item_kind { Field, Arg };

template <Item_kind K, class S, class M, class Pp = Generic_pp>
struct Item {
  using owner = S;
  using type = M;
  using printer = Pp;
  std::string_view label{};  // a field's; empty for an argument
  M S::*ptr = nullptr;
  std::string_view written{};  // empty: the default
  bool is_opaque = false;
  Written_kind written_kind = Written_kind::Default;
  Pp pp{};
  const Ops<M>* via = nullptr;
  // Whether `via` is set: tested in `if constexpr` (comparing the address of
  // a global with null is not a constant expression under the sanitizers).
  bool has_via = false;
  Texpr_fn registered = nullptr;  // null: from the C++ type and `written`

  // Printed as "<opaque>".
  constexpr Item opaque() const {
    Item x = *this;
    x.is_opaque = true;
    return x;
  }
  constexpr Item as(std::string_view written_name) const { return written_as(Written_kind::Inner, written_name); }
  constexpr Item as_alias(std::string_view alias_name) const { return written_as(Written_kind::Alias, alias_name); }
  constexpr Item as_instance(std::string_view instance_name) const {
    return written_as(Written_kind::Instance, instance_name);
  }
  template <class F>
  constexpr Item<K, S, M, F> printed_by(F printer) const {
    return Item<K, S, M, F>{label, ptr, written, is_opaque, written_kind, printer, via, has_via, registered};
  }
  // Printed, compared, written and read by the given operations instead of
  // those of the item's C++ type, and registered under their type's name (a
  // timestamp that is a plain double); see with_ops in ops.hpp.
  constexpr Item with_ops(const Ops<M>& ops) const {
    Item x = *this;
    x.via = &ops;
    x.has_via = true;
    return x;
  }
  // Registered as the type expression `type_of(owner)` (only the registry
  // reads it; the walkers follow the C++ type).
  constexpr Item registered_as(Texpr_fn type_of) const {
    Item x = *this;
    x.registered = type_of;
    return x;
  }

 private:
  constexpr Item written_as(Written_kind kind, std::string_view name) const {
    Item x = *this;
    x.written = name;
    x.written_kind = kind;
    return x;
  }
};

template <class S, class M, class Pp = Generic_pp>
using Field = Item<Item_kind::Field, S, M, Pp>;

template <class S, class M>
constexpr Field<S, M> field(std::string_view label, M S::*ptr) {
  return Field<S, M>{label, ptr};
}

// A positional argument of a constructor.
template <class S, class M, class Pp = Generic_pp>
using Arg = Item<Item_kind::Arg, S, M, Pp>;

template <class S, class M>
constexpr Arg<S, M> arg(M S::*ptr) {
  return Arg<S, M>{{}, ptr};
}

enum class Shape_kind { Record, Unboxed, Variant, Tuple };
enum class Cstor_kind { Constant, Args, Inline_record };

// A constructor printed by a layout of its own: a stateless callable
//     printer(formatter, alternative, parameter_printers)
// (a title printed as its quoted lines alone).  Everything else about the
// constructor (reading, writing, mapping, registration) stays generic.
template <class C, class F>
struct Printed_c : C {
  using printer = F;
  F pp{};
};

template <class Self>
struct Cstor_base {
  template <class F>
  constexpr Printed_c<Self, F> printed_by(F printer) const {
    return Printed_c<Self, F>{{static_cast<const Self&>(*this)}, printer};
  }
};

template <class Alt>
struct Constant_c : Cstor_base<Constant_c<Alt>> {
  using alt = Alt;
  static constexpr Cstor_kind kind = Cstor_kind::Constant;
  static constexpr std::size_t arity = 0;
  std::string_view name;
  std::tuple<> items{};
};

template <class Alt, class... A>
struct Args_c : Cstor_base<Args_c<Alt, A...>> {
  using alt = Alt;
  static constexpr Cstor_kind kind = Cstor_kind::Args;
  static constexpr std::size_t arity = sizeof...(A);
  std::string_view name;
  std::tuple<A...> items;
};

template <class Alt, class... F>
struct Inline_c : Cstor_base<Inline_c<Alt, F...>> {
  using alt = Alt;
  static constexpr Cstor_kind kind = Cstor_kind::Inline_record;
  static constexpr std::size_t arity = sizeof...(F);
  std::string_view name;
  std::tuple<F...> items;
};

// Whether a constructor or an item has a printer of its own.
template <class X>
inline constexpr bool has_own_printer_v = !std::is_same_v<typename X::printer, Generic_pp>;
template <class C>
struct cstor_printer {
  using type = Generic_pp;
};
template <class C>
  requires requires { typename C::printer; }
struct cstor_printer<C> {
  using type = typename C::printer;
};
template <class C>
inline constexpr bool cstor_own_printer_v = !std::is_same_v<typename cstor_printer<C>::type, Generic_pp>;

template <class Alt>
constexpr Constant_c<Alt> constant(std::string_view name) {
  return Constant_c<Alt>{{}, name};
}

namespace detail {
template <class Alt, class X>
constexpr auto as_arg(X x) {
  if constexpr (std::is_member_object_pointer_v<X>) {
    return arg(x);
  } else {
    return x;
  }
}
}  // namespace detail

// Arguments given as member pointers (`&Alt::x`) or as `arg(&Alt::x).as(..)`.
template <class Alt, class... X>
constexpr auto args(std::string_view name, X... xs) {
  return Args_c<Alt, decltype(detail::as_arg<Alt>(xs))...>{{}, name, {detail::as_arg<Alt>(xs)...}};
}

template <class Alt, class... F>
constexpr Inline_c<Alt, F...> inline_record(std::string_view name, F... fields) {
  return Inline_c<Alt, F...>{{}, name, {fields...}};
}

template <class... F>
struct Record_d {
  static constexpr Shape_kind kind = Shape_kind::Record;
  static constexpr std::size_t size = sizeof...(F);
  Info info;
  std::tuple<F...> items;
};

template <class F>
struct Unboxed_d {
  static constexpr Shape_kind kind = Shape_kind::Unboxed;
  static constexpr std::size_t size = 1;
  Info info;
  std::tuple<F> items;
};

template <class... A>
struct Tuple_d {
  static constexpr Shape_kind kind = Shape_kind::Tuple;
  static constexpr std::size_t size = sizeof...(A);
  Info info;
  std::tuple<A...> items;
};

template <class... C>
struct Variant_d {
  static constexpr Shape_kind kind = Shape_kind::Variant;
  static constexpr std::size_t size = sizeof...(C);
  using base = std::variant<typename C::alt...>;
  Info info;
  std::tuple<C...> cstors;
};

template <class... F>
constexpr Record_d<F...> record(Info i, F... fields) {
  return Record_d<F...>{i, {fields...}};
}

template <class F>
constexpr Unboxed_d<F> unboxed(Info i, F field) {
  return Unboxed_d<F>{i, {field}};
}

// The members given as member pointers (`&S::x`) or as `arg(&S::x).as(..)`.
template <class... X>
constexpr auto tuple_alias(Info i, X... xs) {
  static_assert(sizeof...(X) >= 2, "a tuple has at least two members");
  return Tuple_d<decltype(detail::as_arg<void>(xs))...>{i, {detail::as_arg<void>(xs)...}};
}

template <class... C>
constexpr Variant_d<C...> variant(Info i, C... cstors) {
  return Variant_d<C...>{i, {cstors...}};
}

// ---- Traits over descriptions ----

template <class T>
concept Described = requires { describe(Tag<T>{}); };

template <Described T>
inline constexpr auto desc_of = describe(Tag<T>{});

template <class T>
constexpr std::size_t n_params_of() {
  if constexpr (Described<T>) {
    return desc_of<T>.info.n_params;
  } else {
    return 0;
  }
}

template <class T>
concept Poly = Described<T> && (n_params_of<T>() > 0);

// Replaces the parameters of a class template instance: Tmpl<A...> -> Tmpl<B...>.
template <class T, class... B>
struct rebind;
template <template <class...> class Tmpl, class... A, class... B>
struct rebind<Tmpl<A...>, B...> {
  using type = Tmpl<B...>;
};

template <class T, class Seq>
struct shape_of_impl;
template <class T, int... I>
struct shape_of_impl<T, std::integer_sequence<int, I...>> {
  using type = typename rebind<T, P<I>...>::type;
};

// The shape instantiation of a type with parameters: Tmpl<P<0>, P<1>, ...>.
template <class T>
using shape_of = typename shape_of_impl<T, std::make_integer_sequence<int, static_cast<int>(n_params_of<T>())>>::type;

template <class T, bool = Poly<T>>
struct shape_t_impl {
  using type = T;
};
template <class T>
struct shape_t_impl<T, true> {
  using type = shape_of<T>;
};
// The shape instantiation of any described type (itself without parameters).
template <class T>
using shape_t = typename shape_t_impl<T>::type;

// The actual arguments of a class template instance, as a tuple of types.
template <class T>
struct targs;
template <template <class...> class Tmpl, class... A>
struct targs<Tmpl<A...>> {
  using type = std::tuple<A...>;
};

// Substitutes P<i> by the i-th type of the tuple Bs throughout S.
template <class S, class Bs>
struct subst {
  using type = S;
};
template <int I, class Bs>
struct subst<P<I>, Bs> {
  using type = std::tuple_element_t<I, Bs>;
};
template <template <class...> class Tmpl, class... X, class Bs>
struct subst<Tmpl<X...>, Bs> {
  using type = Tmpl<typename subst<X, Bs>::type...>;
};
template <class S, class Bs>
using subst_t = typename subst<S, Bs>::type;

// Whether a shape type mentions a parameter anywhere.
template <class S>
struct has_param : std::false_type {};
template <int I>
struct has_param<P<I>> : std::true_type {};
template <template <class...> class Tmpl, class... X>
struct has_param<Tmpl<X...>> : std::bool_constant<(has_param<X>::value || ...)> {};

// Whether every argument of a nested type's shape is a parameter of the
// enclosing type (as in a recursive type, `tree<A>` inside `tree<A>`).
template <class SArgs>
inline constexpr bool all_params_v = false;
template <class... S>
inline constexpr bool all_params_v<std::tuple<S...>> = (is_param_v<S> && ...);

// Then the nested type's parameter functions are the enclosing ones,
// selected in its order: the same function types at every level, so walking a
// recursive type instantiates nothing new.
template <class SArgs, class Ps>
auto select_params(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::forward_as_tuple(std::get<param_index_v<std::tuple_element_t<I, SArgs>>>(ps)...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

// Calls f(std::integral_constant<std::size_t, I>{}) for I = 0 .. N-1, in order.
template <std::size_t N, class F>
constexpr void for_index(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
  }(std::make_index_sequence<N>{});
}

// The same for I = N-1 down to 0.
template <std::size_t N, class F>
constexpr void for_index_rev(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, N - 1 - I>{}), ...);
  }(std::make_index_sequence<N>{});
}

// The items (fields or arguments) of a record (C = -1) or of the C-th
// constructor of a variant, as a constexpr reference into the description.
template <class T, int C>
constexpr const auto& items_of() {
  if constexpr (C < 0) {
    return desc_of<T>.items;
  } else {
    return std::get<static_cast<std::size_t>(C)>(desc_of<T>.cstors).items;
  }
}

template <class T, int C>
using items_t = std::remove_cvref_t<decltype(items_of<T, C>())>;

template <class T, int C>
inline constexpr std::size_t n_items = std::tuple_size_v<items_t<T, C>>;

// The shape type of the K-th item (its C++ type with P<i> for parameters).
template <class T, int C, std::size_t K>
using item_shape_t = typename std::tuple_element_t<K, items_t<shape_t<T>, C>>::type;

// The std::variant base of a described variant value.
template <class T>
constexpr const auto& as_variant(const T& v) {
  using B = typename std::remove_cvref_t<decltype(desc_of<T>)>::base;
  return static_cast<const B&>(v);
}

}  // namespace orvanekit::derive
