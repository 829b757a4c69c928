// Operations on the reasoning database: enabling and disabling symbols,
// adding declarations, adding rewrite rules, triggers and elimination rules
// under a pattern head, adding a count function, setting admission hints,
// setting the rules of a theorem, adding an instantiation rule, and adding
// the triggers or rewrite rules of a rule specification.
//
// Braxel: constructor <index> with its one or two arguments in order (never
// one pair), written with the second argument encoded first; lists are
// arrays.  Reading wants a constructor with arguments, an index from 0 to 15
// and at least the operation's number of arguments (extra ones are ignored).
// Names print bare; a two-argument operation prints its arguments as two.
// No equality.
//
// Declarations have companions of their own rather than a description, so
// this module walks its sixteen constructors itself, following the same
// layout rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/common/admission.hpp"
#include "api/common/companions.hpp"
#include "api/common/decl.hpp"
#include "api/common/elimination_rule.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/instantiation_rule.hpp"
#include "api/common/pattern_head.hpp"
#include "api/common/rewrite_rule.hpp"
#include "api/common/trigger.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::api::common::Db_op {

template <class Tm, class Ty>
struct Op_enable {
  std::vector<Uid::t> ids;
};
template <class Tm, class Ty>
struct Op_disable {
  std::vector<Uid::t> ids;
};
template <class Tm, class Ty>
struct Op_add_decls {
  std::vector<Decl::t_poly<Tm, Ty>> decls;
};
template <class Tm, class Ty>
struct Op_add_rw {
  Pattern_head::t_poly<Ty> head;
  Rewrite_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_fc_trigger {
  Pattern_head::t_poly<Ty> head;
  Trigger::t_poly<Ty> trigger;
};
template <class Tm, class Ty>
struct Op_add_elim {
  Pattern_head::t_poly<Ty> head;
  Elimination_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_gen_trigger {
  Pattern_head::t_poly<Ty> head;
  Trigger::t_poly<Ty> trigger;
};
template <class Tm, class Ty>
struct Op_add_count_fun {
  Uid::t id;
  Fun_def::t_poly<Tm, Ty> def;
};
template <class Tm, class Ty>
struct Op_set_admission {
  Uid::t id;
  Admission::t admission;
};
template <class Tm, class Ty>
struct Op_set_thm_as_rw {
  Uid::t thm;
  std::vector<Rewrite_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_fc {
  Uid::t thm;
  std::vector<Instantiation_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_elim {
  Uid::t thm;
  std::vector<Elimination_rule::t_poly<Tm, Ty>> rules;
};
template <class Tm, class Ty>
struct Op_set_thm_as_gen {
  Uid::t thm;
  Instantiation_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_instantiation_rule {
  Instantiation_rule::t_poly<Tm, Ty> rule;
};
template <class Tm, class Ty>
struct Op_add_rule_spec_fc_triggers {
  Uid::t spec;
  std::vector<Trigger::t_poly<Ty>> triggers;
};
template <class Tm, class Ty>
struct Op_add_rule_spec_rw {
  Uid::t spec;
  std::vector<Rewrite_rule::t_poly<Tm, Ty>> rules;
};

template <class Tm, class Ty>
using base = std::variant<Op_enable<Tm, Ty>, Op_disable<Tm, Ty>, Op_add_decls<Tm, Ty>, Op_add_rw<Tm, Ty>,
                          Op_add_fc_trigger<Tm, Ty>, Op_add_elim<Tm, Ty>, Op_add_gen_trigger<Tm, Ty>,
                          Op_add_count_fun<Tm, Ty>, Op_set_admission<Tm, Ty>, Op_set_thm_as_rw<Tm, Ty>,
                          Op_set_thm_as_fc<Tm, Ty>, Op_set_thm_as_elim<Tm, Ty>, Op_set_thm_as_gen<Tm, Ty>,
                          Op_add_instantiation_rule<Tm, Ty>, Op_add_rule_spec_fc_triggers<Tm, Ty>,
                          Op_add_rule_spec_rw<Tm, Ty>>;

template <class Tm, class Ty>
struct t_poly : base<Tm, Ty> {
  using base<Tm, Ty>::base;
};

namespace detail {

inline constexpr std::size_t n_ops = 16;
inline constexpr std::array<std::string_view, n_ops> names = {
    "Op_enable",        "Op_disable",         "Op_add_decls",       "Op_add_rw",
    "Op_add_fc_trigger", "Op_add_elim",       "Op_add_gen_trigger", "Op_add_count_fun",
    "Op_set_admission", "Op_set_thm_as_rw",   "Op_set_thm_as_fc",   "Op_set_thm_as_elim",
    "Op_set_thm_as_gen", "Op_add_instantiation_rule", "Op_add_rule_spec_fc_triggers", "Op_add_rule_spec_rw"};
inline constexpr std::array<int, n_ops> arity = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2};

// "expected value of type t_poly (defined in at <location>), got <value>"
[[noreturn]] void fail_op(const orvanekit::braxel::Decode::value& got);

template <class X>
struct Tag {};

// ---- one argument, by its type ----

template <class P, class Q>
struct Printer {
  const P& pp_term;
  const Q& pp_ty;
  void operator()(Formatter& f, const Uid::t& u) const { Uid::pp_full(f, u); }
  void operator()(Formatter& f, const Admission::t& a) const { Admission::pp(f, a); }
  template <class X>
  void operator()(Formatter& f, const std::vector<X>& xs) const {
    f.printf("@[<2>[");
    bool first = true;
    for (const X& x : xs) {
      if (!first) f.printf(";@ ");
      first = false;
      (*this)(f, x);
    }
    f.printf("@,]@]");
  }
  template <class A, class B>
  void operator()(Formatter& f, const Decl::t_poly<A, B>& x) const { Decl::pp_t_poly(pp_term, pp_ty, f, x); }
  template <class B>
  void operator()(Formatter& f, const Pattern_head::t_poly<B>& x) const { Pattern_head::pp_t_poly(pp_ty, f, x); }
  template <class A, class B>
  void operator()(Formatter& f, const Rewrite_rule::t_poly<A, B>& x) const {
    Rewrite_rule::pp_t_poly(pp_term, pp_ty, f, x);
  }
  template <class B>
  void operator()(Formatter& f, const Trigger::t_poly<B>& x) const { Trigger::pp_t_poly(pp_ty, f, x); }
  template <class A, class B>
  void operator()(Formatter& f, const Elimination_rule::t_poly<A, B>& x) const {
    Elimination_rule::pp_t_poly(pp_term, pp_ty, f, x);
  }
  template <class A, class B>
  void operator()(Formatter& f, const Fun_def::t_poly<A, B>& x) const { Fun_def::pp_t_poly(pp_term, pp_ty, f, x); }
  template <class A, class B>
  void operator()(Formatter& f, const Instantiation_rule::t_poly<A, B>& x) const {
    Instantiation_rule::pp_t_poly(pp_term, pp_ty, f, x);
  }
};

template <class W, class V>
struct Writer {
  const W& w_term;
  const V& w_ty;
  Immediate operator()(Encoder& e, const Uid::t& u) const { return Uid::to_braxel(e, u); }
  Immediate operator()(Encoder& e, const Admission::t& a) const { return Admission::to_braxel(e, a); }
  template <class X>
  Immediate operator()(Encoder& e, const std::vector<X>& xs) const {
    std::vector<Immediate> items;
    items.reserve(xs.size());
    for (const X& x : xs) items.push_back((*this)(e, x));
    return orvanekit::braxel::Encode::list(e, std::span<const Immediate>(items));
  }
  template <class A, class B>
  Immediate operator()(Encoder& e, const Decl::t_poly<A, B>& x) const {
    return Decl::t_poly_to_braxel(w_term, w_ty, e, x);
  }
  template <class B>
  Immediate operator()(Encoder& e, const Pattern_head::t_poly<B>& x) const {
    return Pattern_head::t_poly_to_braxel(w_ty, e, x);
  }
  template <class A, class B>
  Immediate operator()(Encoder& e, const Rewrite_rule::t_poly<A, B>& x) const {
    return Rewrite_rule::t_poly_to_braxel(w_term, w_ty, e, x);
  }
  template <class B>
  Immediate operator()(Encoder& e, const Trigger::t_poly<B>& x) const {
    return Trigger::t_poly_to_braxel(w_ty, e, x);
  }
  template <class A, class B>
  Immediate operator()(Encoder& e, const Elimination_rule::t_poly<A, B>& x) const {
    return Elimination_rule::t_poly_to_braxel(w_term, w_ty, e, x);
  }
  template <class A, class B>
  Immediate operator()(Encoder& e, const Fun_def::t_poly<A, B>& x) const {
    return Fun_def::t_poly_to_braxel(w_term, w_ty, e, x);
  }
  template <class A, class B>
  Immediate operator()(Encoder& e, const Instantiation_rule::t_poly<A, B>& x) const {
    return Instantiation_rule::t_poly_to_braxel(w_term, w_ty, e, x);
  }
};

template <class R, class S>
struct Reader {
  const R& r_term;
  const S& r_ty;
  Uid::t operator()(Tag<Uid::t>, Decoder& d, Offset o) const { return Uid::of_braxel(d, o); }
  Admission::t operator()(Tag<Admission::t>, Decoder& d, Offset o) const { return Admission::of_braxel(d, o); }
  template <class X>
  std::vector<X> operator()(Tag<std::vector<X>>, Decoder& d, Offset o) const {
    namespace Dec = orvanekit::braxel::Decode;
    Dec::cursor c = Dec::array(d, o);
    return Dec::to_list_of([&](Offset io) { return (*this)(Tag<X>{}, d, io); }, c);
  }
  template <class A, class B>
  Decl::t_poly<A, B> operator()(Tag<Decl::t_poly<A, B>>, Decoder& d, Offset o) const {
    return Decl::t_poly_of_braxel(r_term, r_ty, d, o);
  }
  template <class B>
  Pattern_head::t_poly<B> operator()(Tag<Pattern_head::t_poly<B>>, Decoder& d, Offset o) const {
    return Pattern_head::t_poly_of_braxel(r_ty, d, o);
  }
  template <class A, class B>
  Rewrite_rule::t_poly<A, B> operator()(Tag<Rewrite_rule::t_poly<A, B>>, Decoder& d, Offset o) const {
    return Rewrite_rule::t_poly_of_braxel(r_term, r_ty, d, o);
  }
  template <class B>
  Trigger::t_poly<B> operator()(Tag<Trigger::t_poly<B>>, Decoder& d, Offset o) const {
    return Trigger::t_poly_of_braxel(r_ty, d, o);
  }
  template <class A, class B>
  Elimination_rule::t_poly<A, B> operator()(Tag<Elimination_rule::t_poly<A, B>>, Decoder& d, Offset o) const {
    return Elimination_rule::t_poly_of_braxel(r_term, r_ty, d, o);
  }
  template <class A, class B>
  Fun_def::t_poly<A, B> operator()(Tag<Fun_def::t_poly<A, B>>, Decoder& d, Offset o) const {
    return Fun_def::t_poly_of_braxel(r_term, r_ty, d, o);
  }
  template <class A, class B>
  Instantiation_rule::t_poly<A, B> operator()(Tag<Instantiation_rule::t_poly<A, B>>, Decoder& d, Offset o) const {
    return Instantiation_rule::t_poly_of_braxel(r_term, r_ty, d, o);
  }
};

template <class F, class G>
struct Mapper {
  const F& f_term;
  const G& f_ty;
  const Uid::t& operator()(const Uid::t& u) const { return u; }
  const Admission::t& operator()(const Admission::t& a) const { return a; }
  template <class X>
  auto operator()(const std::vector<X>& xs) const {
    using Y = std::remove_cvref_t<decltype((*this)(xs.front()))>;
    std::vector<Y> out;
    out.reserve(xs.size());
    for (const X& x : xs) out.push_back((*this)(x));
    return out;
  }
  template <class A, class B>
  auto operator()(const Decl::t_poly<A, B>& x) const { return Decl::map_t_poly(f_term, f_ty, x); }
  template <class B>
  auto operator()(const Pattern_head::t_poly<B>& x) const { return Pattern_head::map_t_poly(f_ty, x); }
  template <class A, class B>
  auto operator()(const Rewrite_rule::t_poly<A, B>& x) const { return Rewrite_rule::map_t_poly(f_term, f_ty, x); }
  template <class B>
  auto operator()(const Trigger::t_poly<B>& x) const { return Trigger::map_t_poly(f_ty, x); }
  template <class A, class B>
  auto operator()(const Elimination_rule::t_poly<A, B>& x) const {
    return Elimination_rule::map_t_poly(f_term, f_ty, x);
  }
  template <class A, class B>
  auto operator()(const Fun_def::t_poly<A, B>& x) const { return Fun_def::map_t_poly(f_term, f_ty, x); }
  template <class A, class B>
  auto operator()(const Instantiation_rule::t_poly<A, B>& x) const {
    return Instantiation_rule::map_t_poly(f_term, f_ty, x);
  }
};

template <class F, class G>
struct Iterator {
  const F& f_term;
  const G& f_ty;
  void operator()(const Uid::t&) const {}
  void operator()(const Admission::t&) const {}
  template <class X>
  void operator()(const std::vector<X>& xs) const {
    for (const X& x : xs) (*this)(x);
  }
  template <class A, class B>
  void operator()(const Decl::t_poly<A, B>& x) const { Decl::iter_t_poly(f_term, f_ty, x); }
  template <class B>
  void operator()(const Pattern_head::t_poly<B>& x) const { Pattern_head::iter_t_poly(f_ty, x); }
  template <class A, class B>
  void operator()(const Rewrite_rule::t_poly<A, B>& x) const { Rewrite_rule::iter_t_poly(f_term, f_ty, x); }
  template <class B>
  void operator()(const Trigger::t_poly<B>& x) const { Trigger::iter_t_poly(f_ty, x); }
  template <class A, class B>
  void operator()(const Elimination_rule::t_poly<A, B>& x) const { Elimination_rule::iter_t_poly(f_term, f_ty, x); }
  template <class A, class B>
  void operator()(const Fun_def::t_poly<A, B>& x) const { Fun_def::iter_t_poly(f_term, f_ty, x); }
  template <class A, class B>
  void operator()(const Instantiation_rule::t_poly<A, B>& x) const {
    Instantiation_rule::iter_t_poly(f_term, f_ty, x);
  }
};

template <class F, class X>
using result_t = std::remove_cvref_t<std::invoke_result_t<const F&, const X&>>;
template <class R>
using read_t = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;

// The argument types of an operation with N arguments, as a tuple.
template <class Alt, int N>
auto args_of() {
  if constexpr (N == 1) {
    auto f = [](const Alt& x) {
      const auto& [a] = x;
      return std::type_identity<std::tuple<std::remove_cvref_t<decltype(a)>>>{};
    };
    return decltype(f(std::declval<const Alt&>())){};
  } else {
    auto f = [](const Alt& x) {
      const auto& [a, b] = x;
      return std::type_identity<std::tuple<std::remove_cvref_t<decltype(a)>, std::remove_cvref_t<decltype(b)>>>{};
    };
    return decltype(f(std::declval<const Alt&>())){};
  }
}
template <class Alt, int N>
using args_t = typename decltype(args_of<Alt, N>())::type;

// Calls f(alternative) with the operation's constructor, its index I as
// std::integral_constant.
template <class Tm, class Ty, class F>
void with_alt(const t_poly<Tm, Ty>& op, F&& f) {
  orvanekit::derive::for_index<n_ops>([&](auto i) {
    if (op.index() == i) f(i, std::get<i>(static_cast<const base<Tm, Ty>&>(op)));
  });
}

}  // namespace detail

// "(@[<2>Name@ " arg "@])", or "(@[<2>Name (@," a ",@ " b "@,))@]".
template <class P, class Q, class Tm, class Ty>
void pp_t_poly(const P& pp_term, const Q& pp_ty, Formatter& f, const t_poly<Tm, Ty>& op) {
  orvanekit::common::Depth_guard guard;
  detail::Printer<P, Q> each{pp_term, pp_ty};
  f.printf("(@[<2>");
  f.string(detail::names[op.index()]);
  detail::with_alt(op, [&](auto i, const auto& alt) {
    if constexpr (detail::arity[i] == 1) {
      const auto& [a] = alt;
      f.printf("@ ");
      each(f, a);
      f.printf("@])");
    } else {
      const auto& [a, b] = alt;
      f.printf(" (@,");
      each(f, a);
      f.printf(",@ ");
      each(f, b);
      f.printf("@,))@]");
    }
  });
}

template <class P, class Q, class Tm, class Ty>
std::string show_t_poly(const P& pp_term, const Q& pp_ty, const t_poly<Tm, Ty>& op) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, pp_ty, f, op); });
}

