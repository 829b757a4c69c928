// The generic shape of types and of type definitions, parameterised so that
// each representation (MIR types, declarations) instantiates it:
//
//   view<Lbl, V, T>     Var v | Arrow (lbl, arg, ret) | Tuple ts | Constr (uid, args)
//   decl<Id, T, A>      Algebraic rows | Record rows | Alias {target; reexport_def}
//                       | Skolem | Builtin Builtin.Ty.t | Other
//   adt_row<Id, T>      { c; labels; args; doc }
//   rec_row<Id, T>      { f; ty; doc }
//   def_poly<Ty>        { name; params; decl = decl<Uid, Ty, Void>; clique; timeout }
//
// The named companions take one function per parameter first, in parameter
// order (`view_to_braxel(w_lbl, w_var, w_t, e, v)`, `pp_def_poly(pp_ty, f, d)`
// ...).  Rows and views follow their descriptions; `decl` contains itself (a
// re-exported body), so its companions and those of `def_poly` that holds it
// recurse by hand with the same layouts and texts.  Only `view` has equality,
// order and a hash (`hash_view`, one level deep).  Nothing here sits behind a
// codec cell or a sharing cache; identifiers, builtin types and cliques go
// through their own cells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/src/core/builtin.hpp"
#include "api/src/core/hash.hpp"
#include "api/src/core/uid.hpp"
#include "api/src/core/uid_set.hpp"
#include "kit/src/common/stack.hpp"
#include "kit/src/derive/derive.hpp"

namespace orvanex::api::Ty_view {

// An optional value held through a shared pointer, so that a type may hold an
// optional value of itself.
template <class T>
class Opt_box {
 public:
  using value_type = T;
  // An empty box holds a null pointer.
  Opt_box() = default;
  Opt_box(std::nullopt_t) {}                                    // NOLINT: as std::optional
  // The value is moved into a new shared, immutable allocation, so copies of the box share one
  // value instead of duplicating it.
  Opt_box(T v) : p_(std::make_shared<const T>(std::move(v))) {}  // NOLINT: as std::optional
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool has_value() const noexcept { return p_ != nullptr; }
  // Precondition: has_value(). On an empty box this dereferences a null pointer.
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }

 private:
  std::shared_ptr<const T> p_;
};

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;
using orvanekit::derive::Tag;

// ---- adt_row, rec_row ----

template <class Id, class T>
struct adt_row {
  // The constructor's identifier.
  Id c;
  // Present when the constructor's arguments carry labels.
  std::optional<std::vector<Id>> labels;
  // The constructor's argument types.
  std::vector<T> args;
  std::optional<std::string> doc;
};
template <class Id, class T>
constexpr auto describe(Tag<adt_row<Id, T>>) {
  using namespace orvanekit::derive;
  using R = adt_row<Id, T>;
  // The generic walkers (Braxel, pp, show, iter, map) follow this record layout, so reordering the
  // fields changes the encoding and the printed form.
  return record(info("Orvanex_api__Ty_view", "adt_row").loc("src/core/ty_view", 3, 0, 120).params("id", "t"),
                field("c", &R::c), field("labels", &R::labels), field("args", &R::args), field("doc", &R::doc));
}

template <class Id, class T>
struct rec_row {
  // The field's identifier.
  Id f;
  // The field's type.
  T ty;
  std::optional<std::string> doc;
};
template <class Id, class T>
constexpr auto describe(Tag<rec_row<Id, T>>) {
  using namespace orvanekit::derive;
  using R = rec_row<Id, T>;
  // Field order here fixes both the encoding and the printed order of rec_row.
  return record(info("Orvanex_api__Ty_view", "rec_row").loc("src/core/ty_view", 12, 0, 90).params("id", "t"),
                field("f", &R::f), field("ty", &R::ty), field("doc", &R::doc));
}

// ---- decl ----

template <class Id, class T, class A>
struct decl;

template <class Id, class T, class A>
struct Algebraic {
  std::vector<adt_row<Id, T>> rows;
};
template <class Id, class T, class A>
struct Record {
  std::vector<rec_row<Id, T>> rows;
};
template <class Id, class T, class A>
struct Alias {
  A target;
  // The re-exported body. It is boxed because a decl cannot hold a decl directly by value.
  Opt_box<decl<Id, T, A>> reexport_def;
};
template <class Id, class T, class A>
struct Skolem {};
template <class Id, class T, class A>
struct Builtin {
  ::orvanex::api::Builtin::Ty::t ty;
};
template <class Id, class T, class A>
struct Other {};

