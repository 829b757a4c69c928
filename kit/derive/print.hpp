// Generic printer and to-string over type descriptions.
//
//   derive::pp<T>(f, v, pp_param...)    prints v
//   derive::show<T>(v, pp_param...)     the same into a fresh formatter (margin 78,
//                                       maximum indentation 68)
//
// Layouts, in the formatter's notation:
//   record               "@[<2>{ " field (";@ " field)* "@ }@]", field = "@[%s =@ " value "@]"
//   constant constructor its name
//   one argument         "(@[<2>Name@ " value "@])"
//   several arguments    "(@[<2>Name (@," value (",@ " value)* "@,))@]"
//   inline record        "@[<2>Name {@," field (";@ " field)* "@]}"
//   pair                 "(@[" a ",@ " b "@])"
//   tuple alias          the same, its members separated by ",@ "
//   list                 "@[<2>[" item (";@ " item)* "@,]@]"
//   array (derive::Array) "@[<2>[|" item (";@ " item)* "@,|]@]"
//   option               "None" | "(Some " value ")"
//   int %d, bool %B, string %S, float %F, unit (std::monostate) "()",
//   opaque field "<opaque>"
// With qualified names, constructor names and a record's first label carry
// the module's name ("Region.Null").
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/stack.hpp"
#include "kit/derive/desc.hpp"
#include "kit/derive/hand.hpp"
#include "kit/derive/ops.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::derive {

// The override points of the printer, for layouts the generic rules do not
// give: a whole constructor (`constant/args/inline_record(..).printed_by(p)`)
// or one item (`field/arg(..).printed_by(p)`), each a stateless callable
// taking the formatter, the value and the tuple of parameter printers.
template <class P, class Alt, class Ps>
concept Cstor_printer = std::is_empty_v<P> && std::invocable<const P&, Formatter&, const Alt&, const Ps&>;
template <class P, class V, class Ps>
concept Item_printer = std::is_empty_v<P> && std::invocable<const P&, Formatter&, const V&, const Ps&>;

namespace print_detail {

template <class>
inline constexpr bool always_false = false;

template <class T, class Ps>
void described(Formatter& f, const T& v, const Ps& ps);
template <class S, class R, class Ps>
void at(Formatter& f, const R& v, const Ps& ps);

// A name, with the module in front when the type prints qualified.
void name(Formatter& f, const Info& info, std::string_view n);

template <class SArgs, class RArgs, class Ps>
auto nested(const Ps& ps) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_tuple([&ps](Formatter& f, const std::tuple_element_t<I, RArgs>& x) {
      at<std::tuple_element_t<I, SArgs>>(f, x, ps);
    }...);
  }(std::make_index_sequence<std::tuple_size_v<SArgs>>{});
}

template <class S, class R, class Ps>
void at(Formatter& f, const R& v, const Ps& ps) {
  if constexpr (is_param_v<S>) {
    std::get<param_index_v<S>>(ps)(f, v);
  } else if constexpr (std::is_same_v<S, std::int64_t> || std::is_same_v<S, int>) {
    f.printf("%d", static_cast<std::int64_t>(v));
  } else if constexpr (std::is_same_v<S, bool>) {
    f.printf("%B", v);
  } else if constexpr (std::is_same_v<S, double>) {
    f.printf("%F", v);
  } else if constexpr (std::is_same_v<S, std::string>) {
    f.printf("%S", v);
  } else if constexpr (std::is_same_v<S, std::monostate>) {
    f.string("()");
  } else if constexpr (is_seq_v<S>) {
    if constexpr (is_array_v<S>) f.printf("@[<2>[|");
    else f.printf("@[<2>[");
    bool first = true;
    for (const auto& x : v) {
      if (!first) f.printf(";@ ");
      first = false;
      at<typename S::value_type>(f, x, ps);
    }
    if constexpr (is_array_v<S>) f.printf("@,|]@]");
    else f.printf("@,]@]");
  } else if constexpr (is_optional_v<S>) {
    if (!v) {
      f.printf("None");
    } else {
      f.printf("(Some ");
      at<typename S::value_type>(f, *v, ps);
      f.printf(")");
    }
  } else if constexpr (is_pair_v<S>) {
    f.printf("(@[");
    at<typename S::first_type>(f, v.first, ps);
    f.printf(",@ ");
    at<typename S::second_type>(f, v.second, ps);
    f.printf("@])");
  } else if constexpr (is_shared_v<S>) {
    at<pointee_t<S>>(f, *v, ps);
  } else if constexpr (Has_ops<S>) {
    if (ops_of<S>.pp == nullptr) missing_op(ops_of<S>.name, "printer");
    ops_of<S>.pp(f, v);
  } else if constexpr (Hand<R>) {
    auto fs = nested<hand_params_t<S>, hand_params_t<R>>(ps);
    std::apply([&](const auto&... p) { hand_t<R>::print(f, v, p...); }, fs);
  } else if constexpr (Poly<R>) {
    using SA = typename targs<S>::type;
    if constexpr (all_params_v<SA>) described(f, v, select_params<SA>(ps));
    else described(f, v, nested<SA, typename targs<R>::type>(ps));
  } else if constexpr (Described<R>) {
    described(f, v, std::tuple<>{});
  } else {
    static_assert(always_false<S>, "no printer for this field type");
  }
}

