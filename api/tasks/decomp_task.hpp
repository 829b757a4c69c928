// The decomposition request language and the decomposition task.
//
// A request is a tree: leaves are a decomposition request with its options
// (Decomp), a term (Term), a finished decomposition (Return) or a name (Get);
// inner nodes hold one or two sub-requests (Prune, Merge, Compound_merge,
// Combine) or named bindings followed by a request (Let).  Sub-requests are
// shared.  Braxel: a constructor of index 0 to 8 with its arguments; a task is
// [db; decomp; anchor; timeout].  Request constructors print qualified
// ("(Decomp_task.Get \"a\")").  The task's MIR instance is the payload of the
// "decomp_task" artifact kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/decomp.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/proof/support.hpp"

namespace orvanex::api::tasks::Decomp_task {

namespace S = proof::support;
namespace CD = ::orvanex::api::common::Decomp;
namespace FD = ::orvanex::api::common::Fun_decomp;

template <class Tm, class Ty>
struct decomp_poly;
template <class Tm, class Ty>
using sub = std::shared_ptr<const decomp_poly<Tm, Ty>>;

struct Decomp {
  CD::t_ d;
};
template <class Tm>
struct Term {
  Tm t;
};
template <class Tm, class Ty>
struct Return {
  FD::t_poly<Tm, Ty> fd;
};
template <class Tm, class Ty>
struct Prune {
  sub<Tm, Ty> r;
};
template <class Tm, class Ty>
struct Merge {
  sub<Tm, Ty> a;
  sub<Tm, Ty> b;
};
template <class Tm, class Ty>
struct Compound_merge {
  sub<Tm, Ty> a;
  sub<Tm, Ty> b;
};
template <class Tm, class Ty>
struct Combine {
  sub<Tm, Ty> r;
};
struct Get {
  std::string name;
};
template <class Tm, class Ty>
struct Let {
  std::vector<std::pair<std::string, decomp_poly<Tm, Ty>>> bindings;
  sub<Tm, Ty> and_then;
};

template <class Tm, class Ty>
struct decomp_poly : std::variant<Decomp, Term<Tm>, Return<Tm, Ty>, Prune<Tm, Ty>, Merge<Tm, Ty>, Compound_merge<Tm, Ty>,
                                  Combine<Tm, Ty>, Get, Let<Tm, Ty>> {
  using std::variant<Decomp, Term<Tm>, Return<Tm, Ty>, Prune<Tm, Ty>, Merge<Tm, Ty>, Compound_merge<Tm, Ty>,
                     Combine<Tm, Ty>, Get, Let<Tm, Ty>>::variant;
};

template <class Tm, class Ty>
sub<Tm, Ty> share(decomp_poly<Tm, Ty> r) {
  return std::make_shared<const decomp_poly<Tm, Ty>>(std::move(r));
}

inline constexpr orvanekit::derive::Info decomp_poly_info =
    orvanekit::derive::info("Orvanex_api_tasks__Decomp_task", "decomp_poly").loc("src/lib/tasks/decomp_task", 3, 0, 660);

// ---- Requests ----

template <class PT, class PY, class Tm, class Ty>
void pp_decomp_poly(const PT& pt, const PY& py, S::Formatter& f, const decomp_poly<Tm, Ty>& x) {
  orvanekit::common::Depth_guard guard;
  auto rec = [&](const sub<Tm, Ty>& r) {
    const decomp_poly<Tm, Ty>* p = r.get();
    return [&pt, &py, &f, p] { pp_decomp_poly(pt, py, f, *p); };
  };
  switch (x.index()) {
    case 0: S::pp_cstor1(f, "Decomp_task.Decomp", [&] { CD::pp_t_(f, std::get<0>(x).d); }); return;
    case 1: S::pp_cstor1(f, "Decomp_task.Term", [&] { pt(f, std::get<1>(x).t); }); return;
    case 2: S::pp_cstor1(f, "Decomp_task.Return", [&] { FD::pp_t_poly(pt, py, f, std::get<2>(x).fd); }); return;
    case 3: S::pp_cstor1(f, "Decomp_task.Prune", rec(std::get<3>(x).r)); return;
    case 4: S::pp_cstorn(f, "Decomp_task.Merge", rec(std::get<4>(x).a), rec(std::get<4>(x).b)); return;
    case 5: S::pp_cstorn(f, "Decomp_task.Compound_merge", rec(std::get<5>(x).a), rec(std::get<5>(x).b)); return;
    case 6: S::pp_cstor1(f, "Decomp_task.Combine", rec(std::get<6>(x).r)); return;
    case 7: S::pp_cstor1(f, "Decomp_task.Get", [&] { f.printf("%S", std::get<7>(x).name); }); return;
    default: {
      const auto& l = std::get<8>(x);
      S::pp_inline(f, "Decomp_task.Let", [&](S::Fields& fs) {
        fs("bindings", [&] {
          S::pp_list(f, l.bindings, [&](S::Formatter& g, const std::pair<std::string, decomp_poly<Tm, Ty>>& b) {
            S::pp_pair(g, b, S::pp_string,
                       [&](S::Formatter& h, const decomp_poly<Tm, Ty>& r) { pp_decomp_poly(pt, py, h, r); });
          });
        });
        fs("and_then", rec(l.and_then));
      });
      return;
    }
  }
}

template <class PT, class PY, class Tm, class Ty>
std::string show_decomp_poly(const PT& pt, const PY& py, const decomp_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_decomp_poly(pt, py, f, x); });
}

