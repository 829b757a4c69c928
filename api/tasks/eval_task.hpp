// The evaluation task: database operations held by store key, a term with
// its variables, the anchor it is about and an optional time limit.
// Braxel: [db; [vars; term]; anchor; timeout].  Payload of the "eval_task"
// artifact kind through its MIR instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/common/db_ser.hpp"
#include "api/common/var.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/proof/support.hpp"

namespace orvanex::api::tasks::Eval_task {

namespace S = proof::support;

template <class Tm, class Ty>
struct t_poly {
  common::Db_ser::t_poly<Tm, Ty> db;
  std::pair<std::vector<common::Var::t_poly<Ty>>, Tm> term;
  Anchor::t anchor;
  std::optional<std::int64_t> timeout;
};

template <class PTm, class PTy, class Tm, class Ty>
void pp_t_poly(const PTm& pt, const PTy& py, S::Formatter& f, const t_poly<Tm, Ty>& x) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("db", [&] { common::Db_ser::pp_t_poly(pt, py, f, x.db); });
    fs("term", [&] {
      S::pp_pair(
          f, x.term,
          [&](S::Formatter& g, const std::vector<common::Var::t_poly<Ty>>& vars) {
            S::pp_list(g, vars, [&](S::Formatter& h, const common::Var::t_poly<Ty>& v) { common::Var::pp_t_poly(py, h, v); });
          },
          pt);
    });
    fs("anchor", [&] { Anchor::pp(f, x.anchor); });
    fs("timeout", [&] { S::pp_option(f, x.timeout, S::pp_int); });
  });
}

template <class PTm, class PTy, class Tm, class Ty>
std::string show_t_poly(const PTm& pt, const PTy& py, const t_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_t_poly(pt, py, f, x); });
}

template <class WTm, class WTy, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WTm& wt, const WTy& wy, S::Encoder& e, const t_poly<Tm, Ty>& x) {
  std::array<S::Immediate, 4> a;
  a[3] = S::write_option(S::write_int, e, x.timeout);
  a[2] = Anchor::to_braxel(e, x.anchor);
  a[1] = S::write_pair(
      [&](S::Encoder& e2, const std::vector<common::Var::t_poly<Ty>>& vars) {
        return S::write_list([&](S::Encoder& e3, const common::Var::t_poly<Ty>& v) { return common::Var::t_poly_to_braxel(wy, e3, v); },
                             e2, vars);
      },
      wt, e, x.term);
  a[0] = common::Db_ser::t_poly_to_braxel(wt, wy, e, x.db);
  return S::write_array(e, a);
}

template <class RTm, class RTy>
auto t_poly_of_braxel(const RTm& rt, const RTy& ry, S::Decoder& d, S::Offset o)
    -> t_poly<S::read_t<RTm>, S::read_t<RTy>> {
  S::D::cursor c = S::D::array(d, o);
  auto db = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return common::Db_ser::t_poly_of_braxel(rt, ry, d2, io); });
  auto term = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return S::read_pair(
        [&](S::Decoder& d3, S::Offset jo) {
          return S::read_list([&](S::Decoder& d4, S::Offset ko) { return common::Var::t_poly_of_braxel(ry, d4, ko); }, d3, jo);
        },
        rt, d2, io);
  });
  auto anchor = S::next(d, c, Anchor::of_braxel);
  auto timeout = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return S::read_option(S::read_int, d2, io); });
  return {std::move(db), std::move(term), std::move(anchor), timeout};
}

namespace Mir {
using t = t_poly<mir::Term::t, mir::Type::t>;
void pp(S::Formatter& f, const t& x);
std::string show(const t& x);
S::Immediate to_braxel(S::Encoder& e, const t& x);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Mir

// Registers t_poly and Mir.t, once.
void init();

}  // namespace orvanex::api::tasks::Eval_task
