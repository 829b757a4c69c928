// The atomic events of a proof search: a message or a title, entering the
// waterfall or a tactic, rewrite and instantiation steps, checkpoints,
// induction schemes, subgoal attacks, simplification, SMT verdicts and
// function expansions.
//
// `poly<term, ty, term2, ty2>`: the goals are over (term, ty), the rules
// inside rewrite and instantiation events over (term2, ty2).  Braxel: a
// constructor of index 0 to 14 with one argument per listed argument (inline
// records contribute their fields).  Printed in the constructor layouts,
// except that a title prints as its quoted lines alone (`pp_msg`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/common/instantiation_rule.hpp"
#include "api/common/model.hpp"
#include "api/common/rewrite_rule.hpp"
#include "api/common/sequent.hpp"
#include "api/common/var.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "api/proof/support.hpp"
#include "api/report/rtext.hpp"
#include "api/report/smt_proof.hpp"

namespace orvanex::api::report::Atomic_event {

namespace S = proof::support;
namespace C = common;

// ---- The model alias ----

template <class Tm, class Ty>
using model = C::Model::t_poly<Tm, Ty>;

template <class PTm, class PTy, class Tm, class Ty>
void pp_model(const PTm& pt, const PTy& py, S::Formatter& f, const model<Tm, Ty>& m) {
  C::Model::pp_t_poly(pt, py, f, m);
}
template <class PTm, class PTy, class Tm, class Ty>
std::string show_model(const PTm& pt, const PTy& py, const model<Tm, Ty>& m) {
  return C::Model::show_t_poly(pt, py, m);
}
template <class FTm, class FTy, class Tm, class Ty>
auto map_model(const FTm& ft, const FTy& fy, const model<Tm, Ty>& m) {
  return C::Model::map_t_poly(ft, fy, m);
}
template <class WTm, class WTy, class Tm, class Ty>
S::Immediate model_to_braxel(const WTm& wt, const WTy& wy, S::Encoder& e, const model<Tm, Ty>& m) {
  return C::Model::t_poly_to_braxel(wt, wy, e, m);
}
template <class RTm, class RTy>
auto model_of_braxel(const RTm& rt, const RTy& ry, S::Decoder& d, S::Offset o) {
  return C::Model::t_poly_of_braxel(rt, ry, d, o);
}

// ---- Events ----

template <class Tm, class Ty, class Tm2, class Ty2>
struct ev {
  struct E_message {
    Rtext::t<Tm> text;
  };
  struct E_title {
    std::string title;
  };
  struct E_enter_waterfall {
    std::vector<C::Var::t_poly<Ty>> vars;
    Tm goal;
  };
  struct E_enter_tactic {
    std::string tactic;
  };
  struct E_rw_success {
    C::Rewrite_rule::t_poly<Tm2, Ty2> rule;
    Tm before;
    Tm after;
  };
  struct E_rw_fail {
    C::Rewrite_rule::t_poly<Tm2, Ty2> rule;
    Tm t;
    std::string reason;
  };
  struct E_inst_success {
    C::Instantiation_rule::t_poly<Tm2, Ty2> rule;
    Tm t;
  };
  struct E_waterfall_checkpoint {
    std::vector<C::Sequent::t_poly<Tm>> goals;
  };
  struct E_induction_scheme {
    Tm scheme;
  };
  struct E_attack_subgoal {
    std::string name;
    C::Sequent::t_poly<Tm> goal;
    std::int64_t depth;
  };
  struct E_simplify_t {
    Tm before;
    Tm after;
  };
  struct E_simplify_clause {
    Tm t;
    std::vector<Tm> clause;
  };
  struct E_proved_by_smt {
    Tm goal;
    Smt_proof::t<Tm> proof;
  };
  struct E_refuted_by_smt {
    Tm goal;
    std::optional<model<Tm, Ty>> model_;
  };
  struct E_fun_expansion {
    Tm lhs;
    Tm rhs;
  };
  using variant =
      std::variant<E_message, E_title, E_enter_waterfall, E_enter_tactic, E_rw_success, E_rw_fail, E_inst_success,
                   E_waterfall_checkpoint, E_induction_scheme, E_attack_subgoal, E_simplify_t, E_simplify_clause,
                   E_proved_by_smt, E_refuted_by_smt, E_fun_expansion>;
};

template <class Tm, class Ty, class Tm2, class Ty2>
struct poly : ev<Tm, Ty, Tm2, Ty2>::variant {
  using ev<Tm, Ty, Tm2, Ty2>::variant::variant;
};

inline constexpr orvanekit::derive::Info poly_info =
    orvanekit::derive::info("Orvanex_api_report__Atomic_event", "poly")
        .loc("src/lib/report/atomic_event", 9, 0, 1199);

// The arguments each constructor must have, by index.
inline constexpr std::int64_t arity[15] = {1, 1, 2, 1, 3, 3, 2, 1, 1, 3, 2, 2, 2, 2, 2};

// A title: a double quote, the lines of the text one below the other, a
// double quote; nothing is escaped.
void pp_msg(S::Formatter& f, const std::string& s);

// ---- Printer ----

template <class PT, class PY, class PT2, class PY2, class Tm, class Ty, class Tm2, class Ty2>
void pp_poly(const PT& pt, const PY& py, const PT2& pt2, const PY2& py2, S::Formatter& f,
             const poly<Tm, Ty, Tm2, Ty2>& v) {
  auto term = [&](const Tm& x) {
    const Tm* p = &x;
    return [&f, &pt, p] { pt(f, *p); };
  };
  auto seq = [&](S::Formatter& g, const C::Sequent::t_poly<Tm>& q) { C::Sequent::pp_t_poly(pt, g, q); };
  switch (v.index()) {
    case 0:
      S::pp_cstor1(f, "E_message", [&] { Rtext::pp(pt, f, std::get<0>(v).text); });
      return;
    case 1:
      pp_msg(f, std::get<1>(v).title);
      return;
    case 2: {
      const auto& x = std::get<2>(v);
      S::pp_inline(f, "E_enter_waterfall", [&](S::Fields& fs) {
        fs("vars", [&] {
          S::pp_list(f, x.vars, [&](S::Formatter& g, const C::Var::t_poly<Ty>& var) { C::Var::pp_t_poly(py, g, var); });
        });
        fs("goal", term(x.goal));
      });
      return;
    }
    case 3:
      S::pp_cstor1(f, "E_enter_tactic", [&] { f.printf("%S", std::get<3>(v).tactic); });
      return;
    case 4: {
      const auto& x = std::get<4>(v);
      S::pp_cstorn(f, "E_rw_success", [&] { C::Rewrite_rule::pp_t_poly(pt2, py2, f, x.rule); }, term(x.before),
                   term(x.after));
      return;
    }
    case 5: {
      const auto& x = std::get<5>(v);
      S::pp_cstorn(f, "E_rw_fail", [&] { C::Rewrite_rule::pp_t_poly(pt2, py2, f, x.rule); }, term(x.t),
                   [&] { f.printf("%S", x.reason); });
      return;
    }
    case 6: {
      const auto& x = std::get<6>(v);
      S::pp_cstorn(f, "E_inst_success", [&] { C::Instantiation_rule::pp_t_poly(pt2, py2, f, x.rule); }, term(x.t));
      return;
    }
    case 7:
      S::pp_cstor1(f, "E_waterfall_checkpoint", [&] { S::pp_list(f, std::get<7>(v).goals, seq); });
      return;
    case 8:
      S::pp_cstor1(f, "E_induction_scheme", term(std::get<8>(v).scheme));
      return;
    case 9: {
      const auto& x = std::get<9>(v);
      S::pp_inline(f, "E_attack_subgoal", [&](S::Fields& fs) {
        fs("name", [&] { f.printf("%S", x.name); });
        fs("goal", [&] { seq(f, x.goal); });
        fs("depth", [&] { f.printf("%d", x.depth); });
      });
      return;
    }
    case 10: {
      const auto& x = std::get<10>(v);
      S::pp_cstorn(f, "E_simplify_t", term(x.before), term(x.after));
      return;
    }
    case 11: {
      const auto& x = std::get<11>(v);
      S::pp_cstorn(f, "E_simplify_clause", term(x.t), [&] { S::pp_list(f, x.clause, pt); });
      return;
    }
    case 12: {
      const auto& x = std::get<12>(v);
      S::pp_cstorn(f, "E_proved_by_smt", term(x.goal), [&] { Smt_proof::pp(pt, f, x.proof); });
      return;
    }
    case 13: {
      const auto& x = std::get<13>(v);
      S::pp_cstorn(f, "E_refuted_by_smt", term(x.goal), [&] {
        S::pp_option(f, x.model_, [&](S::Formatter& g, const model<Tm, Ty>& m) { C::Model::pp_t_poly(pt, py, g, m); });
      });
      return;
    }
    default: {
      const auto& x = std::get<14>(v);
      S::pp_cstorn(f, "E_fun_expansion", term(x.lhs), term(x.rhs));
      return;
    }
  }
}

template <class PT, class PY, class PT2, class PY2, class Tm, class Ty, class Tm2, class Ty2>
std::string show_poly(const PT& pt, const PY& py, const PT2& pt2, const PY2& py2, const poly<Tm, Ty, Tm2, Ty2>& v) {
  return S::render([&](S::Formatter& f) { pp_poly(pt, py, pt2, py2, f, v); });
}

// ---- Braxel writer ----

template <class WT, class WY, class WT2, class WY2, class Tm, class Ty, class Tm2, class Ty2>
S::Immediate poly_to_braxel(const WT& wt, const WY& wy, const WT2& wt2, const WY2& wy2, S::Encoder& e,
                            const poly<Tm, Ty, Tm2, Ty2>& v) {
  using A1 = std::array<S::Immediate, 1>;
  using A2 = std::array<S::Immediate, 2>;
  using A3 = std::array<S::Immediate, 3>;
  auto seq = [&](S::Encoder& e2, const C::Sequent::t_poly<Tm>& q) { return C::Sequent::t_poly_to_braxel(wt, e2, q); };
  const auto idx = static_cast<std::int64_t>(v.index());
  switch (v.index()) {
    case 0: return S::write_cstor(e, idx, A1{Rtext::to_braxel(wt, e, std::get<0>(v).text)});
    case 1: return S::write_cstor(e, idx, A1{S::Imm::string(std::get<1>(v).title)});
    case 2: {
      const auto& x = std::get<2>(v);
      A2 a;
      a[1] = wt(e, x.goal);
      a[0] = S::write_list([&](S::Encoder& e2, const C::Var::t_poly<Ty>& var) { return C::Var::t_poly_to_braxel(wy, e2, var); },
                           e, x.vars);
      return S::write_cstor(e, idx, a);
    }
    case 3: return S::write_cstor(e, idx, A1{S::Imm::string(std::get<3>(v).tactic)});
    case 4: {
      const auto& x = std::get<4>(v);
      A3 a;
      a[2] = wt(e, x.after);
      a[1] = wt(e, x.before);
      a[0] = C::Rewrite_rule::t_poly_to_braxel(wt2, wy2, e, x.rule);
      return S::write_cstor(e, idx, a);
    }
    case 5: {
      const auto& x = std::get<5>(v);
      A3 a;
      a[2] = S::Imm::string(x.reason);
      a[1] = wt(e, x.t);
      a[0] = C::Rewrite_rule::t_poly_to_braxel(wt2, wy2, e, x.rule);
      return S::write_cstor(e, idx, a);
    }
    case 6: {
      const auto& x = std::get<6>(v);
      A2 a;
      a[1] = wt(e, x.t);
      a[0] = C::Instantiation_rule::t_poly_to_braxel(wt2, wy2, e, x.rule);
      return S::write_cstor(e, idx, a);
    }
    case 7: return S::write_cstor(e, idx, A1{S::write_list(seq, e, std::get<7>(v).goals)});
    case 8: return S::write_cstor(e, idx, A1{wt(e, std::get<8>(v).scheme)});
    case 9: {
      const auto& x = std::get<9>(v);
      A3 a;
      a[2] = S::Imm::int64(x.depth);
      a[1] = seq(e, x.goal);
      a[0] = S::Imm::string(x.name);
      return S::write_cstor(e, idx, a);
    }
    case 10: {
      const auto& x = std::get<10>(v);
      A2 a;
      a[1] = wt(e, x.after);
      a[0] = wt(e, x.before);
      return S::write_cstor(e, idx, a);
    }
    case 11: {
      const auto& x = std::get<11>(v);
      A2 a;
      a[1] = S::write_list(wt, e, x.clause);
      a[0] = wt(e, x.t);
      return S::write_cstor(e, idx, a);
    }
    case 12: {
      const auto& x = std::get<12>(v);
      A2 a;
      a[1] = Smt_proof::to_braxel(wt, e, x.proof);
      a[0] = wt(e, x.goal);
      return S::write_cstor(e, idx, a);
    }
    case 13: {
      const auto& x = std::get<13>(v);
      A2 a;
      a[1] = S::write_option(
          [&](S::Encoder& e2, const model<Tm, Ty>& m) { return C::Model::t_poly_to_braxel(wt, wy, e2, m); }, e, x.model_);
      a[0] = wt(e, x.goal);
      return S::write_cstor(e, idx, a);
    }
    default: {
      const auto& x = std::get<14>(v);
      A2 a;
      a[1] = wt(e, x.rhs);
      a[0] = wt(e, x.lhs);
      return S::write_cstor(e, idx, a);
    }
  }
}

// ---- Braxel reader ----

template <class RT, class RY, class RT2, class RY2>
auto poly_of_braxel(const RT& rt, const RY& ry, const RT2& rt2, const RY2& ry2, S::Decoder& d, S::Offset o)
    -> poly<S::read_t<RT>, S::read_t<RY>, S::read_t<RT2>, S::read_t<RY2>> {
  namespace D = S::D;
  using Tm = S::read_t<RT>;
  using Ty = S::read_t<RY>;
  using E = ev<Tm, Ty, S::read_t<RT2>, S::read_t<RY2>>;
  orvanekit::common::Depth_guard guard;
  D::value v = D::read(d, o);
  const auto* cn = std::get_if<D::CstorN>(&v);
  if (cn == nullptr || cn->idx < 0 || cn->idx > 14 || cn->c.num_items < arity[cn->idx]) S::fail_type(poly_info, v);
  D::cursor c = cn->c;
  auto term = [&](S::Decoder& d2, S::Offset io) { return rt(d2, io); };
  auto seq = [&](S::Decoder& d2, S::Offset io) { return C::Sequent::t_poly_of_braxel(rt, d2, io); };
  auto rw = [&](S::Decoder& d2, S::Offset io) { return C::Rewrite_rule::t_poly_of_braxel(rt2, ry2, d2, io); };
  switch (cn->idx) {
    case 0:
      return typename E::E_message{S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return Rtext::of_braxel(rt, d2, io); })};
    case 1: return typename E::E_title{S::next(d, c, S::read_string)};
    case 2: {
      auto vars = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list([&](S::Decoder& d3, S::Offset jo) { return C::Var::t_poly_of_braxel(ry, d3, jo); }, d2, io);
      });
      auto goal = S::next(d, c, term);
      return typename E::E_enter_waterfall{std::move(vars), std::move(goal)};
    }
    case 3: return typename E::E_enter_tactic{S::next(d, c, S::read_string)};
    case 4: {
      auto rule = S::next(d, c, rw);
      auto a = S::next(d, c, term);
      auto b = S::next(d, c, term);
      return typename E::E_rw_success{std::move(rule), std::move(a), std::move(b)};
    }
    case 5: {
      auto rule = S::next(d, c, rw);
      auto a = S::next(d, c, term);
      auto s = S::next(d, c, S::read_string);
      return typename E::E_rw_fail{std::move(rule), std::move(a), std::move(s)};
    }
    case 6: {
      auto rule = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return C::Instantiation_rule::t_poly_of_braxel(rt2, ry2, d2, io);
      });
      auto a = S::next(d, c, term);
      return typename E::E_inst_success{std::move(rule), std::move(a)};
    }
    case 7:
      return typename E::E_waterfall_checkpoint{
          S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return S::read_list(seq, d2, io); })};
    case 8: return typename E::E_induction_scheme{S::next(d, c, term)};
    case 9: {
      auto name = S::next(d, c, S::read_string);
      auto goal = S::next(d, c, seq);
      auto depth = S::next(d, c, S::read_int);
      return typename E::E_attack_subgoal{std::move(name), std::move(goal), depth};
    }
    case 10: {
      auto a = S::next(d, c, term);
      auto b = S::next(d, c, term);
      return typename E::E_simplify_t{std::move(a), std::move(b)};
    }
    case 11: {
      auto a = S::next(d, c, term);
      auto l = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return S::read_list(term, d2, io); });
      return typename E::E_simplify_clause{std::move(a), std::move(l)};
    }
    case 12: {
      auto a = S::next(d, c, term);
      auto p = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return Smt_proof::of_braxel(rt, d2, io); });
      return typename E::E_proved_by_smt{std::move(a), std::move(p)};
    }
    case 13: {
      auto a = S::next(d, c, term);
      auto m = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_option([&](S::Decoder& d3, S::Offset jo) { return C::Model::t_poly_of_braxel(rt, ry, d3, jo); }, d2,
                              io);
      });
      return typename E::E_refuted_by_smt{std::move(a), std::move(m)};
    }
    default: {
      auto a = S::next(d, c, term);
      auto b = S::next(d, c, term);
      return typename E::E_fun_expansion{std::move(a), std::move(b)};
    }
  }
}