// The alternatives' positions, 0 to 5, are the constructor indices used by every hand-written decl
// companion. Inserting or reordering an alternative shifts every switch below.
template <class Id, class T, class A>
struct decl : std::variant<Algebraic<Id, T, A>, Record<Id, T, A>, Alias<Id, T, A>, Skolem<Id, T, A>,
                           Builtin<Id, T, A>, Other<Id, T, A>> {
  using std::variant<Algebraic<Id, T, A>, Record<Id, T, A>, Alias<Id, T, A>, Skolem<Id, T, A>, Builtin<Id, T, A>,
                     Other<Id, T, A>>::variant;
};
// ---- view ----

template <class Lbl, class V, class T>
struct Var {
  V v;
};
template <class Lbl, class V, class T>
struct Arrow {
  // The label of the arrow's argument.
  Lbl lbl;
  T arg;
  T ret;
};
template <class Lbl, class V, class T>
struct Tuple {
  std::vector<T> ts;
};
template <class Lbl, class V, class T>
struct Constr {
  // Constr names its constructor by a Uid regardless of the view's parameters, so hashing it uses
  // Uid::hash directly.
  Uid::t c;
  std::vector<T> args;
};

template <class Lbl, class V, class T>
struct view : std::variant<Var<Lbl, V, T>, Arrow<Lbl, V, T>, Tuple<Lbl, V, T>, Constr<Lbl, V, T>> {
  using std::variant<Var<Lbl, V, T>, Arrow<Lbl, V, T>, Tuple<Lbl, V, T>, Constr<Lbl, V, T>>::variant;
};
template <class Lbl, class V, class T>
constexpr auto describe(Tag<view<Lbl, V, T>>) {
  using namespace orvanekit::derive;
  // Its four alternatives, in order, are the constructor indices of the generic encoding and the
  // cases of hash_view.
  return variant(info("Orvanex_api__Ty_view", "view").loc("src/core/ty_view", 35, 0, 200).params("lbl", "var", "t"),
                 args<Var<Lbl, V, T>>("Var", &Var<Lbl, V, T>::v),
                 args<Arrow<Lbl, V, T>>("Arrow", &Arrow<Lbl, V, T>::lbl, &Arrow<Lbl, V, T>::arg,
                                        &Arrow<Lbl, V, T>::ret),
                 args<Tuple<Lbl, V, T>>("Tuple", &Tuple<Lbl, V, T>::ts),
                 args<Constr<Lbl, V, T>>("Constr", &Constr<Lbl, V, T>::c, &Constr<Lbl, V, T>::args));
}

// ---- def_poly ----

template <class Ty>
struct def_poly {
  Uid::t name;
  std::vector<Uid::t> params;
  // The decl with identifiers fixed as Uid::t and alias targets as Void::t. Only the types vary,
  // through Ty.
  Ty_view::decl<Uid::t, Ty, Void::t> decl;
  std::optional<Clique::t> clique;
  // Read back with Decode::int_truncate.
  std::optional<std::int64_t> timeout;
};
// ---- Named companions ----

namespace D_ = orvanekit::derive;

// The row writers take one writer for the identifier parameter and one for the type parameter, in
// parameter order, and delegate to the description-driven encoder.
template <class FI, class FT, class Id, class T>
Immediate adt_row_to_braxel(const FI& wi, const FT& wt, Encoder& e, const adt_row<Id, T>& r) {
  return D_::to_braxel(e, r, wi, wt);
}
template <class FI, class FT>
auto adt_row_of_braxel(const FI& ri, const FT& rt, Decoder& d, Offset o) {
  // The identifier and type types of the result come from what ri and rt return.
  return D_::of_braxel_tmpl<adt_row>(d, o, ri, rt);
}
template <class FI, class FT, class Id, class T>
void pp_adt_row(const FI& pi, const FT& pt, Formatter& f, const adt_row<Id, T>& r) {
  D_::pp(f, r, pi, pt);
}
template <class FI, class FT, class Id, class T>
std::string show_adt_row(const FI& pi, const FT& pt, const adt_row<Id, T>& r) {
  return D_::show(r, pi, pt);
}
template <class FI, class FT, class Id, class T>
void iter_adt_row(const FI& fi, const FT& ft, const adt_row<Id, T>& r) {
  D_::iter(r, fi, ft);
}
template <class FI, class FT, class Id, class T>
auto map_adt_row(const FI& fi, const FT& ft, const adt_row<Id, T>& r) {
  return D_::map(r, fi, ft);
}