template <class WT, class WY, class Tm, class Ty>
S::Immediate decomp_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const decomp_poly<Tm, Ty>& x) {
  orvanekit::common::Depth_guard guard;
  using A1 = std::array<S::Immediate, 1>;
  using A2 = std::array<S::Immediate, 2>;
  auto rec = [&](const sub<Tm, Ty>& r) { return decomp_poly_to_braxel(wt, wy, e, *r); };
  const auto idx = static_cast<std::int64_t>(x.index());
  switch (x.index()) {
    case 0: return S::write_cstor(e, idx, A1{CD::t__to_braxel(e, std::get<0>(x).d)});
    case 1: return S::write_cstor(e, idx, A1{wt(e, std::get<1>(x).t)});
    case 2: return S::write_cstor(e, idx, A1{FD::t_poly_to_braxel(wt, wy, e, std::get<2>(x).fd)});
    case 3: return S::write_cstor(e, idx, A1{rec(std::get<3>(x).r)});
    case 4: {
      A2 a;
      a[1] = rec(std::get<4>(x).b);
      a[0] = rec(std::get<4>(x).a);
      return S::write_cstor(e, idx, a);
    }
    case 5: {
      A2 a;
      a[1] = rec(std::get<5>(x).b);
      a[0] = rec(std::get<5>(x).a);
      return S::write_cstor(e, idx, a);
    }
    case 6: return S::write_cstor(e, idx, A1{rec(std::get<6>(x).r)});
    case 7: return S::write_cstor(e, idx, A1{S::Imm::string(std::get<7>(x).name)});
    default: {
      const auto& l = std::get<8>(x);
      A2 a;
      a[1] = rec(l.and_then);
      std::vector<S::Immediate> items;
      items.reserve(l.bindings.size());
      for (const auto& b : l.bindings) {
        S::Immediate r = decomp_poly_to_braxel(wt, wy, e, b.second);
        items.push_back(S::write_array(e, A2{S::Imm::string(b.first), r}));
      }
      a[0] = S::E::list(e, std::span<const S::Immediate>(items));
      return S::write_cstor(e, idx, a);
    }
  }
}

