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
#include "api/report/rtext.hpp"
#include "api/report/smt_proof.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::report::Atomic_event {

namespace Dv = orvanekit::derive;
namespace C = common;

// ---- The model alias ----

template <class Tm, class Ty>
using model = C::Model::t_poly<Tm, Ty>;

template <class PTm, class PTy, class Tm, class Ty>
void pp_model(const PTm& pt, const PTy& py, Dv::Formatter& f, const model<Tm, Ty>& m) {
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
Dv::Immediate model_to_braxel(const WTm& wt, const WTy& wy, Dv::Encoder& e, const model<Tm, Ty>& m) {
  return C::Model::t_poly_to_braxel(wt, wy, e, m);
}
template <class RTm, class RTy>
auto model_of_braxel(const RTm& rt, const RTy& ry, Dv::Decoder& d, Dv::Offset o) {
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

// A title: a double quote, the lines of the text one below the other, a
// double quote; nothing is escaped.
void pp_msg(Dv::Formatter& f, const std::string& s);

// The constructor E_title prints as its title alone.
struct Pp_title {
  template <class Alt, class Ps>
  void operator()(Dv::Formatter& f, const Alt& x, const Ps&) const {
    pp_msg(f, x.title);
  }
};

// The text of E_message prints as rich text (a quoted block), over the terms'
// printer.
struct Pp_text {
  template <class Tm, class Ps>
  void operator()(Dv::Formatter& f, const Rtext::t<Tm>& text, const Ps& pp_params) const {
    Rtext::pp(std::get<0>(pp_params), f, text);
  }
};

template <class Tm, class Ty, class Tm2, class Ty2>
constexpr auto describe(orvanekit::derive::Tag<poly<Tm, Ty, Tm2, Ty2>>) {
  using namespace orvanekit::derive;
  using E = ev<Tm, Ty, Tm2, Ty2>;
  using Msg = typename E::E_message;
  using Title = typename E::E_title;
  using Enter = typename E::E_enter_waterfall;
  using Tactic = typename E::E_enter_tactic;
  using Rw_ok = typename E::E_rw_success;
  using Rw_fail = typename E::E_rw_fail;
  using Inst = typename E::E_inst_success;
  using Check = typename E::E_waterfall_checkpoint;
  using Scheme = typename E::E_induction_scheme;
  using Attack = typename E::E_attack_subgoal;
  using Simp = typename E::E_simplify_t;
  using Clause = typename E::E_simplify_clause;
  using Proved = typename E::E_proved_by_smt;
  using Refuted = typename E::E_refuted_by_smt;
  using Expand = typename E::E_fun_expansion;
  constexpr std::string_view rw = "Orvanex_api_common.Rewrite_rule.t_poly";
  constexpr std::string_view seq = "Orvanex_api_common.Sequent.t_poly";
  return variant(
      info("Orvanex_api_report__Atomic_event", "poly")
          .loc("src/lib/report/atomic_event", 9, 0, 1199)
          .params("term", "ty", "term2", "ty2"),
      args<Msg>("E_message", arg(&Msg::text).as_alias("Rtext.t").printed_by(Pp_text{})),
      args<Title>("E_title", &Title::title).printed_by(Pp_title{}),
      inline_record<Enter>("E_enter_waterfall", field("vars", &Enter::vars).as("Orvanex_api_common.Var.t_poly"),
                           field("goal", &Enter::goal)),
      args<Tactic>("E_enter_tactic", &Tactic::tactic),
      args<Rw_ok>("E_rw_success", arg(&Rw_ok::rule).as(rw), &Rw_ok::before, &Rw_ok::after),
      args<Rw_fail>("E_rw_fail", arg(&Rw_fail::rule).as(rw), &Rw_fail::t, &Rw_fail::reason),
      args<Inst>("E_inst_success", arg(&Inst::rule).as("Orvanex_api_common.Instantiation_rule.t_poly"), &Inst::t),
      args<Check>("E_waterfall_checkpoint", arg(&Check::goals).as(seq)),
      args<Scheme>("E_induction_scheme", &Scheme::scheme),
      inline_record<Attack>("E_attack_subgoal", field("name", &Attack::name), field("goal", &Attack::goal).as(seq),
                            field("depth", &Attack::depth)),
      args<Simp>("E_simplify_t", &Simp::before, &Simp::after),
      args<Clause>("E_simplify_clause", &Clause::t, &Clause::clause),
      args<Proved>("E_proved_by_smt", &Proved::goal, &Proved::proof),
      args<Refuted>("E_refuted_by_smt", &Refuted::goal, arg(&Refuted::model_).as("Orvanex_api_common.Model.t_poly")),
      args<Expand>("E_fun_expansion", &Expand::lhs, &Expand::rhs));
}

// ---- The companions: the generic walkers over the description ----

template <class PT, class PY, class PT2, class PY2, class Tm, class Ty, class Tm2, class Ty2>
void pp_poly(const PT& pt, const PY& py, const PT2& pt2, const PY2& py2, Dv::Formatter& f,
             const poly<Tm, Ty, Tm2, Ty2>& v) {
  orvanekit::derive::pp(f, v, pt, py, pt2, py2);
}

template <class PT, class PY, class PT2, class PY2, class Tm, class Ty, class Tm2, class Ty2>
std::string show_poly(const PT& pt, const PY& py, const PT2& pt2, const PY2& py2, const poly<Tm, Ty, Tm2, Ty2>& v) {
  return orvanekit::derive::show(v, pt, py, pt2, py2);
}

template <class WT, class WY, class WT2, class WY2, class Tm, class Ty, class Tm2, class Ty2>
Dv::Immediate poly_to_braxel(const WT& wt, const WY& wy, const WT2& wt2, const WY2& wy2, Dv::Encoder& e,
                            const poly<Tm, Ty, Tm2, Ty2>& v) {
  return orvanekit::derive::to_braxel(e, v, wt, wy, wt2, wy2);
}

template <class RT, class RY, class RT2, class RY2>
auto poly_of_braxel(const RT& rt, const RY& ry, const RT2& rt2, const RY2& ry2, Dv::Decoder& d, Dv::Offset o) {
  return orvanekit::derive::of_braxel_tmpl<poly>(d, o, rt, ry, rt2, ry2);
}

template <class FT, class FY, class FT2, class FY2, class Tm, class Ty, class Tm2, class Ty2>
auto map_poly(const FT& ft, const FY& fy, const FT2& ft2, const FY2& fy2, const poly<Tm, Ty, Tm2, Ty2>& v) {
  return orvanekit::derive::map(v, ft, fy, ft2, fy2);
}

// ---- The MIR instance ----

namespace Mir {
using t = poly<mir::Term::t, mir::Type::t, mir::Term::t, mir::Type::t>;
void pp(Dv::Formatter& f, const t& v);
std::string show(const t& v);
Dv::Immediate to_braxel(Dv::Encoder& e, const t& v);
// The decoder must carry the MIR term and type states.
t of_braxel(Dv::Decoder& d, Dv::Offset o);
}  // namespace Mir

// Registers model, poly (from its description) and Mir.t, once.
void init();

}  // namespace orvanex::api::report::Atomic_event