// The constructor with its index and arguments, the second encoded first;
// the pointer to it.
template <class W, class V, class Tm, class Ty>
Immediate t_poly_to_braxel(const W& w_term, const V& w_ty, Encoder& e, const t_poly<Tm, Ty>& op) {
  namespace Enc = orvanekit::braxel::Encode;
  orvanekit::common::Depth_guard guard;
  detail::Writer<W, V> each{w_term, w_ty};
  Immediate out;
  detail::with_alt(op, [&](auto i, const auto& alt) {
    if constexpr (detail::arity[i] == 1) {
      const auto& [a] = alt;
      std::array<Immediate, 1> imms{each(e, a)};
      out = Enc::cstor(e, static_cast<std::int64_t>(i.value), std::span<const Immediate>(imms));
    } else {
      const auto& [a, b] = alt;
      std::array<Immediate, 2> imms;
      imms[1] = each(e, b);
      imms[0] = each(e, a);
      out = Enc::cstor(e, static_cast<std::int64_t>(i.value), std::span<const Immediate>(imms));
    }
  });
  return out;
}

template <class R, class S>
auto t_poly_of_braxel(const R& r_term, const S& r_ty, Decoder& d, Offset o)
    -> t_poly<detail::read_t<R>, detail::read_t<S>> {
  namespace Dec = orvanekit::braxel::Decode;
  using Tm = detail::read_t<R>;
  using Ty = detail::read_t<S>;
  using Out = t_poly<Tm, Ty>;
  orvanekit::common::Depth_guard guard;
  detail::Reader<R, S> each{r_term, r_ty};
  Dec::value v = Dec::read(d, o);
  const auto* cn = std::get_if<Dec::CstorN>(&v);
  if (cn == nullptr || cn->idx < 0 || cn->idx >= static_cast<std::int64_t>(detail::n_ops) ||
      cn->c.num_items < detail::arity[static_cast<std::size_t>(cn->idx)])
    detail::fail_op(v);
  Dec::cursor c = cn->c;
  auto next = [&](auto tag) {
    auto x = each(tag, d, c.off);
    Dec::consume(c);
    return x;
  };
  std::optional<Out> out;
  orvanekit::derive::for_index<detail::n_ops>([&](auto i) {
    if (cn->idx != static_cast<std::int64_t>(i.value)) return;
    using Alt = std::variant_alternative_t<i, base<Tm, Ty>>;
    using Args = detail::args_t<Alt, detail::arity[i]>;
    if constexpr (detail::arity[i] == 1) {
      auto a = next(detail::Tag<std::tuple_element_t<0, Args>>{});
      out.emplace(std::in_place_index<i>, Alt{std::move(a)});
    } else {
      auto a = next(detail::Tag<std::tuple_element_t<0, Args>>{});
      auto b = next(detail::Tag<std::tuple_element_t<1, Args>>{});
      out.emplace(std::in_place_index<i>, Alt{std::move(a), std::move(b)});
    }
  });
  return std::move(*out);
}