template <class RT, class RY>
auto decomp_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o)
    -> decomp_poly<S::read_t<RT>, S::read_t<RY>> {
  using Tm = S::read_t<RT>;
  using Ty = S::read_t<RY>;
  using R = decomp_poly<Tm, Ty>;
  orvanekit::common::Depth_guard guard;
  S::D::value v = S::D::read(d, o);
  const auto* cn = std::get_if<S::D::CstorN>(&v);
  if (cn == nullptr || cn->idx < 0 || cn->idx > 8 ||
      cn->c.num_items < ((cn->idx == 4 || cn->idx == 5 || cn->idx == 8) ? 2 : 1))
    S::fail_type(decomp_poly_info, v);
  S::D::cursor c = cn->c;
  auto rec = [&](S::Decoder& d2, S::Offset io) { return share(decomp_poly_of_braxel(rt, ry, d2, io)); };
  switch (cn->idx) {
    case 0: return Decomp{S::next(d, c, CD::t__of_braxel)};
    case 1: return Term<Tm>{S::next(d, c, rt)};
    case 2:
      return Return<Tm, Ty>{S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return FD::t_poly_of_braxel(rt, ry, d2, io); })};
    case 3: return Prune<Tm, Ty>{S::next(d, c, rec)};
    case 4: {
      auto a = S::next(d, c, rec);
      auto b = S::next(d, c, rec);
      return Merge<Tm, Ty>{std::move(a), std::move(b)};
    }
    case 5: {
      auto a = S::next(d, c, rec);
      auto b = S::next(d, c, rec);
      return Compound_merge<Tm, Ty>{std::move(a), std::move(b)};
    }
    case 6: return Combine<Tm, Ty>{S::next(d, c, rec)};
    case 7: return Get{S::next(d, c, S::read_string)};
    default: {
      auto bindings = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list(
            [&](S::Decoder& d3, S::Offset jo) {
              return S::read_pair(S::read_string,
                                  [&](S::Decoder& d4, S::Offset ko) -> R { return decomp_poly_of_braxel(rt, ry, d4, ko); },
                                  d3, jo);
            },
            d2, io);
      });
      auto and_then = S::next(d, c, rec);
      return Let<Tm, Ty>{std::move(bindings), std::move(and_then)};
    }
  }
}

template <class FT, class FY, class Tm, class Ty>
auto map_decomp_poly(const FT& ft, const FY& fy, const decomp_poly<Tm, Ty>& x)
    -> decomp_poly<S::map_t<FT, Tm>, S::map_t<FY, Ty>> {
  using Tm2 = S::map_t<FT, Tm>;
  using Ty2 = S::map_t<FY, Ty>;
  orvanekit::common::Depth_guard guard;
  auto rec = [&](const sub<Tm, Ty>& r) { return share(map_decomp_poly(ft, fy, *r)); };
  switch (x.index()) {
    case 0: return Decomp{std::get<0>(x).d};
    case 1: return Term<Tm2>{ft(std::get<1>(x).t)};
    case 2: return Return<Tm2, Ty2>{FD::map_t_poly(ft, fy, std::get<2>(x).fd)};
    case 3: return Prune<Tm2, Ty2>{rec(std::get<3>(x).r)};
    case 4: {
      auto b = rec(std::get<4>(x).b);
      auto a = rec(std::get<4>(x).a);
      return Merge<Tm2, Ty2>{std::move(a), std::move(b)};
    }
    case 5: {
      auto b = rec(std::get<5>(x).b);
      auto a = rec(std::get<5>(x).a);
      return Compound_merge<Tm2, Ty2>{std::move(a), std::move(b)};
    }
    case 6: return Combine<Tm2, Ty2>{rec(std::get<6>(x).r)};
    case 7: return Get{std::get<7>(x).name};
    default: {
      const auto& l = std::get<8>(x);
      auto and_then = rec(l.and_then);
      std::vector<std::pair<std::string, decomp_poly<Tm2, Ty2>>> bindings;
      bindings.reserve(l.bindings.size());
      for (const auto& b : l.bindings) bindings.emplace_back(b.first, map_decomp_poly(ft, fy, b.second));
      return Let<Tm2, Ty2>{std::move(bindings), std::move(and_then)};
    }
  }
}

