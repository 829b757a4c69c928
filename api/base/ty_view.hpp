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
// ...), and follow the types' descriptions (`decl` holds itself through a
// re-exported body, an `Opt_box`).  Only `view` has equality, order and a hash
// (`hash_view`, one level deep).  Nothing here sits behind a codec cell or a
// sharing cache; identifiers, builtin types and cliques go through their own
// cells.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/builtin.hpp"
#include "api/base/hash.hpp"
#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "kit/common/match.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Ty_view {

// An optional value held through a shared pointer, so that a type may hold an
// optional value of itself.  The companions treat it as an option (None, or a
// one-item array).
template <class T>
class Opt_box {
 public:
  using value_type = T;
  Opt_box() = default;
  Opt_box(std::nullopt_t) {}                                    // NOLINT: as std::optional
  Opt_box(T v) : p_(std::make_shared<const T>(std::move(v))) {}  // NOLINT: as std::optional
  Opt_box(std::optional<T> v) {                                 // NOLINT: what the map companion builds
    if (v) p_ = std::make_shared<const T>(std::move(*v));
  }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool has_value() const noexcept { return p_ != nullptr; }
  const T& operator*() const noexcept { return *p_; }
  const T* operator->() const noexcept { return p_.get(); }

 private:
  std::shared_ptr<const T> p_;
};

}  // namespace orvanex::api::Ty_view

namespace orvanekit::derive {
template <class T>
inline constexpr bool is_optional_v<orvanex::api::Ty_view::Opt_box<T>> = true;
}  // namespace orvanekit::derive

