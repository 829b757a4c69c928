// The view of a proof node: how its conclusion is obtained.  Polymorphic in
// the terms, the types and the sub-proofs ('proof).
//
//   T_assume                          an assumption (constructor immediate 0)
//   T_subst {t_subst; ty_subst; premise}
//                                     a substitution instance of one premise
//                                     (constructor 1, three arguments)
//   T_deduction {premises}            a deduction from labelled groups of
//                                     premises (constructor 2, one argument)
//   T_rule {rule; args}               a named rule applied to arguments
//                                     (constructor 3, two arguments)
//
// The premise of T_subst is held by reference (shared), so a proof type may
// hold views of itself.  Printed in the constructor layouts ("T_assume",
// "@[<2>T_subst {@," ...), the variables and identifiers with their full
// names.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/proof/arg.hpp"
#include "api/proof/var_poly.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::proof::View {

template <class Pf>
using box = std::shared_ptr<const Pf>;

struct T_assume {};
template <class Tm, class Ty, class Pf>
struct T_subst {
  std::vector<std::pair<Var_poly::t<Ty>, Tm>> t_subst;
  std::vector<std::pair<Uid::t, Ty>> ty_subst;
  box<Pf> premise;
};
template <class Pf>
struct T_deduction {
  std::vector<std::pair<std::string, std::vector<Pf>>> premises;
};
template <class Tm, class Ty>
struct T_rule {
  std::string rule;
  std::vector<Arg::t<Tm, Ty>> args;
};

template <class Tm, class Ty, class Pf>
struct t : std::variant<T_assume, T_subst<Tm, Ty, Pf>, T_deduction<Pf>, T_rule<Tm, Ty>> {
  using std::variant<T_assume, T_subst<Tm, Ty, Pf>, T_deduction<Pf>, T_rule<Tm, Ty>>::variant;
};

template <class Tm, class Ty, class Pf>
constexpr auto describe(orvanekit::derive::Tag<t<Tm, Ty, Pf>>) {
  using namespace orvanekit::derive;
  using Subst = T_subst<Tm, Ty, Pf>;
  using Deduction = T_deduction<Pf>;
  using Rule = T_rule<Tm, Ty>;
  return variant(info("Orvanex_api_proof__View", "t").loc("src/lib/proof/view", 2, 0, 777)
                     .params("term", "ty", "proof"),
                 constant<T_assume>("T_assume"),
                 inline_record<Subst>("T_subst", field("t_subst", &Subst::t_subst),
                                      field("ty_subst", &Subst::ty_subst).as("Orvanex_api.Uid.t"),
                                      field("premise", &Subst::premise)),
                 inline_record<Deduction>("T_deduction", field("premises", &Deduction::premises)),
                 inline_record<Rule>("T_rule", field("rule", &Rule::rule), field("args", &Rule::args)));
}

// ---- The companions: the generic walkers over the description ----

template <class ETm, class ETy, class EPf, class Tm, class Ty, class Pf>
bool equal(const ETm& eq_tm, const ETy& eq_ty, const EPf& eq_pf, const t<Tm, Ty, Pf>& a, const t<Tm, Ty, Pf>& b) {
  return orvanekit::derive::equal(a, b, eq_tm, eq_ty, eq_pf);
}

template <class PTm, class PTy, class PPf, class Tm, class Ty, class Pf>
void pp(const PTm& pp_tm, const PTy& pp_ty, const PPf& pp_pf, orvanekit::derive::Formatter& f,
        const t<Tm, Ty, Pf>& v) {
  orvanekit::derive::pp(f, v, pp_tm, pp_ty, pp_pf);
}

template <class PTm, class PTy, class PPf, class Tm, class Ty, class Pf>
std::string show(const PTm& pp_tm, const PTy& pp_ty, const PPf& pp_pf, const t<Tm, Ty, Pf>& v) {
  return orvanekit::derive::show(v, pp_tm, pp_ty, pp_pf);
}

template <class WTm, class WTy, class WPf, class Tm, class Ty, class Pf>
orvanekit::derive::Immediate to_braxel(const WTm& w_tm, const WTy& w_ty, const WPf& w_pf,
                                       orvanekit::derive::Encoder& e, const t<Tm, Ty, Pf>& v) {
  return orvanekit::derive::to_braxel(e, v, w_tm, w_ty, w_pf);
}

template <class RTm, class RTy, class RPf>
auto of_braxel(const RTm& r_tm, const RTy& r_ty, const RPf& r_pf, orvanekit::derive::Decoder& d,
               orvanekit::derive::Offset o) {
  return orvanekit::derive::of_braxel_tmpl<t>(d, o, r_tm, r_ty, r_pf);
}

template <class FTm, class FTy, class FPf, class Tm, class Ty, class Pf>
auto map(const FTm& f_tm, const FTy& f_ty, const FPf& f_pf, const t<Tm, Ty, Pf>& v) {
  return orvanekit::derive::map(v, f_tm, f_ty, f_pf);
}

template <class FTm, class FTy, class FPf, class Tm, class Ty, class Pf>
void iter(const FTm& f_tm, const FTy& f_ty, const FPf& f_pf, const t<Tm, Ty, Pf>& v) {
  orvanekit::derive::iter(v, f_tm, f_ty, f_pf);
}

// Registers t, once.
void init();

}  // namespace orvanex::api::proof::View