// ---- Map ----

template <class FT, class FY, class FT2, class FY2, class Tm, class Ty, class Tm2, class Ty2>
auto map_poly(const FT& ft, const FY& fy, const FT2& ft2, const FY2& fy2, const poly<Tm, Ty, Tm2, Ty2>& v)
    -> poly<S::map_t<FT, Tm>, S::map_t<FY, Ty>, S::map_t<FT2, Tm2>, S::map_t<FY2, Ty2>> {
  using E = ev<S::map_t<FT, Tm>, S::map_t<FY, Ty>, S::map_t<FT2, Tm2>, S::map_t<FY2, Ty2>>;
  auto seq = [&](const C::Sequent::t_poly<Tm>& q) { return C::Sequent::map_t_poly(ft, q); };
  switch (v.index()) {
    case 0: return typename E::E_message{Rtext::map(ft, std::get<0>(v).text)};
    case 1: return typename E::E_title{std::get<1>(v).title};
    case 2: {
      const auto& x = std::get<2>(v);
      auto goal = ft(x.goal);
      auto vars = S::map_list([&](const C::Var::t_poly<Ty>& var) { return C::Var::map_t_poly(fy, var); }, x.vars);
      return typename E::E_enter_waterfall{std::move(vars), std::move(goal)};
    }
    case 3: return typename E::E_enter_tactic{std::get<3>(v).tactic};
    case 4: {
      const auto& x = std::get<4>(v);
      auto b = ft(x.after);
      auto a = ft(x.before);
      return typename E::E_rw_success{C::Rewrite_rule::map_t_poly(ft2, fy2, x.rule), std::move(a), std::move(b)};
    }
    case 5: {
      const auto& x = std::get<5>(v);
      auto a = ft(x.t);
      return typename E::E_rw_fail{C::Rewrite_rule::map_t_poly(ft2, fy2, x.rule), std::move(a), x.reason};
    }
    case 6: {
      const auto& x = std::get<6>(v);
      auto a = ft(x.t);
      return typename E::E_inst_success{C::Instantiation_rule::map_t_poly(ft2, fy2, x.rule), std::move(a)};
    }
    case 7: return typename E::E_waterfall_checkpoint{S::map_list(seq, std::get<7>(v).goals)};
    case 8: return typename E::E_induction_scheme{ft(std::get<8>(v).scheme)};
    case 9: {
      const auto& x = std::get<9>(v);
      return typename E::E_attack_subgoal{x.name, seq(x.goal), x.depth};
    }
    case 10: {
      const auto& x = std::get<10>(v);
      auto b = ft(x.after);
      auto a = ft(x.before);
      return typename E::E_simplify_t{std::move(a), std::move(b)};
    }
    case 11: {
      const auto& x = std::get<11>(v);
      auto l = S::map_list(ft, x.clause);
      auto a = ft(x.t);
      return typename E::E_simplify_clause{std::move(a), std::move(l)};
    }
    case 12: {
      const auto& x = std::get<12>(v);
      auto p = Smt_proof::map(ft, x.proof);
      auto a = ft(x.goal);
      return typename E::E_proved_by_smt{std::move(a), std::move(p)};
    }
    case 13: {
      const auto& x = std::get<13>(v);
      std::optional<model<S::map_t<FT, Tm>, S::map_t<FY, Ty>>> m;
      if (x.model_) m.emplace(C::Model::map_t_poly(ft, fy, *x.model_));
      auto a = ft(x.goal);
      return typename E::E_refuted_by_smt{std::move(a), std::move(m)};
    }
    default: {
      const auto& x = std::get<14>(v);
      auto b = ft(x.rhs);
      auto a = ft(x.lhs);
      return typename E::E_fun_expansion{std::move(a), std::move(b)};
    }
  }
}

// ---- The MIR instance ----

namespace Mir {
using t = poly<mir::Term::t, mir::Type::t, mir::Term::t, mir::Type::t>;
void pp(S::Formatter& f, const t& v);
std::string show(const t& v);
S::Immediate to_braxel(S::Encoder& e, const t& v);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Mir

// Registers model, poly and Mir.t, once.
void init();

}  // namespace orvanex::api::report::Atomic_event