template <class FI, class FT, class Id, class T>
Immediate rec_row_to_braxel(const FI& wi, const FT& wt, Encoder& e, const rec_row<Id, T>& r) {
  return D_::to_braxel(e, r, wi, wt);
}
template <class FI, class FT>
auto rec_row_of_braxel(const FI& ri, const FT& rt, Decoder& d, Offset o) {
  return D_::of_braxel_tmpl<rec_row>(d, o, ri, rt);
}
template <class FI, class FT, class Id, class T>
void pp_rec_row(const FI& pi, const FT& pt, Formatter& f, const rec_row<Id, T>& r) {
  D_::pp(f, r, pi, pt);
}
template <class FI, class FT, class Id, class T>
std::string show_rec_row(const FI& pi, const FT& pt, const rec_row<Id, T>& r) {
  return D_::show(r, pi, pt);
}
template <class FI, class FT, class Id, class T>
void iter_rec_row(const FI& fi, const FT& ft, const rec_row<Id, T>& r) {
  D_::iter(r, fi, ft);
}
template <class FI, class FT, class Id, class T>
auto map_rec_row(const FI& fi, const FT& ft, const rec_row<Id, T>& r) {
  return D_::map(r, fi, ft);
}

namespace detail {

// The type a reader returns when called on a decoder and an offset. It fixes the result types of
// the hand-written decoders.
template <class F>
using read_t = std::remove_cvref_t<std::invoke_result_t<const F&, Decoder&, Offset>>;
// The type a mapping function returns for an X, used to derive the result of map_decl.
template <class F, class X>
using map_t = std::remove_cvref_t<std::invoke_result_t<const F&, const X&>>;

// These are noreturn, so callers such as option_of_braxel and decl_of_braxel may end after calling
// them without returning a value.
[[noreturn]] void fail_decl(const orvanekit::braxel::Decode::value& got);
[[noreturn]] void fail_option();
[[noreturn]] void no_more_elements();

// The offset of the cursor's item, stepping past it.
inline Offset next_item(orvanekit::braxel::Decode::cursor& c) {
  // Reading past the last item fails instead of returning an offset.
  if (c.num_items <= 0) no_more_elements();
  // The current offset is taken before consume advances the cursor.
  Offset at = c.off;
  orvanekit::braxel::Decode::consume(c);
  return at;
}

template <class Item, class P>
void pp_list(Formatter& f, const std::vector<Item>& xs, const P& p) {
  // Prints [a;b;c] in a box indented by 2, with a break after each separator and a cut before the
  // closing bracket. An empty list prints [].
  f.printf("@[<2>[");
  bool first = true;
  for (const auto& x : xs) {
    if (!first) f.printf(";@ ");
    first = false;
    p(f, x);
  }
  f.printf("@,]@]");
}

template <class X, class P>
void pp_option(Formatter& f, const X& o, const P& p) {
  // Prints None for an empty option and (Some x) otherwise, matching how the generic printer shows
  // options.
  if (!o) {
    f.string("None");
  } else {
    f.string("(Some ");
    p(f, *o);
    f.string(")");
  }
}

template <class Item, class W>
Immediate list_to_braxel(Encoder& e, const std::vector<Item>& xs, const W& w) {
  // Every item is encoded before the list itself, so the list is written after all of its items.
  std::vector<Immediate> items;
  items.reserve(xs.size());
  for (const auto& x : xs) items.push_back(w(e, x));
  return orvanekit::braxel::Encode::list(e, std::span<const Immediate>(items));
}

template <class X, class W>
Immediate option_to_braxel(Encoder& e, const X& o, const W& w) {
  // Empty becomes the null immediate and present becomes a one-item list, exactly the two shapes
  // option_of_braxel accepts.
  if (!o) return orvanekit::braxel::Immediate::null;
  std::array<Immediate, 1> one{w(e, *o)};
  return orvanekit::braxel::Encode::list(e, std::span<const Immediate>(one));
}

template <class R>
auto list_of_braxel(Decoder& d, Offset o, const R& r) {
  namespace Dec = orvanekit::braxel::Decode;
  // Items are read in order until the cursor is exhausted; an empty array gives an empty vector.
  Dec::cursor c = Dec::array(d, o);
  std::vector<read_t<R>> out;
  while (c.num_items > 0) out.push_back(r(d, next_item(c)));
  return out;
}

// Null, or an array of exactly one item.
template <class X, class R>
X option_of_braxel(Decoder& d, Offset o, const R& r) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::value v = Dec::read(d, o);
  // Null yields an empty X, whether X is std::optional or Opt_box.
  if (std::holds_alternative<Dec::Null>(v)) return X{};
  // An array of two or more items, or of any other value, is rejected rather than truncated.
  if (const auto* a = std::get_if<Dec::Array>(&v); a && a->c.num_items == 1) return X{r(d, a->c.off)};
  fail_option();
}

}  // namespace detail