namespace orvanex::api::Ty_view {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;
using orvanekit::derive::Tag;

// ---- adt_row, rec_row ----

template <class Id, class T>
struct adt_row {
  Id c;
  std::optional<std::vector<Id>> labels;
  std::vector<T> args;
  std::optional<std::string> doc;
};
template <class Id, class T>
constexpr auto describe(Tag<adt_row<Id, T>>) {
  using namespace orvanekit::derive;
  using R = adt_row<Id, T>;
  return record(info("Orvanex_api__Ty_view", "adt_row").loc("src/core/ty_view", 3, 0, 120).params("id", "t"),
                field("c", &R::c), field("labels", &R::labels), field("args", &R::args), field("doc", &R::doc));
}

template <class Id, class T>
struct rec_row {
  Id f;
  T ty;
  std::optional<std::string> doc;
};
template <class Id, class T>
constexpr auto describe(Tag<rec_row<Id, T>>) {
  using namespace orvanekit::derive;
  using R = rec_row<Id, T>;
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

template <class Id, class T, class A>
struct decl : std::variant<Algebraic<Id, T, A>, Record<Id, T, A>, Alias<Id, T, A>, Skolem<Id, T, A>,
                           Builtin<Id, T, A>, Other<Id, T, A>> {
  using std::variant<Algebraic<Id, T, A>, Record<Id, T, A>, Alias<Id, T, A>, Skolem<Id, T, A>, Builtin<Id, T, A>,
                     Other<Id, T, A>>::variant;
};
template <class Id, class T, class A>
constexpr auto describe(Tag<decl<Id, T, A>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Ty_view", "decl").loc("src/core/ty_view", 21, 0, 391).params("id", "t", "alias"),
                 args<Algebraic<Id, T, A>>("Algebraic", &Algebraic<Id, T, A>::rows),
                 args<Record<Id, T, A>>("Record", &Record<Id, T, A>::rows),
                 inline_record<Alias<Id, T, A>>("Alias", field("target", &Alias<Id, T, A>::target),
                                                field("reexport_def", &Alias<Id, T, A>::reexport_def)),
                 constant<Skolem<Id, T, A>>("Skolem"), args<Builtin<Id, T, A>>("Builtin", &Builtin<Id, T, A>::ty),
                 constant<Other<Id, T, A>>("Other"));
}
// ---- view ----

template <class Lbl, class V, class T>
struct Var {
  V v;
};
template <class Lbl, class V, class T>
struct Arrow {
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
  Ty_view::decl<Uid::t, Ty, Void::t> decl;
  std::optional<Clique::t> clique;
  std::optional<std::int64_t> timeout;
};
template <class Ty>
constexpr auto describe(Tag<def_poly<Ty>>) {
  using namespace orvanekit::derive;
  using R = def_poly<Ty>;
  return record(info("Orvanex_api__Ty_view", "def_poly").loc("src/core/ty_view", 45, 0, 150).params("ty"),
                field("name", &R::name), field("params", &R::params), field("decl", &R::decl),
                field("clique", &R::clique).as("Clique.t"), field("timeout", &R::timeout));
}
// ---- Named companions ----

namespace Dv = orvanekit::derive;

ORVANEKIT_DERIVE_POLY_BRAXEL(2, adt_row, adt_row_to_braxel, adt_row_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, adt_row, pp_adt_row, show_adt_row)
ORVANEKIT_DERIVE_POLY_MAP(2, adt_row, map_adt_row, iter_adt_row)

ORVANEKIT_DERIVE_POLY_BRAXEL(2, rec_row, rec_row_to_braxel, rec_row_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, rec_row, pp_rec_row, show_rec_row)
ORVANEKIT_DERIVE_POLY_MAP(2, rec_row, map_rec_row, iter_rec_row)

// The kit's companion groups stop at two parameters: decl and view name the
// walkers themselves.
template <class FI, class FT, class FA, class Id, class T, class A>
Immediate decl_to_braxel(const FI& wi, const FT& wt, const FA& wa, Encoder& e, const decl<Id, T, A>& v) {
  return Dv::to_braxel(e, v, wi, wt, wa);
}
template <class FI, class FT, class FA>
auto decl_of_braxel(const FI& ri, const FT& rt, const FA& ra, Decoder& d, Offset o) {
  return Dv::of_braxel_tmpl<decl>(d, o, ri, rt, ra);
}
template <class FI, class FT, class FA, class Id, class T, class A>
void pp_decl(const FI& pi, const FT& pt, const FA& pa, Formatter& f, const decl<Id, T, A>& v) {
  Dv::pp(f, v, pi, pt, pa);
}
template <class FI, class FT, class FA, class Id, class T, class A>
std::string show_decl(const FI& pi, const FT& pt, const FA& pa, const decl<Id, T, A>& v) {
  return Dv::show(v, pi, pt, pa);
}
// Rows' identifiers and types, alias targets and re-exported bodies are
// visited; a builtin type is not.
template <class FI, class FT, class FA, class Id, class T, class A>
void iter_decl(const FI& fi, const FT& ft, const FA& fa, const decl<Id, T, A>& v) {
  Dv::iter(v, fi, ft, fa);
}
template <class FI, class FT, class FA, class Id, class T, class A>
auto map_decl(const FI& fi, const FT& ft, const FA& fa, const decl<Id, T, A>& v) {
  return Dv::map(v, fi, ft, fa);
}

template <class FL, class FV, class FT, class Lbl, class V, class T>
Immediate view_to_braxel(const FL& wl, const FV& wv, const FT& wt, Encoder& e, const view<Lbl, V, T>& v) {
  return Dv::to_braxel(e, v, wl, wv, wt);
}
template <class FL, class FV, class FT>
auto view_of_braxel(const FL& rl, const FV& rv, const FT& rt, Decoder& d, Offset o) {
  return Dv::of_braxel_tmpl<view>(d, o, rl, rv, rt);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
bool equal_view(const FL& el, const FV& ev, const FT& et, const view<Lbl, V, T>& a, const view<Lbl, V, T>& b) {
  return Dv::equal(a, b, el, ev, et);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
int compare_view(const FL& cl, const FV& cv, const FT& ct, const view<Lbl, V, T>& a, const view<Lbl, V, T>& b) {
  return Dv::compare(a, b, cl, cv, ct);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
auto map_view(const FL& fl, const FV& fv, const FT& ft, const view<Lbl, V, T>& v) {
  return Dv::map(v, fl, fv, ft);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
void iter_view(const FL& fl, const FV& fv, const FT& ft, const view<Lbl, V, T>& v) {
  Dv::iter(v, fl, fv, ft);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
void pp_view(const FL& pl, const FV& pv, const FT& pt, Formatter& f, const view<Lbl, V, T>& v) {
  Dv::pp(f, v, pl, pv, pt);
}
template <class FL, class FV, class FT, class Lbl, class V, class T>
std::string show_view(const FL& pl, const FV& pv, const FT& pt, const view<Lbl, V, T>& v) {
  return Dv::show(v, pl, pv, pt);
}

// One level: Var 10, Arrow 20, Tuple 30, Constr 40 combined with the parts'
// hashes; how deep the types go is up to `hash_t`.
template <class FL, class FV, class FT, class Lbl, class V, class T>
std::int64_t hash_view(const FL& hash_lbl, const FV& hash_var, const FT& hash_t, const view<Lbl, V, T>& v) {
  return orvanekit::common::match(
      v, [&](const Var<Lbl, V, T>& a) { return Hash::combine2(10, hash_var(a.v)); },
      [&](const Arrow<Lbl, V, T>& a) { return Hash::combine4(20, hash_lbl(a.lbl), hash_t(a.arg), hash_t(a.ret)); },
      [&](const Tuple<Lbl, V, T>& a) { return Hash::combine2(30, Hash::hash_list(hash_t, a.ts)); },
      [&](const Constr<Lbl, V, T>& a) {
        return Hash::combine3(40, Uid::hash(a.c), Hash::hash_list(hash_t, a.args));
      });
}

// map_def_poly maps the body's types by `ft` and keeps everything else;
// iter_def_poly calls `ft` on every type of the body, in order.
ORVANEKIT_DERIVE_POLY_BRAXEL(1, def_poly, def_poly_to_braxel, def_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(1, def_poly, map_def_poly, iter_def_poly)
ORVANEKIT_DERIVE_POLY_PP(1, def_poly, pp_def_poly, show_def_poly)
// The defined type's identifier.
template <class Ty>
const Uid::t& name(const def_poly<Ty>& d) {
  return d.name;
}

// Registers adt_row, rec_row, decl, view and def_poly, once.
void init();

}  // namespace orvanex::api::Ty_view