// The same constructor around the mapped arguments (the second mapped first).
template <class F, class G, class Tm, class Ty>
auto map_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& op)
    -> t_poly<detail::result_t<F, Tm>, detail::result_t<G, Ty>> {
  using Out = t_poly<detail::result_t<F, Tm>, detail::result_t<G, Ty>>;
  orvanekit::common::Depth_guard guard;
  detail::Mapper<F, G> each{f_term, f_ty};
  std::optional<Out> out;
  detail::with_alt(op, [&](auto i, const auto& alt) {
    using Alt = std::variant_alternative_t<i, base<detail::result_t<F, Tm>, detail::result_t<G, Ty>>>;
    if constexpr (detail::arity[i] == 1) {
      const auto& [a] = alt;
      out.emplace(std::in_place_index<i>, Alt{each(a)});
    } else {
      const auto& [a, b] = alt;
      auto mb = each(b);
      auto ma = each(a);
      out.emplace(std::in_place_index<i>, Alt{std::move(ma), std::move(mb)});
    }
  });
  return std::move(*out);
}

// The arguments in order.
template <class F, class G, class Tm, class Ty>
void iter_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& op) {
  orvanekit::common::Depth_guard guard;
  detail::Iterator<F, G> each{f_term, f_ty};
  detail::with_alt(op, [&](auto i, const auto& alt) {
    if constexpr (detail::arity[i] == 1) {
      const auto& [a] = alt;
      each(a);
    } else {
      const auto& [a, b] = alt;
      each(a);
      each(b);
    }
  });
}

// Registers t_poly, once.
void init();

}  // namespace orvanex::api::common::Db_op