// decl: Algebraic and Record as constructors 0 and 1 with the array of their
// rows, Alias as constructor 2 with the target and the option of the
// re-exported body, Skolem and Other as the immediates Cstor0 3 and 5,
// Builtin as constructor 4 with the builtin type.
template <class FI, class FT, class FA, class Id, class T, class A>
Immediate decl_to_braxel(const FI& wi, const FT& wt, const FA& wa, Encoder& e, const decl<Id, T, A>& v) {
  namespace Enc = orvanekit::braxel::Encode;
  orvanekit::common::Depth_guard guard;
  // The switch goes by the alternative's position, which is why decl's variant order must match
  // the constructor indices 0 to 5.
  const auto& var = static_cast<const typename decl<Id, T, A>::variant&>(v);
  switch (var.index()) {
    case 0: {
      // Algebraic becomes constructor 0 whose single argument is the list of encoded adt_rows.
      Immediate rows = detail::list_to_braxel(e, std::get<0>(var).rows, [&](Encoder& ee, const adt_row<Id, T>& r) {
        return adt_row_to_braxel(wi, wt, ee, r);
      });
      return Enc::cstor(e, 0, {rows});
    }
    case 1: {
      Immediate rows = detail::list_to_braxel(e, std::get<1>(var).rows, [&](Encoder& ee, const rec_row<Id, T>& r) {
        return rec_row_to_braxel(wi, wt, ee, r);
      });
      return Enc::cstor(e, 1, {rows});
    }
    case 2: {
      const auto& a = std::get<2>(var);
      std::array<Immediate, 2> args;
      // The re-exported body is encoded, recursively, before the target. The arguments are
      // nevertheless placed as [target; reexport_def], which is the order decl_of_braxel reads
      // them in.
      args[1] = detail::option_to_braxel(e, a.reexport_def, [&](Encoder& ee, const decl<Id, T, A>& x) {
        return decl_to_braxel(wi, wt, wa, ee, x);
      });
      args[0] = wa(e, a.target);
      return Enc::cstor(e, 2, std::span<const Immediate>(args));
    }
    case 3:
      // Skolem and Other carry no arguments; decl_of_braxel expects them back as the argument-less
      // Cstor0 values 3 and 5.
      return Enc::cstor(e, 3, {});
    case 4:
      // The builtin type goes through its own codec, not through wi, wt or wa.
      return Enc::cstor(e, 4, {::orvanex::api::Builtin::Ty::to_braxel(e, std::get<4>(var).ty)});
    default:
      return Enc::cstor(e, 5, {});
  }
}

