// MIR terms: one layer of term structure (a view of fourteen forms) over MIR
// terms and MIR types, the term's type, the generation of the state that made
// it, and an optional sub-anchor.
//
// Terms are hash-consed per state: within one state equal terms are one node,
// and equality is a pointer test within a real state and structural across
// states and for the dummy state (generation -42).  A term state holds every
// term made in it for its whole life, and a MIR type state of its own.  The
// term reader takes its state from the decoder (attach it with `add_to_dec`)
// and reads each offset once per decoder.
//
// Access, for a term `x`:  x->view  x->ty  x->generation  x->sub_anchor
// and on a view `v` (a std::variant of the forms below in constructor order):
//     if (const auto* c = std::get_if<Term::V::Construct>(&x->view)) { c->c; c->args; c->labels; }
// `Term::V::Const`, `V::If`, ... name the forms at MIR terms and types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/base/const.hpp"
#include "api/base/hash.hpp"
#include "api/base/uid.hpp"
#include "api/common/applied_symbol.hpp"
#include "api/common/var.hpp"
#include "api/mir/applied_symbol.hpp"
#include "api/mir/keyed.hpp"
#include "api/mir/type.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/common/match.hpp"
#include "kit/common/opt_box.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::mir::Term {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// ---- The view ----

template <class Ty>
using applied = ::orvanex::api::common::Applied_symbol::t_poly<Ty>;

// An applied symbol in a view, held by a handle of one word.  A stored term
// holds one kept in its state's arena beside the node (a list's cells share
// their symbol), copied as a pointer; one made from a value, as a caller
// builds a view before `make`, owns a copy of its own.  Reads like a pointer
// to the symbol and converts to it.
template <class Ty>
class applied_ref {
 public:
  using element_type = const applied<Ty>;

  applied_ref(applied<Ty> s) : bits_(own(new applied<Ty>(std::move(s)))) {}  // NOLINT: a symbol is its handle
  // A handle to a symbol kept elsewhere for as long as the handle is used.
  static applied_ref borrow(const applied<Ty>* p) noexcept {
    applied_ref r;
    r.bits_ = reinterpret_cast<std::uintptr_t>(p);
    return r;
  }
  applied_ref(const applied_ref& o) : bits_(o.owned() ? own(new applied<Ty>(*o)) : o.bits_) {}
  applied_ref(applied_ref&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
  applied_ref& operator=(applied_ref o) noexcept {
    std::swap(bits_, o.bits_);
    return *this;
  }
  ~applied_ref() {
    if (owned()) delete get();
  }

  const applied<Ty>& operator*() const noexcept { return *get(); }
  const applied<Ty>* operator->() const noexcept { return get(); }
  const applied<Ty>* get() const noexcept { return reinterpret_cast<const applied<Ty>*>(bits_ & ~std::uintptr_t{1}); }
  operator const applied<Ty>&() const noexcept { return *get(); }  // NOLINT: reads as the symbol

  bool owned() const noexcept { return (bits_ & 1) != 0; }
  // An owned symbol handed to keep (which moves it somewhere lasting and
  // returns where); the handle then borrows it.
  template <class Keep>
  void keep_with(Keep&& keep) {
    if (!owned()) return;
    auto* p = const_cast<applied<Ty>*>(get());
    const applied<Ty>* kept = keep(std::move(*p));
    delete p;
    bits_ = reinterpret_cast<std::uintptr_t>(kept);
  }

 private:
  applied_ref() = default;
  static std::uintptr_t own(const applied<Ty>* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) | 1; }
  std::uintptr_t bits_ = 0;
};

