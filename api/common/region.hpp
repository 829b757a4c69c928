// Regions of a function decomposition: constraints, an invariant, a tree of
// metadata and a feasibility status (with a model when feasible).
//
// Constructor names and the region's first label print with "Region." in
// front.  Braxel: the region is the array [constraints; invariant; meta;
// status]; `meta` entries are 2-item arrays [key; value]; the status is
// constructor 0 (Unknown, no argument), 1 (Feasible model) or 2
// (Feasibility_check_failed message); a metadata value is constructor 0
// (Null) or 1..7 with one argument (Bool, Int, Real, String, Assoc, Term,
// List).
//
// The metadata tree is recursive in its own parameter, which the generic
// walkers cannot follow, so the companions of this module are written out
// here following the same rules (record and constructor layouts, writing
// order, strict pairs, the type-mismatch messages).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/util_braxel.hpp"
#include "api/common/companions.hpp"
#include "api/common/model.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::api::common::Region {

namespace Z = Util_braxel::Z;
namespace Q = Util_braxel::Q;

// ---- meta ----

template <class Tm>
struct meta;

struct Null {};
struct Bool {
  bool b;
};
struct Int {
  Z::t z;
};
struct Real {
  Q::t q;
};
struct String {
  std::string s;
};
template <class Tm>
struct Assoc {
  std::vector<std::pair<std::string, meta<Tm>>> entries;
};
template <class Tm>
struct Term {
  Tm t;
};
template <class Tm>
struct List {
  std::vector<meta<Tm>> items;
};

template <class Tm>
struct meta : std::variant<Null, Bool, Int, Real, String, Assoc<Tm>, Term<Tm>, List<Tm>> {
  using std::variant<Null, Bool, Int, Real, String, Assoc<Tm>, Term<Tm>, List<Tm>>::variant;
};

// ---- status ----

struct Unknown {};
template <class Tm, class Ty>
struct Feasible {
  Model::t_poly<Tm, Ty> model;
};
struct Feasibility_check_failed {
  std::string message;
};

template <class Tm, class Ty>
struct status : std::variant<Unknown, Feasible<Tm, Ty>, Feasibility_check_failed> {
  using std::variant<Unknown, Feasible<Tm, Ty>, Feasibility_check_failed>::variant;
};

// ---- t_poly ----

template <class Tm, class Ty>
struct t_poly {
  std::vector<Tm> constraints;
  Tm invariant;
  std::vector<std::pair<std::string, Region::meta<Tm>>> meta;
  Region::status<Tm, Ty> status;
};

// ---- Failures ----

namespace detail {
// "expected value of type <name> (defined in at <location>), got <value>"
[[noreturn]] void fail_status(const orvanekit::braxel::Decode::value& got);
[[noreturn]] void fail_meta(const orvanekit::braxel::Decode::value& got);
[[noreturn]] void fail_pair();
[[noreturn]] void no_more_elements();

// The offset of the cursor's current item, failing when none is left.
inline Offset item(const orvanekit::braxel::Decode::cursor& c) {
  if (c.num_items <= 0) no_more_elements();
  return c.off;
}

template <class P, class X, class F>
void list(Formatter& f, const std::vector<X>& xs, const F& each) {
  f.printf("@[<2>[");
  bool first = true;
  for (const X& x : xs) {
    if (!first) f.printf(";@ ");
    first = false;
    each(f, x);
  }
  f.printf("@,]@]");
}
}  // namespace detail

// ---- Printers ----

template <class P, class Tm>
void pp_meta(const P& pp_term, Formatter& f, const meta<Tm>& m);

template <class P, class Tm>
void pp_entries(const P& pp_term, Formatter& f, const std::vector<std::pair<std::string, meta<Tm>>>& es) {
  detail::list<P>(f, es, [&](Formatter& g, const std::pair<std::string, meta<Tm>>& e) {
    g.printf("(@[%S,@ ", e.first);
    pp_meta(pp_term, g, e.second);
    g.printf("@])");
  });
}