template <class FI, class FT, class FA>
auto decl_of_braxel(const FI& ri, const FT& rt, const FA& ra, Decoder& d, Offset o)
    -> decl<detail::read_t<FI>, detail::read_t<FT>, detail::read_t<FA>> {
  namespace Dec = orvanekit::braxel::Decode;
  using Id = detail::read_t<FI>;
  using T = detail::read_t<FT>;
  using A = detail::read_t<FA>;
  using Dl = decl<Id, T, A>;
  orvanekit::common::Depth_guard guard;
  Dec::value v = Dec::read(d, o);
  // Only indices 3 and 5 are accepted without arguments. Any other argument-less constructor falls
  // through to fail_decl.
  if (const auto* c0 = std::get_if<Dec::Cstor0>(&v)) {
    if (c0->idx == 3) return Dl{Skolem<Id, T, A>{}};
    if (c0->idx == 5) return Dl{Other<Id, T, A>{}};
  } else if (const auto* cn = std::get_if<Dec::CstorN>(&v)) {
    Dec::cursor c = cn->c;
    switch (cn->idx) {
      case 0:
        // Each case requires at least the number of arguments it reads. Extra arguments are
        // accepted and ignored.
        if (c.num_items < 1) break;
        return Dl{Algebraic<Id, T, A>{detail::list_of_braxel(
            d, c.off, [&](Decoder& dd, Offset oo) { return adt_row_of_braxel(ri, rt, dd, oo); })}};
      case 1:
        if (c.num_items < 1) break;
        return Dl{Record<Id, T, A>{detail::list_of_braxel(
            d, c.off, [&](Decoder& dd, Offset oo) { return rec_row_of_braxel(ri, rt, dd, oo); })}};
      case 2: {
        if (c.num_items < 2) break;
        // The target is read first, then the option of the re-exported body, which is decoded by
        // recursing into decl_of_braxel with the same readers.
        A target = ra(d, detail::next_item(c));
        auto re = detail::option_of_braxel<Opt_box<Dl>>(
            d, detail::next_item(c), [&](Decoder& dd, Offset oo) { return decl_of_braxel(ri, rt, ra, dd, oo); });
        return Dl{Alias<Id, T, A>{std::move(target), std::move(re)}};
      }
      case 4:
        if (c.num_items < 1) break;
        return Dl{Builtin<Id, T, A>{::orvanex::api::Builtin::Ty::of_braxel(d, c.off)}};
      // Index 3 or 5 with arguments, or any unknown index, ends in fail_decl.
      default:
        break;
    }
  }
  // Reached for every value not matched above, such as an integer, a string or a malformed
  // constructor.
  detail::fail_decl(v);
}

template <class FI, class FT, class FA, class Id, class T, class A>
void pp_decl(const FI& pi, const FT& pt, const FA& pa, Formatter& f, const decl<Id, T, A>& v) {
  orvanekit::common::Depth_guard guard;
  const auto& var = static_cast<const typename decl<Id, T, A>::variant&>(v);
  switch (var.index()) {
    case 0:
      // Algebraic and Record print as (Algebraic [row; ...]) in a box indented by 2.
      f.printf("(@[<2>Algebraic@ ");
      detail::pp_list(f, std::get<0>(var).rows, [&](Formatter& ff, const adt_row<Id, T>& r) { pp_adt_row(pi, pt, ff, r); });
      f.printf("@])");
      return;
    case 1:
      f.printf("(@[<2>Record@ ");
      detail::pp_list(f, std::get<1>(var).rows, [&](Formatter& ff, const rec_row<Id, T>& r) { pp_rec_row(pi, pt, ff, r); });
      f.printf("@])");
      return;
    case 2: {
      const auto& a = std::get<2>(var);
      // Prints as Alias {target = ...; reexport_def = None} or with (Some ...) around the nested
      // decl, which is printed by recursing into pp_decl.
      f.printf("@[<2>Alias {@,");
      f.printf("@[%s =@ ", "target");
      pa(f, a.target);
      f.printf("@]");
      f.printf(";@ ");
      f.printf("@[%s =@ ", "reexport_def");
      detail::pp_option(f, a.reexport_def, [&](Formatter& ff, const decl<Id, T, A>& x) { pp_decl(pi, pt, pa, ff, x); });
      f.printf("@]");
      f.printf("@]}");
      return;
    }
    case 3:
      // Skolem and Other print as their bare names, and a builtin prints as (Builtin ty).
      f.string("Skolem");
      return;
    case 4:
      f.printf("(@[<2>Builtin@ ");
      ::orvanex::api::Builtin::Ty::pp(f, std::get<4>(var).ty);
      f.printf("@])");
      return;
    default:
      f.string("Other");
      return;
  }
}
template <class FI, class FT, class FA, class Id, class T, class A>
std::string show_decl(const FI& pi, const FT& pt, const FA& pa, const decl<Id, T, A>& v) {
  // Prints into a fresh formatter and returns what it collected.
  Formatter f;
  pp_decl(pi, pt, pa, f, v);
  return f.take_contents();
}