template <class T, class Ty>
struct Const {
  ::orvanex::api::Const::t c;
};
template <class T, class Ty>
struct If {
  T cond;
  T then_;
  T else_;
};
template <class T, class Ty>
struct Apply {
  T f;
  std::vector<T> l;
};
template <class T, class Ty>
struct Var {
  ::orvanex::api::common::Var::t_poly<Ty> v;
};
template <class T, class Ty>
struct Sym {
  applied_ref<Ty> s;
};
template <class T, class Ty>
struct Construct {
  applied_ref<Ty> c;
  std::vector<T> args;
  orvanekit::common::Opt_box<std::vector<Uid::t>> labels;  // rare: out of line
};
template <class T, class Ty>
struct Destruct {
  applied_ref<Ty> c;
  std::int64_t i;
  T t;
};
template <class T, class Ty>
struct Is_a {
  applied_ref<Ty> c;
  T t;
};
template <class T, class Ty>
struct Tuple {
  std::vector<T> l;
};
template <class T, class Ty>
struct Field {
  applied_ref<Ty> f;
  T t;
};
template <class T, class Ty>
struct Tuple_field {
  std::int64_t i;
  T t;
};
template <class T, class Ty>
struct Record {
  std::vector<std::pair<applied<Ty>, T>> rows;
  std::optional<T> rest;
};
template <class T, class Ty>
struct Case {
  T u;
  std::vector<std::pair<applied<Ty>, T>> cases;
  std::optional<T> default_;
};
template <class T, class Ty>
struct Sequence {
  std::vector<T> l;
  T t;
};

template <class T, class Ty>
using view_base =
    std::variant<Const<T, Ty>, If<T, Ty>, Apply<T, Ty>, Var<T, Ty>, Sym<T, Ty>, Construct<T, Ty>, Destruct<T, Ty>,
                 Is_a<T, Ty>, Tuple<T, Ty>, Field<T, Ty>, Tuple_field<T, Ty>, Record<T, Ty>, Case<T, Ty>,
                 Sequence<T, Ty>>;

template <class T, class Ty>
struct view : view_base<T, Ty> {
  using view_base<T, Ty>::view_base;
};

}  // namespace orvanex::api::mir::Term

// The walkers follow a symbol's handle as a shared sub-value.
template <class Ty>
struct orvanekit::derive::shared_handle<orvanex::api::mir::Term::applied_ref<Ty>> {
  static constexpr bool value = true;
  template <class S>
  static auto make(S&& s) {
    using Ty2 = std::remove_cvref_t<decltype(s.ty)>;
    return orvanex::api::mir::Term::applied_ref<Ty2>(std::forward<S>(s));
  }
};