template <class T, int C, std::size_t K, class X, class Ps>
void item_value(Formatter& f, const X& x, const Ps& ps) {
  constexpr const auto& item = std::get<K>(items_of<T, C>());
  using It = std::remove_cvref_t<decltype(item)>;
  if (item.is_opaque) {
    f.printf("<opaque>");
  } else if constexpr (item.has_via) {
    if (item.via->pp == nullptr) missing_op(item.via->name, "printer");
    item.via->pp(f, x.*(item.ptr));
  } else if constexpr (has_own_printer_v<It>) {
    static_assert(Item_printer<typename It::printer, typename It::type, Ps>,
                  "an item's printer takes (formatter, value, parameter printers)");
    item.pp(f, x.*(item.ptr), ps);
  } else {
    at<item_shape_t<T, C, K>>(f, x.*(item.ptr), ps);
  }
}

// Fields "@[%s =@ " value "@]" separated by ";@ "; the first label qualified
// when asked.
template <class T, int C, class X, class Ps>
void fields(Formatter& f, const X& x, const Ps& ps, const Info* qualify_first) {
  for_index<n_items<T, C>>([&](auto k) {
    if constexpr (k > 0) f.printf(";@ ");
    f.printf("@[");
    if (k == 0 && qualify_first) name(f, *qualify_first, std::get<k>(items_of<T, C>()).label);
    else f.string(std::get<k>(items_of<T, C>()).label);
    f.printf(" =@ ");
    item_value<T, C, k>(f, x, ps);
    f.printf("@]");
  });
}

template <class T, class Ps>
void described(Formatter& f, const T& v, const Ps& ps) {
  common::Depth_guard guard;
  constexpr const auto& desc = desc_of<T>;
  using Dt = std::remove_cvref_t<decltype(desc)>;
  const Info& info = desc.info;
  if constexpr (Dt::kind == Shape_kind::Variant) {
    const auto& var = as_variant(v);
    for_index<Dt::size>([&](auto i) {
      if (var.index() != i) return;
      constexpr int c = static_cast<int>(i.value);
      using Ci = std::tuple_element_t<i, decltype(Dt::cstors)>;
      const auto& alt = std::get<i>(var);
      std::string_view cname = std::get<i>(desc.cstors).name;
      if constexpr (cstor_own_printer_v<Ci>) {
        using Alt = std::remove_cvref_t<decltype(alt)>;
        static_assert(Cstor_printer<typename Ci::printer, Alt, Ps>,
                      "a constructor's printer takes (formatter, alternative, parameter printers)");
        std::get<i>(desc.cstors).pp(f, alt, ps);
      } else if constexpr (Ci::kind == Cstor_kind::Constant) {
        name(f, info, cname);
      } else if constexpr (Ci::kind == Cstor_kind::Inline_record) {
        f.printf("@[<2>");
        name(f, info, cname);
        f.printf(" {@,");
        fields<T, c>(f, alt, ps, nullptr);
        f.printf("@]}");
      } else if constexpr (Ci::arity == 1) {
        f.printf("(@[<2>");
        name(f, info, cname);
        f.printf("@ ");
        item_value<T, c, 0>(f, alt, ps);
        f.printf("@])");
      } else {
        f.printf("(@[<2>");
        name(f, info, cname);
        f.printf(" (@,");
        for_index<Ci::arity>([&](auto k) {
          if constexpr (k > 0) f.printf(",@ ");
          item_value<T, c, k>(f, alt, ps);
        });
        f.printf("@,))@]");
      }
    });
  } else if constexpr (Dt::kind == Shape_kind::Tuple) {
    f.printf("(@[");
    for_index<Dt::size>([&](auto k) {
      if constexpr (k > 0) f.printf(",@ ");
      item_value<T, -1, k>(f, v, ps);
    });
    f.printf("@])");
  } else {
    f.printf("@[<2>{ ");
    fields<T, -1>(f, v, ps, info.qualified ? &info : nullptr);
    f.printf("@ }@]");
  }
}

}  // namespace print_detail

// Prints a described T; one printer (formatter, value) per parameter.
template <class T, class... F>
void pp(Formatter& f, const T& v, const F&... pp_param) {
  print_detail::described(f, v, std::forward_as_tuple(pp_param...));
}

// The text of pp in a fresh formatter (margin 78, maximum indentation 68).
template <class T, class... F>
std::string show(const T& v, const F&... pp_param) {
  Formatter f;
  pp(f, v, pp_param...);
  return f.take_contents();
}

// Prints a value that is not itself described, given its shape type S: its
// C++ type with P<i> for the parameters (`std::vector<item<P<0>>>` for a list
// of items over the first parameter); one printer per parameter.
template <class S, class R, class... F>
void pp_shaped(Formatter& f, const R& v, const F&... pp_param) {
  print_detail::at<S>(f, v, std::forward_as_tuple(pp_param...));
}

}  // namespace orvanekit::derive