// Rows' identifiers and types, alias targets and re-exported bodies are
// mapped; a builtin type is kept.
template <class FI, class FT, class FA, class Id, class T, class A>
auto map_decl(const FI& fi, const FT& ft, const FA& fa, const decl<Id, T, A>& v)
    -> decl<detail::map_t<FI, Id>, detail::map_t<FT, T>, detail::map_t<FA, A>> {
  using Id2 = detail::map_t<FI, Id>;
  using T2 = detail::map_t<FT, T>;
  using A2 = detail::map_t<FA, A>;
  using D2 = decl<Id2, T2, A2>;
  orvanekit::common::Depth_guard guard;
  const auto& var = static_cast<const typename decl<Id, T, A>::variant&>(v);
  switch (var.index()) {
    case 0: {
      // Each row is mapped by its own companion, which applies fi to identifiers and ft to types.
      std::vector<adt_row<Id2, T2>> rows;
      for (const auto& r : std::get<0>(var).rows) rows.push_back(map_adt_row(fi, ft, r));
      return D2{Algebraic<Id2, T2, A2>{std::move(rows)}};
    }
    case 1: {
      std::vector<rec_row<Id2, T2>> rows;
      for (const auto& r : std::get<1>(var).rows) rows.push_back(map_rec_row(fi, ft, r));
      return D2{Record<Id2, T2, A2>{std::move(rows)}};
    }
    case 2: {
      const auto& a = std::get<2>(var);
      // The re-exported body is mapped first, recursively, and only then is the target mapped by
      // fa. With side-effecting functions, the body's calls come before the target's.
      Opt_box<D2> re;
      if (a.reexport_def) re = Opt_box<D2>(map_decl(fi, ft, fa, *a.reexport_def));
      A2 target = fa(a.target);
      return D2{Alias<Id2, T2, A2>{std::move(target), std::move(re)}};
    }
    case 3:
      return D2{Skolem<Id2, T2, A2>{}};
    case 4:
      // The builtin type is copied unchanged; Skolem and Other carry nothing to map.
      return D2{Builtin<Id2, T2, A2>{std::get<4>(var).ty}};
    default:
      return D2{Other<Id2, T2, A2>{}};
  }
}