namespace orvanex::api::mir::Term {

template <class T, class Ty>
constexpr auto describe(orvanekit::derive::Tag<view<T, Ty>>) {
  using namespace orvanekit::derive;
  return variant(
      info("Orvanex_api_mir__Term", "view").loc("src/lib/mir/term", 7, 0, 1221).params("t", "ty"),
      args<Const<T, Ty>>("Const", arg(&Const<T, Ty>::c).as("Orvanex_api.Const.t")),
      args<If<T, Ty>>("If", &If<T, Ty>::cond, &If<T, Ty>::then_, &If<T, Ty>::else_),
      inline_record<Apply<T, Ty>>("Apply", field("f", &Apply<T, Ty>::f), field("l", &Apply<T, Ty>::l)),
      args<Var<T, Ty>>("Var", arg(&Var<T, Ty>::v).as("Orvanex_api_common.Var.t_poly")),
      args<Sym<T, Ty>>("Sym", arg(&Sym<T, Ty>::s).as("Orvanex_api_common.Applied_symbol.t_poly")),
      inline_record<Construct<T, Ty>>(
          "Construct", field("c", &Construct<T, Ty>::c).as("Orvanex_api_common.Applied_symbol.t_poly"),
          field("args", &Construct<T, Ty>::args), field("labels", &Construct<T, Ty>::labels).as("Orvanex_api.Uid.t")),
      inline_record<Destruct<T, Ty>>("Destruct",
                                     field("c", &Destruct<T, Ty>::c).as("Orvanex_api_common.Applied_symbol.t_poly"),
                                     field("i", &Destruct<T, Ty>::i), field("t", &Destruct<T, Ty>::t)),
      inline_record<Is_a<T, Ty>>("Is_a", field("c", &Is_a<T, Ty>::c).as("Orvanex_api_common.Applied_symbol.t_poly"),
                                 field("t", &Is_a<T, Ty>::t)),
      inline_record<Tuple<T, Ty>>("Tuple", field("l", &Tuple<T, Ty>::l)),
      inline_record<Field<T, Ty>>("Field", field("f", &Field<T, Ty>::f).as("Orvanex_api_common.Applied_symbol.t_poly"),
                                  field("t", &Field<T, Ty>::t)),
      inline_record<Tuple_field<T, Ty>>("Tuple_field", field("i", &Tuple_field<T, Ty>::i),
                                        field("t", &Tuple_field<T, Ty>::t)),
      inline_record<Record<T, Ty>>(
          "Record", field("rows", &Record<T, Ty>::rows).as("Orvanex_api_common.Applied_symbol.t_poly"),
          field("rest", &Record<T, Ty>::rest)),
      inline_record<Case<T, Ty>>("Case", field("u", &Case<T, Ty>::u),
                                 field("cases", &Case<T, Ty>::cases).as("Orvanex_api_common.Applied_symbol.t_poly"),
                                 field("default", &Case<T, Ty>::default_)),
      args<Sequence<T, Ty>>("Sequence", &Sequence<T, Ty>::l, &Sequence<T, Ty>::t));
}

// ---- Companions of the view, one function per parameter first ----

template <class FT, class FTy, class T, class Ty>
auto map_view(const FT& ft, const FTy& fty, const view<T, Ty>& v) {
  return orvanekit::derive::map(v, ft, fty);
}
template <class FT, class FTy, class T, class Ty>
void iter_view(const FT& ft, const FTy& fty, const view<T, Ty>& v) {
  orvanekit::derive::iter(v, ft, fty);
}
template <class FT, class FTy, class T, class Ty>
bool equal_view(const FT& et, const FTy& ety, const view<T, Ty>& a, const view<T, Ty>& b) {
  return orvanekit::derive::equal(a, b, et, ety);
}
template <class FT, class FTy, class T, class Ty>
Immediate view_to_braxel(const FT& wt, const FTy& wty, Encoder& e, const view<T, Ty>& v) {
  return orvanekit::derive::to_braxel(e, v, wt, wty);
}
// The companion printer (not exported under a name of its own by the API;
// `pp_view` and `show_view` apply it).
template <class FT, class FTy, class T, class Ty>
void pp_view_companion(const FT& pt, const FTy& pty, Formatter& f, const view<T, Ty>& v) {
  orvanekit::derive::pp(f, v, pt, pty);
}
template <class FT, class FTy, class T, class Ty>
std::string show_view(const FT& pt, const FTy& pty, const view<T, Ty>& v) {
  return orvanekit::derive::show(v, pt, pty);
}

namespace detail {
[[noreturn]] void fail_view(const orvanekit::braxel::Decode::value& got);
[[noreturn]] void no_more_elements();
[[noreturn]] void fail_pair();
[[noreturn]] void fail_option();
// The argument counts the fourteen forms need.
inline constexpr std::int64_t view_arity[14] = {1, 3, 2, 1, 1, 3, 3, 2, 1, 2, 2, 2, 3, 2};

// Reads the item under the cursor with r, then steps past it.
template <class R>
auto take(orvanekit::braxel::Decode::cursor& c, R&& r) {
  if (c.num_items <= 0) no_more_elements();
  auto v = r(c.off);
  orvanekit::braxel::Decode::consume(c);
  return v;
}
template <class R>
auto list_at(Decoder& d, Offset o, R&& r) {
  auto c = orvanekit::braxel::Decode::array(d, o);
  return orvanekit::braxel::Decode::to_list_of([&](Offset io) { return r(d, io); }, c);
}
template <class R>
auto option_at(Decoder& d, Offset o, R&& r) {
  namespace Dec = orvanekit::braxel::Decode;
  using X = std::remove_cvref_t<std::invoke_result_t<R&, Decoder&, Offset>>;
  Dec::value v = Dec::read(d, o);
  if (std::holds_alternative<Dec::Null>(v)) return std::optional<X>{};
  if (const auto* a = std::get_if<Dec::Array>(&v); a && a->c.num_items == 1) return std::optional<X>{r(d, a->c.off)};
  fail_option();
}
template <class RA, class RT>
auto pair_at(Decoder& d, Offset o, const RA& ra, const RT& rt) {
  auto c = orvanekit::braxel::Decode::array(d, o);
  if (c.num_items != 2) fail_pair();
  auto a = ra(d, c.off);
  orvanekit::braxel::Decode::consume(c);
  auto b = rt(d, c.off);
  return std::make_pair(std::move(a), std::move(b));
}
}  // namespace detail

// The view reader below, with the constants read by rc.
template <class RT, class RTy, class RC>
auto view_of_braxel_with(const RT& rt, const RTy& rty, const RC& rc, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  namespace Cmn = ::orvanex::api::common;
  using T = std::remove_cvref_t<std::invoke_result_t<const RT&, Decoder&, Offset>>;
  using Ty = std::remove_cvref_t<std::invoke_result_t<const RTy&, Decoder&, Offset>>;
  using V = view<T, Ty>;
  using detail::take;
  orvanekit::common::Depth_guard guard;
  Dec::value got = Dec::read(d, o);
  const auto* cn = std::get_if<Dec::CstorN>(&got);
  if (cn == nullptr || cn->idx < 0 || cn->idx > 13 || cn->c.num_items < detail::view_arity[cn->idx])
    detail::fail_view(got);
  Dec::cursor c = cn->c;
  auto term = [&](Offset x) { return rt(d, x); };
  auto terms = [&](Offset x) { return detail::list_at(d, x, rt); };
  auto sym = [&](Offset x) { return Cmn::Applied_symbol::t_poly_of_braxel(rty, d, x); };
  auto rows = [&](Offset x) {
    return detail::list_at(d, x, [&](Decoder& dd, Offset y) {
      return detail::pair_at(
          dd, y, [&](Decoder& d3, Offset z) { return Cmn::Applied_symbol::t_poly_of_braxel(rty, d3, z); }, rt);
    });
  };
  auto opt_term = [&](Offset x) { return detail::option_at(d, x, rt); };
  auto int_ = [&](Offset x) { return Dec::int_truncate(d, x); };
  switch (cn->idx) {
    case 0:
      return V{Const<T, Ty>{take(c, [&](Offset x) { return rc(d, x); })}};
    case 1: {
      T a = take(c, term);
      T b = take(c, term);
      T e = take(c, term);
      return V{If<T, Ty>{std::move(a), std::move(b), std::move(e)}};
    }
    case 2: {
      T f = take(c, term);
      auto l = take(c, terms);
      return V{Apply<T, Ty>{std::move(f), std::move(l)}};
    }
    case 3:
      return V{Var<T, Ty>{take(c, [&](Offset x) { return Cmn::Var::t_poly_of_braxel(rty, d, x); })}};
    case 4:
      return V{Sym<T, Ty>{take(c, sym)}};
    case 5: {
      auto s = take(c, sym);
      auto args = take(c, terms);
      auto labels = take(c, [&](Offset x) {
        return detail::option_at(d, x, [](Decoder& dd, Offset y) { return detail::list_at(dd, y, Uid::of_braxel); });
      });
      return V{Construct<T, Ty>{std::move(s), std::move(args), std::move(labels)}};
    }
    case 6: {
      auto s = take(c, sym);
      std::int64_t i = take(c, int_);
      T t = take(c, term);
      return V{Destruct<T, Ty>{std::move(s), i, std::move(t)}};
    }
    case 7: {
      auto s = take(c, sym);
      T t = take(c, term);
      return V{Is_a<T, Ty>{std::move(s), std::move(t)}};
    }
    case 8:
      return V{Tuple<T, Ty>{take(c, terms)}};
    case 9: {
      auto s = take(c, sym);
      T t = take(c, term);
      return V{Field<T, Ty>{std::move(s), std::move(t)}};
    }
    case 10: {
      std::int64_t i = take(c, int_);
      T t = take(c, term);
      return V{Tuple_field<T, Ty>{i, std::move(t)}};
    }
    case 11: {
      auto r = take(c, rows);
      auto rest = take(c, opt_term);
      return V{Record<T, Ty>{std::move(r), std::move(rest)}};
    }
    case 12: {
      T u = take(c, term);
      auto cs = take(c, rows);
      auto def = take(c, opt_term);
      return V{Case<T, Ty>{std::move(u), std::move(cs), std::move(def)}};
    }
    default: {
      auto l = take(c, terms);
      T t = take(c, term);
      return V{Sequence<T, Ty>{std::move(l), std::move(t)}};
    }
  }
}

// Reads a view: a constructor with arguments whose index is 0 to 13 and whose
// argument count is at least the form's (extra arguments are ignored); sub-terms
// with rt, the types of variables and symbols with rty.
template <class RT, class RTy>
auto view_of_braxel(const RT& rt, const RTy& rty, Decoder& d, Offset o) {
  return view_of_braxel_with(
      rt, rty, [](Decoder& dd, Offset x) { return ::orvanex::api::Const::of_braxel(dd, x); }, d, o);
}

// The view hash: FNV-1 combiners with the tags 1, 2, 4, 10, 11, 15, 16, 17,
// 20, 30, 31, 40, 50 and 100; sub-terms hashed by f, never descended into here.
template <class F, class T>
std::int64_t hash_view(const F& f, const view<T, Type::t>& v) {
  namespace As = ::orvanex::api::mir::Applied_symbol;
  using Ty = Type::t;
  auto list = [&](const std::vector<T>& l) { return Hash::hash_list(f, l); };
  auto pair = [&](const std::pair<applied<Ty>, T>& p) { return Hash::combine2(As::hash(p.first), f(p.second)); };
  auto opt = [&](const std::optional<T>& o) { return o ? Hash::combine2(43, f(*o)) : std::int64_t{42}; };
  return orvanekit::common::match(
      v, [&](const Const<T, Ty>& a) { return Hash::combine2(1, ::orvanex::api::Const::hash(a.c)); },
      [&](const If<T, Ty>& a) { return Hash::combine4(2, f(a.cond), f(a.then_), f(a.else_)); },
      [&](const Apply<T, Ty>& a) { return Hash::combine3(4, f(a.f), list(a.l)); },
      [&](const Var<T, Ty>& a) { return Hash::combine2(10, Uid::hash(a.v.id)); },
      [&](const Sym<T, Ty>& a) { return Hash::combine2(11, As::hash(a.s)); },
      [&](const Construct<T, Ty>& a) {
        std::int64_t lh = a.labels ? Hash::combine2(43, Hash::hash_list(Uid::hash, *a.labels)) : 42;
        return Hash::combine4(15, As::hash(a.c), list(a.args), lh);
      },
      [&](const Destruct<T, Ty>& a) { return Hash::combine4(16, As::hash(a.c), Hash::hash_int(a.i), f(a.t)); },
      [&](const Is_a<T, Ty>& a) { return Hash::combine3(17, As::hash(a.c), f(a.t)); },
      [&](const Tuple<T, Ty>& a) { return Hash::combine2(20, list(a.l)); },
      [&](const Field<T, Ty>& a) { return Hash::combine3(30, As::hash(a.f), f(a.t)); },
      [&](const Tuple_field<T, Ty>& a) { return Hash::combine3(31, Hash::hash_int(a.i), f(a.t)); },
      [&](const Record<T, Ty>& a) { return Hash::combine3(40, Hash::hash_list(pair, a.rows), opt(a.rest)); },
      [&](const Case<T, Ty>& a) { return Hash::combine4(50, f(a.u), Hash::hash_list(pair, a.cases), opt(a.default_)); },
      [&](const Sequence<T, Ty>& a) { return Hash::combine3(100, list(a.l), f(a.t)); });
}

// ---- Terms ----

inline constexpr std::int64_t dummy_generation = -42;
using generation_t = std::int64_t;

struct node;

// A MIR term: a handle to an immutable node that lives in its state's arena
// (see cons_table.hpp); copying it copies a pointer.
class t {
 public:
  const node& operator*() const noexcept { return *p_; }
  const node* operator->() const noexcept { return p_; }
  const node* get() const noexcept { return p_; }
  bool same(const t& o) const noexcept { return p_ == o.p_; }