template <class P, class Tm>
void pp_meta(const P& pp_term, Formatter& f, const meta<Tm>& m) {
  orvanekit::common::Depth_guard guard;
  switch (m.index()) {
    case 0:
      f.printf("Region.Null");
      return;
    case 1:
      f.printf("(@[<2>Region.Bool@ %B@])", std::get<1>(m).b);
      return;
    case 2:
      f.printf("(@[<2>Region.Int@ %a@])", Z::pp, std::get<2>(m).z);
      return;
    case 3:
      f.printf("(@[<2>Region.Real@ %a@])", Q::pp, std::get<3>(m).q);
      return;
    case 4:
      f.printf("(@[<2>Region.String@ %S@])", std::get<4>(m).s);
      return;
    case 5:
      f.printf("(@[<2>Region.Assoc@ ");
      pp_entries(pp_term, f, std::get<5>(m).entries);
      f.printf("@])");
      return;
    case 6:
      f.printf("(@[<2>Region.Term@ ");
      pp_term(f, std::get<6>(m).t);
      f.printf("@])");
      return;
    default:
      f.printf("(@[<2>Region.List@ ");
      detail::list<P>(f, std::get<7>(m).items, [&](Formatter& g, const meta<Tm>& x) { pp_meta(pp_term, g, x); });
      f.printf("@])");
      return;
  }
}

template <class P, class Q_, class Tm, class Ty>
void pp_status(const P& pp_term, const Q_& pp_ty, Formatter& f, const status<Tm, Ty>& s) {
  switch (s.index()) {
    case 0:
      f.printf("Region.Unknown");
      return;
    case 1:
      f.printf("(@[<2>Region.Feasible@ ");
      Model::pp_t_poly(pp_term, pp_ty, f, std::get<1>(s).model);
      f.printf("@])");
      return;
    default:
      f.printf("(@[<2>Region.Feasibility_check_failed@ %S@])", std::get<2>(s).message);
      return;
  }
}

template <class P, class Q_, class Tm, class Ty>
void pp_t_poly(const P& pp_term, const Q_& pp_ty, Formatter& f, const t_poly<Tm, Ty>& r) {
  f.printf("@[<2>{ @[Region.constraints =@ ");
  detail::list<P>(f, r.constraints, [&](Formatter& g, const Tm& t) { pp_term(g, t); });
  f.printf("@];@ @[invariant =@ ");
  pp_term(f, r.invariant);
  f.printf("@];@ @[meta =@ ");
  pp_entries(pp_term, f, r.meta);
  f.printf("@];@ @[status =@ ");
  pp_status(pp_term, pp_ty, f, r.status);
  f.printf("@]@ }@]");
}

template <class P, class Tm>
std::string show_meta(const P& pp_term, const meta<Tm>& m) {
  return render([&](Formatter& f) { pp_meta(pp_term, f, m); });
}
template <class P, class Q_, class Tm, class Ty>
std::string show_status(const P& pp_term, const Q_& pp_ty, const status<Tm, Ty>& s) {
  return render([&](Formatter& f) { pp_status(pp_term, pp_ty, f, s); });
}
template <class P, class Q_, class Tm, class Ty>
std::string show_t_poly(const P& pp_term, const Q_& pp_ty, const t_poly<Tm, Ty>& r) {
  return render([&](Formatter& f) { pp_t_poly(pp_term, pp_ty, f, r); });
}

// ---- Braxel writers ----

template <class W, class Tm>
Immediate meta_to_braxel(const W& w_term, Encoder& e, const meta<Tm>& m);

template <class W, class Tm>
Immediate entries_to_braxel(const W& w_term, Encoder& e, const std::vector<std::pair<std::string, meta<Tm>>>& es) {
  std::vector<Immediate> items;
  items.reserve(es.size());
  for (const auto& [key, value] : es) {
    Immediate v = meta_to_braxel(w_term, e, value);
    items.push_back(orvanekit::braxel::Encode::array(e, {orvanekit::braxel::Immediate::string(key), v}));
  }
  return orvanekit::braxel::Encode::list(e, std::span<const Immediate>(items));
}

template <class W, class Tm>
Immediate meta_to_braxel(const W& w_term, Encoder& e, const meta<Tm>& m) {
  namespace Enc = orvanekit::braxel::Encode;
  namespace Imm = orvanekit::braxel::Immediate;
  orvanekit::common::Depth_guard guard;
  switch (m.index()) {
    case 0:
      return Enc::cstor(e, 0, {});
    case 1:
      return Enc::cstor(e, 1, {Imm::bool_(std::get<1>(m).b)});
    case 2:
      return Enc::cstor(e, 2, {Z::to_braxel(e, std::get<2>(m).z)});
    case 3:
      return Enc::cstor(e, 3, {Q::to_braxel(e, std::get<3>(m).q)});
    case 4:
      return Enc::cstor(e, 4, {Imm::string(std::get<4>(m).s)});
    case 5:
      return Enc::cstor(e, 5, {entries_to_braxel(w_term, e, std::get<5>(m).entries)});
    case 6:
      return Enc::cstor(e, 6, {w_term(e, std::get<6>(m).t)});
    default: {
      const auto& xs = std::get<7>(m).items;
      std::vector<Immediate> items;
      items.reserve(xs.size());
      for (const auto& x : xs) items.push_back(meta_to_braxel(w_term, e, x));
      return Enc::cstor(e, 7, {Enc::list(e, std::span<const Immediate>(items))});
    }
  }
}

