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
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

// The items of a list in a view (a constructor's arguments, an
// application's arguments), read like a const std::vector.  A stored term's
// list is kept in its state's arena beside the node, and a copy of the view
// borrows it (no allocation, no copy of the items); one made from a vector,
// as a caller builds a view before `make`, owns its items.
template <class T>
class list_ref {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = const T*;
  using const_iterator = const T*;

  list_ref() noexcept = default;
  list_ref(std::vector<T> v) { adopt<true>(v); }  // NOLINT: reads as the vector it was made from
  list_ref(std::initializer_list<T> l) { adopt<false>(l); }
  // A list of n items at p, kept elsewhere for as long as the list is used.
  static list_ref borrow(const T* p, std::size_t n) noexcept {
    list_ref r;
    r.p_ = n != 0 ? p : nullptr;
    r.n_ = n << 1;
    return r;
  }
  list_ref(const list_ref& o) {
    if (o.owned()) {
      adopt<false>(o);
    } else {
      p_ = o.p_;
      n_ = o.n_;
    }
  }
  list_ref(list_ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  list_ref& operator=(list_ref o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    return *this;
  }
  ~list_ref() { release(); }

  std::size_t size() const noexcept { return n_ >> 1; }
  bool empty() const noexcept { return size() == 0; }
  const T* data() const noexcept { return p_; }
  const T* begin() const noexcept { return p_; }
  const T* end() const noexcept { return p_ + size(); }
  const T& operator[](std::size_t i) const noexcept { return p_[i]; }
  const T& front() const noexcept { return p_[0]; }
  const T& back() const noexcept { return p_[size() - 1]; }
  operator std::span<const T>() const noexcept { return {p_, size()}; }  // NOLINT: reads as its items

  bool owned() const noexcept { return (n_ & 1) != 0; }
  // Owned items handed to keep (which copies them somewhere lasting and
  // returns where: keep(const T* items, std::size_t n)); the list then
  // borrows them.
  template <class Keep>
  void keep_with(Keep&& keep) {
    if (!owned()) return;
    const T* kept = keep(p_, size());
    const std::size_t n = size();
    release();
    p_ = kept;
    n_ = n << 1;
  }

 private:
  template <bool Move, class R>
  void adopt(R& items) {
    const std::size_t n = items.size();
    if (n == 0) return;
    std::allocator<T> a;
    T* q = a.allocate(n);
    try {
      if constexpr (Move) std::uninitialized_move(items.begin(), items.end(), q);
      else std::uninitialized_copy(items.begin(), items.end(), q);
    } catch (...) {
      a.deallocate(q, n);
      throw;
    }
    p_ = q;
    n_ = (n << 1) | 1;
  }
  void release() noexcept {
    if (!owned()) return;
    T* q = const_cast<T*>(p_);
    std::destroy_n(q, size());
    std::allocator<T>().deallocate(q, size());
    p_ = nullptr;
    n_ = 0;
  }

  const T* p_ = nullptr;
  std::size_t n_ = 0;  // the size, shifted left by one; the low bit: owned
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
  list_ref<T> l;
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
  list_ref<T> args;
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
  orvanekit::common::Opt_box<T> default_;  // out of line: the largest form stays at five words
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

// The walkers take a view's list for a list.
namespace orvanekit::derive {
template <class T>
inline constexpr bool is_vector_v<orvanex::api::mir::Term::list_ref<T>> = true;
}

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

// ---- The view's forms, from its description ----
//
// Each form is known by its alternative (its name), never by its position:
// its position, its name and the number of items it is written with come
// from the description above, and `with_items` is the one walk over a form's
// items, in the order the description gives them, which is the order in
// which they are written and read.  The reader, the hash, the iteration over
// sub-terms and the search for a term's symbol all go through it.

namespace detail {

[[noreturn]] void fail_view(const orvanekit::braxel::Decode::value& got);

template <class V>
using view_desc_t = std::remove_cvref_t<decltype(orvanekit::derive::desc_of<V>)>;

// The position of the form Alt among the view's alternatives.
template <class V, class Alt>
constexpr std::size_t form_index_of() {
  using Base = typename view_desc_t<V>::base;
  std::size_t at = std::variant_size_v<Base>;
  orvanekit::derive::for_index<std::variant_size_v<Base>>([&](auto i) {
    if constexpr (std::is_same_v<std::variant_alternative_t<i, Base>, Alt>) at = i;
  });
  return at;
}
template <class V, class Alt>
inline constexpr std::size_t form_index = form_index_of<V, Alt>();

template <class V, class Alt>
constexpr const auto& form_desc() {
  static_assert(form_index<V, Alt> < view_desc_t<V>::size, "not a form of the view");
  return std::get<form_index<V, Alt>>(orvanekit::derive::desc_of<V>.cstors);
}
template <class V, class Alt>
inline constexpr std::string_view form_name = form_desc<V, Alt>().name;
// The number of items the form is written with: a reader needs at least as
// many arguments (more are ignored).
template <class V, class Alt>
inline constexpr std::int64_t form_arity =
    static_cast<std::int64_t>(std::remove_cvref_t<decltype(form_desc<V, Alt>())>::arity);

// Calls f with an std::integral_constant per item of the form, in order.
template <class V, class Alt, class F>
decltype(auto) with_items(F&& f) {
  return [&]<std::size_t... K>(std::index_sequence<K...>) -> decltype(auto) {
    return f(std::integral_constant<std::size_t, K>{}...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(form_desc<V, Alt>().items)>>>{});
}

// The member of the form that its K-th item is.
template <class V, class Alt, std::size_t K>
inline constexpr auto item_ptr = std::get<K>(form_desc<V, Alt>().items).ptr;

// Calls f with the items of a (a value of one of V's forms), in order.
template <class V, class A, class F>
decltype(auto) apply_items(A& a, F&& f) {
  using Alt = std::remove_const_t<A>;
  return with_items<V, Alt>([&](auto... k) -> decltype(auto) { return f(a.*item_ptr<V, Alt, k>...); });
}

// Calls f(std::type_identity<Alt>{}) for the form at position idx; none is
// the reader's failure on the value read, got.
template <class V, std::size_t I = 0, class F>
V with_form_at(std::int64_t idx, const F& f, const orvanekit::braxel::Decode::value& got) {
  using Base = typename view_desc_t<V>::base;
  if constexpr (I == std::variant_size_v<Base>) {
    fail_view(got);
  } else {
    if (idx == static_cast<std::int64_t>(I)) return f(std::type_identity<std::variant_alternative_t<I, Base>>{});
    return with_form_at<V, I + 1>(idx, f, got);
  }
}

}  // namespace detail

// ---- Companions of the view, one function per parameter first ----

template <class FT, class FTy, class T, class Ty>
auto map_view(const FT& ft, const FTy& fty, const view<T, Ty>& v) {
  return orvanekit::derive::map(v, ft, fty);
}
// ft on every sub-term and fty on every type, form items first to last.
template <class FT, class FTy, class T, class Ty>
void iter_view(const FT& ft, const FTy& fty, const view<T, Ty>& v) {
  using V = view<T, Ty>;
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(v, [&](const auto& a) {
    using Alt = std::remove_cvref_t<decltype(a)>;
    constexpr int form = static_cast<int>(detail::form_index<V, Alt>);
    detail::with_items<V, Alt>([&](auto... k) {
      (orvanekit::derive::iter_shaped<orvanekit::derive::item_shape_t<V, form, k>>(a.*detail::item_ptr<V, Alt, k>, ft,
                                                                                   fty),
       ...);
    });
  });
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
[[noreturn]] void no_more_elements();
[[noreturn]] void fail_option();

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

// Reads the K-th item of the form Alt under the cursor, then steps past it:
// the constant with rc, everything else as the description says (sub-terms
// and types with the readers in ps).
template <class V, class Alt, std::size_t K, class Ps, class RC>
auto read_item(Decoder& d, orvanekit::braxel::Decode::cursor& c, const Ps& ps, const RC& rc) {
  using Item = std::remove_cvref_t<decltype(std::declval<Alt&>().*item_ptr<V, Alt, K>)>;
  if constexpr (std::is_same_v<Item, ::orvanex::api::Const::t>) {
    return take(c, [&](Offset x) { return rc(d, x); });
  } else {
    return orvanekit::derive::read_detail::next<V, static_cast<int>(form_index<V, Alt>), K>(d, c, ps);
  }
}
}  // namespace detail

// The view reader below, with the constants read by rc, from the value read
// at the view's offset.
template <class RT, class RTy, class RC>
auto view_of_value_with(const RT& rt, const RTy& rty, const RC& rc, Decoder& d,
                        const orvanekit::braxel::Decode::value& got) {
  namespace Dec = orvanekit::braxel::Decode;
  using T = std::remove_cvref_t<std::invoke_result_t<const RT&, Decoder&, Offset>>;
  using Ty = std::remove_cvref_t<std::invoke_result_t<const RTy&, Decoder&, Offset>>;
  using V = view<T, Ty>;
  const auto* cn = std::get_if<Dec::CstorN>(&got);
  if (cn == nullptr) detail::fail_view(got);
  const auto ps = std::forward_as_tuple(rt, rty);
  Dec::cursor c = cn->c;
  return detail::with_form_at<V>(
      cn->idx,
      [&](auto form) -> V {
        using Alt = typename decltype(form)::type;
        if (c.num_items < detail::form_arity<V, Alt>) detail::fail_view(got);
        return V{detail::with_items<V, Alt>([&](auto... k) {
          // Braced: the items are read in order.
          return Alt{detail::read_item<V, Alt, k>(d, c, ps, rc)...};
        })};
      },
      got);
}

// The view reader below, with the constants read by rc.
template <class RT, class RTy, class RC>
auto view_of_braxel_with(const RT& rt, const RTy& rty, const RC& rc, Decoder& d, Offset o) {
  orvanekit::common::Depth_guard guard;
  return view_of_value_with(rt, rty, rc, d, orvanekit::braxel::Decode::read(d, o));
}

// Reads a view: a constructor with arguments whose index is a form's and whose
// argument count is at least the form's (extra arguments are ignored); sub-terms
// with rt, the types of variables and symbols with rty.
template <class RT, class RTy>
auto view_of_braxel(const RT& rt, const RTy& rty, Decoder& d, Offset o) {
  return view_of_braxel_with(
      rt, rty, [](Decoder& dd, Offset x) { return ::orvanex::api::Const::of_braxel(dd, x); }, d, o);
}

namespace detail {
// The view hash's tag of each form.
inline constexpr std::pair<std::string_view, std::int64_t> view_hash_tags[] = {
    {"Const", 1},        {"If", 2},        {"Apply", 4}, {"Var", 10},        {"Sym", 11},
    {"Construct", 15},   {"Destruct", 16}, {"Is_a", 17}, {"Tuple", 20},      {"Field", 30},
    {"Tuple_field", 31}, {"Record", 40},   {"Case", 50}, {"Sequence", 100}};
constexpr std::int64_t view_hash_tag(std::string_view form) {
  for (const auto& [name, tag] : view_hash_tags)
    if (name == form) return tag;
  return -1;
}
}  // namespace detail

// The view hash: an FNV-1 combiner of the form's tag (above) and the hashes of
// its items, sub-terms hashed by f, never descended into here.  A variable
// hashes as its identifier, a symbol as an applied symbol, an integer by
// `hash_int`, a list by `hash_list`, an option 42 or (43, the value), a row as
// the pair of its symbol's and its term's hashes.
template <class F, class T>
std::int64_t hash_view(const F& f, const view<T, Type::t>& v) {
  namespace As = ::orvanex::api::mir::Applied_symbol;
  using Ty = Type::t;
  using V = view<T, Ty>;
  auto item = [&](const auto& x) -> std::int64_t {
    using X = std::remove_cvref_t<decltype(x)>;
    if constexpr (std::is_same_v<X, T>) {
      return f(x);
    } else if constexpr (std::is_same_v<X, std::vector<T>> || std::is_same_v<X, list_ref<T>>) {
      return Hash::hash_list(f, x);
    } else if constexpr (std::is_same_v<X, std::optional<T>> || std::is_same_v<X, orvanekit::common::Opt_box<T>>) {
      return x ? Hash::combine2(43, f(*x)) : std::int64_t{42};
    } else if constexpr (std::is_same_v<X, ::orvanex::api::Const::t>) {
      return ::orvanex::api::Const::hash(x);
    } else if constexpr (std::is_same_v<X, ::orvanex::api::common::Var::t_poly<Ty>>) {
      return Uid::hash(x.id);
    } else if constexpr (std::is_same_v<X, applied_ref<Ty>>) {
      return As::hash(*x);
    } else if constexpr (std::is_same_v<X, std::int64_t>) {
      return Hash::hash_int(x);
    } else if constexpr (std::is_same_v<X, std::vector<std::pair<applied<Ty>, T>>>) {
      return Hash::hash_list([&](const auto& p) { return Hash::combine2(As::hash(p.first), f(p.second)); }, x);
    } else {
      static_assert(std::is_same_v<X, orvanekit::common::Opt_box<std::vector<Uid::t>>>, "an item without a hash");
      return x ? Hash::combine2(43, Hash::hash_list(Uid::hash, *x)) : std::int64_t{42};
    }
  };
  return orvanekit::common::match(v, [&](const auto& a) {
    using Alt = std::remove_cvref_t<decltype(a)>;
    constexpr std::int64_t tag = detail::view_hash_tag(detail::form_name<V, Alt>);
    static_assert(tag >= 0, "every form has a hash tag");
    return detail::apply_items<V>(a, [&](const auto&... x) {
      constexpr std::size_t n = sizeof...(x);
      if constexpr (n == 1) {
        return Hash::combine2(tag, item(x)...);
      } else if constexpr (n == 2) {
        return Hash::combine3(tag, item(x)...);
      } else {
        static_assert(n == 3, "a form of one to three items");
        return Hash::combine4(tag, item(x)...);
      }
    });
  });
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

// A term's sub-anchor: most terms have none, so a node names one by a number
// into a process-wide store (0: none), half a word where a pointer would take
// a whole one.  The number is released when its node's arena is freed (see
// memory.hpp).  Reads like a std::optional.
class sub_anchor_ref {
 public:
  sub_anchor_ref() = default;
  sub_anchor_ref(std::nullopt_t) noexcept {}
  // A sub-anchor stored in the store, until its number is released.
  static sub_anchor_ref keep(Sub_anchor::t sa);
  // Its number in the store (0: none).
  std::uint32_t number() const noexcept { return n_; }
  bool has_value() const noexcept { return n_ != 0; }
  explicit operator bool() const noexcept { return n_ != 0; }
  const Sub_anchor::t& operator*() const noexcept { return *get(); }
  const Sub_anchor::t* operator->() const noexcept { return get(); }
  const Sub_anchor::t& value() const;
  operator std::optional<Sub_anchor::t>() const {
    return n_ != 0 ? std::optional<Sub_anchor::t>(*get()) : std::optional<Sub_anchor::t>();
  }

 private:
  const Sub_anchor::t* get() const noexcept;
  std::uint32_t n_ = 0;
};

// A term's node: 64 bytes.  Its structural hash sits in the view's tail
// padding (see `Merkle`).  States are numbered by 32-bit generations (a state
// past them fails to be made), held here as half a word.
struct node {
  // The hash worked out from the parts.
  node(V::view v, Type::t ty, std::int32_t g, sub_anchor_ref sa);
  // h: the parts' hash, worked out already.
  node(V::view v, Type::t ty, std::int32_t g, sub_anchor_ref sa, std::uint64_t h)
      : view(std::move(v)), merkle(h), ty(std::move(ty)), generation(g), sub_anchor(sa) {}

  [[no_unique_address]] V::view view;
  Merkle merkle;
  Type::t ty;
  std::int32_t generation;
  sub_anchor_ref sub_anchor;
};
static_assert(sizeof(node) == 64, "the hash sits in the view's tail padding");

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
// terms, and a type state of its own (the next type generation), sized for a
// few types and grown as they come.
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

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& x);
t of_braxel_impl(Decoder& d, Offset o);

// The `term` alias's own cells, whose bodies go through the term codec.
ORVANEKIT_DERIVE_CODEC_(t, term_to_braxel, term_of_braxel, term_to_braxel_ref, term_of_braxel_ref, term_codec_cell)

ORVANEKIT_DERIVE_CODEC(ser)

ORVANEKIT_DERIVE_CODEC_(generation_t, generation_to_braxel, generation_of_braxel, generation_to_braxel_ref,
                        generation_of_braxel_ref, generation_codec_cell)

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