template <class FI, class FT, class FA, class Id, class T, class A>
void iter_decl(const FI& fi, const FT& ft, const FA& fa, const decl<Id, T, A>& v) {
  orvanekit::common::Depth_guard guard;
  const auto& var = static_cast<const typename decl<Id, T, A>::variant&>(v);
  switch (var.index()) {
    case 0:
      // Visits the rows in order, passing identifiers to fi and types to ft.
      for (const auto& r : std::get<0>(var).rows) iter_adt_row(fi, ft, r);
      return;
    case 1:
      for (const auto& r : std::get<1>(var).rows) iter_rec_row(fi, ft, r);
      return;
    case 2: {
      const auto& a = std::get<2>(var);
      // Unlike map_decl, the target is visited before the re-exported body.
      fa(a.target);
      if (a.reexport_def) iter_decl(fi, ft, fa, *a.reexport_def);
      return;
    }
    // Skolem, Builtin and Other have nothing to visit; a builtin's contents are not passed to any
    // function.
    default:
      return;
  }
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
Immediate view_to_braxel(const FL& wl, const FV& wv, const FT& wt, Encoder& e, const view<Lbl, V, T>& v) {
  // The view companions take one function per parameter, for label, variable and type in that
  // order, and all go through view's description.
  return D_::to_braxel(e, v, wl, wv, wt);
}
template <class FL, class FV, class FT>
auto view_of_braxel(const FL& rl, const FV& rv, const FT& rt, Decoder& d, Offset o) {
  return D_::of_braxel_tmpl<view>(d, o, rl, rv, rt);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
bool equal_view(const FL& el, const FV& ev, const FT& et, const view<Lbl, V, T>& a, const view<Lbl, V, T>& b) {
  // Equality and order compare the alternative first and then the parts, using el, ev and et, or
  // cl, cv and ct, for the parameter-typed parts.
  return D_::equal(a, b, el, ev, et);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
int compare_view(const FL& cl, const FV& cv, const FT& ct, const view<Lbl, V, T>& a, const view<Lbl, V, T>& b) {
  return D_::compare(a, b, cl, cv, ct);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
auto map_view(const FL& fl, const FV& fv, const FT& ft, const view<Lbl, V, T>& v) {
  return D_::map(v, fl, fv, ft);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
void iter_view(const FL& fl, const FV& fv, const FT& ft, const view<Lbl, V, T>& v) {
  D_::iter(v, fl, fv, ft);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
void pp_view(const FL& pl, const FV& pv, const FT& pt, Formatter& f, const view<Lbl, V, T>& v) {
  D_::pp(f, v, pl, pv, pt);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
std::string show_view(const FL& pl, const FV& pv, const FT& pt, const view<Lbl, V, T>& v) {
  return D_::show(v, pl, pv, pt);
}

// One level: Var 10, Arrow 20, Tuple 30, Constr 40 combined with the parts'
// hashes; how deep the types go is up to `hash_t`.
template <class FL, class FV, class FT, class Lbl, class V, class T>
std::int64_t hash_view(const FL& hash_lbl, const FV& hash_var, const FT& hash_t, const view<Lbl, V, T>& v) {
  using W = view<Lbl, V, T>;
  // Each alternative gets its own starting tag, so Tuple [] and Constr with no arguments never
  // differ only in their parts' hashes. For example, Var v hashes to combine2(10, hash_var(v)).
  const auto& var = static_cast<const typename W::variant&>(v);
  switch (var.index()) {
    case 0:
      return Hash::combine2(10, hash_var(std::get<0>(var).v));
    case 1: {
      const auto& a = std::get<1>(var);
      return Hash::combine4(20, hash_lbl(a.lbl), hash_t(a.arg), hash_t(a.ret));
    }
    case 2:
      // The element hashes are combined by Hash::hash_list, so order and length both count.
      return Hash::combine2(30, Hash::hash_list(hash_t, std::get<2>(var).ts));
    default: {
      const auto& c = std::get<3>(var);
      return Hash::combine3(40, Uid::hash(c.c), Hash::hash_list(hash_t, c.args));
    }
  }
}

namespace detail {
// These wrappers give the Uid and Void codecs and printers the shape of ordinary functions, so
// they can be passed as per-parameter arguments to the decl companions.
inline void pp_uid(Formatter& f, const Uid::t& u) { Uid::pp(f, u); }
inline void pp_void(Formatter& f, const Void::t& v) { Void::pp(f, v); }
inline Immediate uid_to_braxel(Encoder& e, const Uid::t& u) { return Uid::to_braxel(e, u); }
inline Immediate void_to_braxel(Encoder& e, const Void::t& v) { return Void::to_braxel(e, v); }
inline Uid::t uid_of_braxel(Decoder& d, Offset o) { return Uid::of_braxel(d, o); }
inline Void::t void_of_braxel(Decoder& d, Offset o) { return Void::of_braxel(d, o); }
}  // namespace detail

// def_poly: the array [name; params; decl; clique; timeout], fields encoded
// from the last to the first.
template <class FT, class Ty>
Immediate def_poly_to_braxel(const FT& wt, Encoder& e, const def_poly<Ty>& d) {
  // The five items are encoded from timeout back to name. The array is still laid out as [name;
  // params; decl; clique; timeout].
  orvanekit::common::Depth_guard guard;
  std::array<Immediate, 5> items;
  // A timeout is written as a plain int64 immediate, or as null when absent.
  items[4] = detail::option_to_braxel(e, d.timeout, [](Encoder&, const std::int64_t& n) {
    return orvanekit::braxel::Immediate::int64(n);
  });
  items[3] = detail::option_to_braxel(e, d.clique, [](Encoder& ee, const Clique::t& c) { return Clique::to_braxel(ee, c); });
  // The body's identifiers go through the Uid codec and its alias targets through Void's, and only
  // its types through wt.
  items[2] = decl_to_braxel(detail::uid_to_braxel, wt, detail::void_to_braxel, e, d.decl);
  items[1] = detail::list_to_braxel(e, d.params, detail::uid_to_braxel);
  items[0] = Uid::to_braxel(e, d.name);
  return orvanekit::braxel::Encode::array(e, std::span<const Immediate>(items));
}

template <class FT>
auto def_poly_of_braxel(const FT& rt, Decoder& d, Offset o) -> def_poly<detail::read_t<FT>> {
  namespace Dec = orvanekit::braxel::Decode;
  orvanekit::common::Depth_guard guard;
  // Reads exactly five items in order. Fewer than five fails in next_item, and further items are
  // left unread.
  Dec::cursor c = Dec::array(d, o);
  Uid::t name = Uid::of_braxel(d, detail::next_item(c));
  std::vector<Uid::t> params = detail::list_of_braxel(d, detail::next_item(c), detail::uid_of_braxel);
  // The body's identifier and alias types are fixed as Uid::t and Void::t, so only the type reader
  // varies.
  auto body = decl_of_braxel(detail::uid_of_braxel, rt, detail::void_of_braxel, d, detail::next_item(c));
  auto clique = detail::option_of_braxel<std::optional<Clique::t>>(
      d, detail::next_item(c), [](Decoder& dd, Offset oo) { return Clique::of_braxel(dd, oo); });
  auto timeout = detail::option_of_braxel<std::optional<std::int64_t>>(
      d, detail::next_item(c), [](Decoder& dd, Offset oo) { return orvanekit::braxel::Decode::int_truncate(dd, oo); });
  // The result type follows whatever rt returns, as in the other decoders.
  return def_poly<detail::read_t<FT>>{std::move(name), std::move(params), std::move(body), std::move(clique), timeout};
}

// The body's types mapped by `ft`; everything else kept.
template <class FT, class Ty>
auto map_def_poly(const FT& ft, const def_poly<Ty>& d) -> def_poly<detail::map_t<FT, Ty>> {
  // Identity on identifiers and alias targets, so only the types change; name, params, clique and
  // timeout are copied as they are.
  auto body = map_decl([](const Uid::t& u) { return u; }, ft, [](const Void::t& v) { return v; }, d.decl);
  return def_poly<detail::map_t<FT, Ty>>{d.name, d.params, std::move(body), d.clique, d.timeout};
}

// `ft` on every type of the body, in order.
template <class FT, class Ty>
void iter_def_poly(const FT& ft, const def_poly<Ty>& d) {
  // Visits the body's types only; identifiers and alias targets are ignored.
  iter_decl([](const Uid::t&) {}, ft, [](const Void::t&) {}, d.decl);
}

template <class FT, class Ty>
void pp_def_poly(const FT& pt, Formatter& f, const def_poly<Ty>& d) {
  orvanekit::common::Depth_guard guard;
  // Prints as { name = ...; params = [...]; decl = ...; clique = None; timeout = (Some 30) }, each
  // field in its own box followed by a break.
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "name");
  Uid::pp(f, d.name);
  f.printf("@];@ @[%s =@ ", "params");
  detail::pp_list(f, d.params, detail::pp_uid);
  f.printf("@];@ @[%s =@ ", "decl");
  pp_decl(detail::pp_uid, pt, detail::pp_void, f, d.decl);
  f.printf("@];@ @[%s =@ ", "clique");
  detail::pp_option(f, d.clique, [](Formatter& ff, const Clique::t& c) { Clique::pp(ff, c); });
  f.printf("@];@ @[%s =@ ", "timeout");
  detail::pp_option(f, d.timeout, [](Formatter& ff, const std::int64_t& n) { ff.printf("%d", n); });
  f.printf("@]");
  f.printf("@ }@]");
}
template <class FT, class Ty>
std::string show_def_poly(const FT& pt, const def_poly<Ty>& d) {
  // Prints into a fresh formatter and returns its contents.
  Formatter f;
  pp_def_poly(pt, f, d);
  return f.take_contents();
}
// The defined type's identifier.
template <class Ty>
const Uid::t& name(const def_poly<Ty>& d) {
  // A reference into d, valid only as long as d is.
  return d.name;
}

// Registers adt_row, rec_row, decl, view and def_poly, once.
void init();

}  // namespace orvanex::api::Ty_view