template <class FT, class FY, class Tm, class Ty>
void iter_decomp_poly(const FT& ft, const FY& fy, const decomp_poly<Tm, Ty>& x) {
  orvanekit::common::Depth_guard guard;
  switch (x.index()) {
    case 1: ft(std::get<1>(x).t); return;
    case 2: FD::iter_t_poly(ft, fy, std::get<2>(x).fd); return;
    case 3: iter_decomp_poly(ft, fy, *std::get<3>(x).r); return;
    case 4:
      iter_decomp_poly(ft, fy, *std::get<4>(x).a);
      iter_decomp_poly(ft, fy, *std::get<4>(x).b);
      return;
    case 5:
      iter_decomp_poly(ft, fy, *std::get<5>(x).a);
      iter_decomp_poly(ft, fy, *std::get<5>(x).b);
      return;
    case 6: iter_decomp_poly(ft, fy, *std::get<6>(x).r); return;
    case 8:
      for (const auto& b : std::get<8>(x).bindings) iter_decomp_poly(ft, fy, b.second);
      iter_decomp_poly(ft, fy, *std::get<8>(x).and_then);
      return;
    default: return;
  }
}

// ---- Tasks ----

template <class Tm, class Ty>
struct t_poly {
  common::Db_ser::t_poly<Tm, Ty> db;
  decomp_poly<Tm, Ty> decomp;
  Anchor::t anchor;
  std::optional<std::int64_t> timeout;
};

template <class PT, class PY, class Tm, class Ty>
void pp_t_poly(const PT& pt, const PY& py, S::Formatter& f, const t_poly<Tm, Ty>& x) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("db", [&] { common::Db_ser::pp_t_poly(pt, py, f, x.db); });
    fs("decomp", [&] { pp_decomp_poly(pt, py, f, x.decomp); });
    fs("anchor", [&] { Anchor::pp(f, x.anchor); });
    fs("timeout", [&] { S::pp_option(f, x.timeout, S::pp_int); });
  });
}

template <class PT, class PY, class Tm, class Ty>
std::string show_t_poly(const PT& pt, const PY& py, const t_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_t_poly(pt, py, f, x); });
}

template <class WT, class WY, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const t_poly<Tm, Ty>& x) {
  std::array<S::Immediate, 4> a;
  a[3] = S::write_option(S::write_int, e, x.timeout);
  a[2] = Anchor::to_braxel(e, x.anchor);
  a[1] = decomp_poly_to_braxel(wt, wy, e, x.decomp);
  a[0] = common::Db_ser::t_poly_to_braxel(wt, wy, e, x.db);
  return S::write_array(e, a);
}

template <class RT, class RY>
auto t_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) -> t_poly<S::read_t<RT>, S::read_t<RY>> {
  S::D::cursor c = S::D::array(d, o);
  auto db = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return common::Db_ser::t_poly_of_braxel(rt, ry, d2, io); });
  auto decomp = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return decomp_poly_of_braxel(rt, ry, d2, io); });
  auto anchor = S::next(d, c, Anchor::of_braxel);
  auto timeout = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return S::read_option(S::read_int, d2, io); });
  return {std::move(db), std::move(decomp), std::move(anchor), timeout};
}

// ---- The MIR instances ----

namespace Mir {
using decomp = decomp_poly<mir::Term::t, mir::Type::t>;
using t = t_poly<mir::Term::t, mir::Type::t>;
void pp_decomp(S::Formatter& f, const decomp& x);
std::string show_decomp(const decomp& x);
S::Immediate decomp_to_braxel(S::Encoder& e, const decomp& x);
decomp decomp_of_braxel(S::Decoder& d, S::Offset o);
void pp(S::Formatter& f, const t& x);
std::string show(const t& x);
S::Immediate to_braxel(S::Encoder& e, const t& x);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Mir

// Registers decomp_poly, t_poly, Mir.decomp and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::Decomp_task