template <class W, class V, class Tm, class Ty>
Immediate status_to_braxel(const W& w_term, const V& w_ty, Encoder& e, const status<Tm, Ty>& s) {
  namespace Enc = orvanekit::braxel::Encode;
  switch (s.index()) {
    case 0:
      return Enc::cstor(e, 0, {});
    case 1:
      return Enc::cstor(e, 1, {Model::t_poly_to_braxel(w_term, w_ty, e, std::get<1>(s).model)});
    default:
      return Enc::cstor(e, 2, {orvanekit::braxel::Immediate::string(std::get<2>(s).message)});
  }
}

template <class W, class V, class Tm, class Ty>
Immediate t_poly_to_braxel(const W& w_term, const V& w_ty, Encoder& e, const t_poly<Tm, Ty>& r) {
  namespace Enc = orvanekit::braxel::Encode;
  Immediate st = status_to_braxel(w_term, w_ty, e, r.status);
  Immediate me = entries_to_braxel(w_term, e, r.meta);
  Immediate inv = w_term(e, r.invariant);
  std::vector<Immediate> cs;
  cs.reserve(r.constraints.size());
  for (const Tm& t : r.constraints) cs.push_back(w_term(e, t));
  Immediate cl = Enc::list(e, std::span<const Immediate>(cs));
  return Enc::array(e, {cl, inv, me, st});
}

// ---- Braxel readers ----

template <class R>
using term_of = std::remove_cvref_t<std::invoke_result_t<const R&, Decoder&, Offset>>;

template <class R>
meta<term_of<R>> meta_of_braxel(const R& r_term, Decoder& d, Offset o);

template <class R>
std::vector<std::pair<std::string, meta<term_of<R>>>> entries_of_braxel(const R& r_term, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::cursor c = Dec::array(d, o);
  return Dec::to_list_of(
      [&](Offset io) {
        Dec::cursor p = Dec::array(d, io);
        if (p.num_items != 2) detail::fail_pair();
        std::string key = Dec::string(d, p.off);
        Dec::consume(p);
        return std::pair<std::string, meta<term_of<R>>>(std::move(key), meta_of_braxel(r_term, d, p.off));
      },
      c);
}

template <class R>
meta<term_of<R>> meta_of_braxel(const R& r_term, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  using Tm = term_of<R>;
  orvanekit::common::Depth_guard guard;
  Dec::value v = Dec::read(d, o);
  if (const auto* c0 = std::get_if<Dec::Cstor0>(&v)) {
    if (c0->idx == 0) return Null{};
  } else if (const auto* cn = std::get_if<Dec::CstorN>(&v); cn && cn->c.num_items >= 1) {
    Offset a = cn->c.off;
    switch (cn->idx) {
      case 1:
        return Bool{Dec::bool_(d, a)};
      case 2:
        return Int{Z::of_braxel(d, a)};
      case 3:
        return Real{Q::of_braxel(d, a)};
      case 4:
        return String{Dec::string(d, a)};
      case 5:
        return Assoc<Tm>{entries_of_braxel(r_term, d, a)};
      case 6:
        return Term<Tm>{r_term(d, a)};
      case 7: {
        Dec::cursor c = Dec::array(d, a);
        return List<Tm>{Dec::to_list_of([&](Offset io) { return meta_of_braxel(r_term, d, io); }, c)};
      }
      default:
        break;
    }
  }
  detail::fail_meta(v);
}

template <class R, class S>
status<term_of<R>, term_of<S>> status_of_braxel(const R& r_term, const S& r_ty, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::value v = Dec::read(d, o);
  if (const auto* c0 = std::get_if<Dec::Cstor0>(&v)) {
    if (c0->idx == 0) return Unknown{};
  } else if (const auto* cn = std::get_if<Dec::CstorN>(&v); cn && cn->c.num_items >= 1) {
    if (cn->idx == 1)
      return Feasible<term_of<R>, term_of<S>>{Model::t_poly_of_braxel(r_term, r_ty, d, cn->c.off)};
    if (cn->idx == 2) return Feasibility_check_failed{Dec::string(d, cn->c.off)};
  }
  detail::fail_status(v);
}