  explicit t(const node* p) noexcept : p_(p) {}

 private:
  const node* p_;
};

using term = t;

// The forms at MIR terms and types.
namespace V {
using view = Term::view<Term::t, Type::t>;
using Const = Term::Const<Term::t, Type::t>;
using If = Term::If<Term::t, Type::t>;
using Apply = Term::Apply<Term::t, Type::t>;
using Var = Term::Var<Term::t, Type::t>;
using Sym = Term::Sym<Term::t, Type::t>;
using Construct = Term::Construct<Term::t, Type::t>;
using Destruct = Term::Destruct<Term::t, Type::t>;
using Is_a = Term::Is_a<Term::t, Type::t>;
using Tuple = Term::Tuple<Term::t, Type::t>;
using Field = Term::Field<Term::t, Type::t>;
using Tuple_field = Term::Tuple_field<Term::t, Type::t>;
using Record = Term::Record<Term::t, Type::t>;
using Case = Term::Case<Term::t, Type::t>;
using Sequence = Term::Sequence<Term::t, Type::t>;
}  // namespace V

// A term's sub-anchor: most terms have none, so a node keeps a pointer to one
// stored beside it in the state's arena.  Reads like a std::optional.
class sub_anchor_ref {
 public:
  sub_anchor_ref() = default;
  sub_anchor_ref(std::nullopt_t) noexcept {}
  explicit sub_anchor_ref(const Sub_anchor::t* p) noexcept : p_(p) {}
  bool has_value() const noexcept { return p_ != nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  const Sub_anchor::t& operator*() const noexcept { return *p_; }
  const Sub_anchor::t* operator->() const noexcept { return p_; }
  const Sub_anchor::t& value() const;
  operator std::optional<Sub_anchor::t>() const {
    return p_ ? std::optional<Sub_anchor::t>(*p_) : std::optional<Sub_anchor::t>();
  }

 private:
  const Sub_anchor::t* p_ = nullptr;
};

struct node {
  V::view view;
  Type::t ty;
  std::int64_t generation;
  sub_anchor_ref sub_anchor;
};

// The serialised form of a term: the term less its generation.
struct ser {
  V::view view;
  Type::t ty;
  std::optional<Sub_anchor::t> sub_anchor;
};

// ---- States ----

using table = Cons_table<node>;

struct state {
  Type::state ty_st;
  std::shared_ptr<table> tbl;  // none in the dummy state
  std::int64_t generation = dummy_generation;
};

// A new state: the next term generation, a table sized for about `size`
// terms, and a type state of its own (the next type generation).
state create(std::size_t size = 16);
inline std::int64_t generation(const state& st) noexcept { return st.generation; }
inline const Type::state& ty_st(const state& st) noexcept { return st.ty_st; }
// {the dummy type state; no table; -42}
extern const state dummy;
const orvanekit::braxel::Decode::hmap_key<state>& key();
// Attaches the state's type state under the type key, then the state itself.
void add_to_dec(Decoder& d, const state& st);
// The attached term state; none: Failure "MIR term: no state in the decoder".
const state& get_from_dec_exn(const Decoder& d);

// The term of this view, type and sub-anchor in the state (the stored one
// when there is one).  Nothing checks that the parts belong to the state.
t make(const state& st, V::view v, Type::t ty, std::optional<Sub_anchor::t> sub_anchor = std::nullopt);
t set_sub_anchor(const state& st, const t& x, Sub_anchor::t sa);
inline const V::view& view_of(const t& x) noexcept { return x->view; }

bool equal(const t& a, const t& b);
std::int64_t hash(const t& x);
int compare(const t& a, const t& b);
inline bool belongs(const state& st, const t& x) noexcept { return st.generation == x->generation; }
// The term rebuilt in the state; rebuilt terms carry no sub-anchor.
t transfer(const state& st, const t& x);

ser ser_of_term(const t& x);
t ser_to_term(const state& st, ser s);
bool equal_ser(const ser& a, const ser& b);

// ---- Printers ----

// { view = ...; ty = ...; generation = 0; sub_anchor = None }
void pp_record(Formatter& f, const t& x);
extern void (*pp_ref)(Formatter&, const t&);
inline void pp(Formatter& f, const t& x) { pp_ref(f, x); }
std::string show(const t& x);
inline void pp_term(Formatter& f, const t& x) { pp(f, x); }
std::string show_term(const t& x);

using type_printer = std::function<void(Formatter&, const Type::t&)>;
using view_printer = void (*)(void (*)(Formatter&, const t&), const type_printer&, Formatter&, const V::view&);
extern view_printer pp_view_ref;
// The view with `pp` for sub-terms and the given type printer.
void pp_view(const type_printer& pty, Formatter& f, const V::view& v);

void pp_ser(Formatter& f, const ser& s);
std::string show_ser(const ser& s);

void pp_generation(Formatter& f, const generation_t& g);
std::string show_generation(const generation_t& g);
inline bool equal_generation(const generation_t& a, const generation_t& b) noexcept { return a == b; }

// ---- Codecs ----

extern orvanekit::derive::Writer_cell<t> to_braxel_ref;
extern orvanekit::derive::Reader_cell<t> of_braxel_ref;
Immediate to_braxel_impl(Encoder& e, const t& x);
t of_braxel_impl(Decoder& d, Offset o);
inline Immediate to_braxel(Encoder& e, const t& x) { return to_braxel_ref(e, x); }
inline t of_braxel(Decoder& d, Offset o) { return of_braxel_ref(d, o); }

extern orvanekit::derive::Writer_cell<t> term_to_braxel_ref;
extern orvanekit::derive::Reader_cell<t> term_of_braxel_ref;
inline Immediate term_to_braxel(Encoder& e, const t& x) { return term_to_braxel_ref(e, x); }
inline t term_of_braxel(Decoder& d, Offset o) { return term_of_braxel_ref(d, o); }

extern orvanekit::derive::Writer_cell<ser> ser_to_braxel_ref;
extern orvanekit::derive::Reader_cell<ser> ser_of_braxel_ref;
inline Immediate ser_to_braxel(Encoder& e, const ser& s) { return ser_to_braxel_ref(e, s); }
inline ser ser_of_braxel(Decoder& d, Offset o) { return ser_of_braxel_ref(d, o); }

extern orvanekit::derive::Writer_cell<generation_t> generation_to_braxel_ref;
extern orvanekit::derive::Reader_cell<generation_t> generation_of_braxel_ref;
inline Immediate generation_to_braxel(Encoder& e, const generation_t& g) { return generation_to_braxel_ref(e, g); }
inline generation_t generation_of_braxel(Decoder& d, Offset o) { return generation_of_braxel_ref(d, o); }

// ---- Containers ----

using Hasher = Keyed::Hasher<t, &hash>;
using Equal = Keyed::Equal<t, &equal>;
using Less = Keyed::Less<t, &compare>;
namespace Tbl {
template <class X>
using t = std::unordered_map<Term::t, X, Hasher, Equal>;
}
namespace Map {
template <class X>
using t = std::map<Term::t, X, Less>;
}
namespace Set {
using t = std::set<Term::t, Less>;
}

// Fills the codec cells (those of t wrapped in the sharing caches) and
// registers the declarations, once.
void init();

}  // namespace orvanex::api::mir::Term

namespace orvanekit::derive {
constexpr Ops<orvanex::api::mir::Term::t> derive_ops(Tag<orvanex::api::mir::Term::t>) {
  namespace Term = orvanex::api::mir::Term;
  return {"Orvanex_api_mir__Term", "t", &Term::pp, &Term::equal, &Term::compare, &Term::to_braxel, &Term::of_braxel};
}
}  // namespace orvanekit::derive

namespace orvanekit::braxel::Decode {
template <>
struct cache_traits<orvanex::api::mir::Term::t>
    : orvanex::api::mir::Keyed::Node_cache_traits<orvanex::api::mir::Term::t, orvanex::api::mir::Term::node> {};
}  // namespace orvanekit::braxel::Decode