template <class R, class S>
t_poly<term_of<R>, term_of<S>> t_poly_of_braxel(const R& r_term, const S& r_ty, Decoder& d, Offset o) {
  namespace Dec = orvanekit::braxel::Decode;
  Dec::cursor c = Dec::array(d, o);
  Dec::cursor cs = Dec::array(d, detail::item(c));
  auto constraints = Dec::to_list_of([&](Offset io) { return r_term(d, io); }, cs);
  Dec::consume(c);
  auto invariant = r_term(d, detail::item(c));
  Dec::consume(c);
  auto me = entries_of_braxel(r_term, d, detail::item(c));
  Dec::consume(c);
  auto st = status_of_braxel(r_term, r_ty, d, detail::item(c));
  return {std::move(constraints), std::move(invariant), std::move(me), std::move(st)};
}

// ---- Map and iteration ----

template <class F, class Tm>
auto map_meta(const F& f_term, const meta<Tm>& m) -> meta<std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>> {
  using Tm2 = std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>;
  orvanekit::common::Depth_guard guard;
  switch (m.index()) {
    case 0:
      return Null{};
    case 1:
      return std::get<1>(m);
    case 2:
      return std::get<2>(m);
    case 3:
      return std::get<3>(m);
    case 4:
      return std::get<4>(m);
    case 5: {
      Assoc<Tm2> a;
      a.entries.reserve(std::get<5>(m).entries.size());
      for (const auto& [k, v] : std::get<5>(m).entries) a.entries.emplace_back(k, map_meta(f_term, v));
      return a;
    }
    case 6:
      return Term<Tm2>{f_term(std::get<6>(m).t)};
    default: {
      List<Tm2> l;
      l.items.reserve(std::get<7>(m).items.size());
      for (const auto& x : std::get<7>(m).items) l.items.push_back(map_meta(f_term, x));
      return l;
    }
  }
}

template <class F, class G, class Tm, class Ty>
auto map_status(const F& f_term, const G& f_ty, const status<Tm, Ty>& s)
    -> status<std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>,
              std::remove_cvref_t<std::invoke_result_t<const G&, const Ty&>>> {
  switch (s.index()) {
    case 0:
      return Unknown{};
    case 1:
      return Feasible<std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>,
                      std::remove_cvref_t<std::invoke_result_t<const G&, const Ty&>>>{
          Model::map_t_poly(f_term, f_ty, std::get<1>(s).model)};
    default:
      return Feasibility_check_failed{std::get<2>(s).message};
  }
}

// Status first, then the metadata, the invariant and the constraints.
template <class F, class G, class Tm, class Ty>
auto map_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& r)
    -> t_poly<std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>,
              std::remove_cvref_t<std::invoke_result_t<const G&, const Ty&>>> {
  using Tm2 = std::remove_cvref_t<std::invoke_result_t<const F&, const Tm&>>;
  auto st = map_status(f_term, f_ty, r.status);
  std::vector<std::pair<std::string, meta<Tm2>>> me;
  me.reserve(r.meta.size());
  for (const auto& [k, v] : r.meta) me.emplace_back(k, map_meta(f_term, v));
  Tm2 inv = f_term(r.invariant);
  std::vector<Tm2> cs;
  cs.reserve(r.constraints.size());
  for (const Tm& t : r.constraints) cs.push_back(f_term(t));
  return {std::move(cs), std::move(inv), std::move(me), std::move(st)};
}

template <class F, class Tm>
void iter_meta(const F& f_term, const meta<Tm>& m) {
  orvanekit::common::Depth_guard guard;
  switch (m.index()) {
    case 5:
      for (const auto& e : std::get<5>(m).entries) iter_meta(f_term, e.second);
      return;
    case 6:
      f_term(std::get<6>(m).t);
      return;
    case 7:
      for (const auto& x : std::get<7>(m).items) iter_meta(f_term, x);
      return;
    default:
      return;
  }
}

template <class F, class G, class Tm, class Ty>
void iter_status(const F& f_term, const G& f_ty, const status<Tm, Ty>& s) {
  if (const auto* fe = std::get_if<1>(&s)) Model::iter_t_poly(f_term, f_ty, fe->model);
}

template <class F, class G, class Tm, class Ty>
void iter_t_poly(const F& f_term, const G& f_ty, const t_poly<Tm, Ty>& r) {
  for (const Tm& t : r.constraints) f_term(t);
  f_term(r.invariant);
  for (const auto& e : r.meta) iter_meta(f_term, e.second);
  iter_status(f_term, f_ty, r.status);
}

// Registers status, meta and t_poly (three groups, in this order), once.
void init();

}  // namespace orvanex::api::common::Region
