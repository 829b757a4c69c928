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
// hold views of itself.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/base/uid.hpp"
#include "api/proof/arg.hpp"
#include "api/proof/support.hpp"
#include "api/proof/var_poly.hpp"
#include "kit/common/match.hpp"
#include "kit/derive/hand.hpp"

namespace orvanex::api::proof::View {

namespace S = support;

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

// The location of the reader's failures.
inline constexpr orvanekit::derive::Info info =
    orvanekit::derive::info("Orvanex_api_proof__View", "t").loc("src/lib/proof/view", 2, 0, 777);

// ---- Equality ----

template <class ETm, class ETy, class EPf, class Tm, class Ty, class Pf>
bool equal(const ETm& eq_tm, const ETy& eq_ty, const EPf& eq_pf, const t<Tm, Ty, Pf>& a, const t<Tm, Ty, Pf>& b) {
  if (a.index() != b.index()) return false;
  return orvanekit::common::match(
      a, [](const T_assume&) { return true; },
      [&](const T_subst<Tm, Ty, Pf>& x) {
        const auto& y = std::get<T_subst<Tm, Ty, Pf>>(b);
        if (x.t_subst.size() != y.t_subst.size()) return false;
        for (std::size_t i = 0; i < x.t_subst.size(); ++i)
          if (!Var_poly::equal(eq_ty, x.t_subst[i].first, y.t_subst[i].first) ||
              !eq_tm(x.t_subst[i].second, y.t_subst[i].second))
            return false;
        if (x.ty_subst.size() != y.ty_subst.size()) return false;
        for (std::size_t i = 0; i < x.ty_subst.size(); ++i)
          if (!Uid::equal(x.ty_subst[i].first, y.ty_subst[i].first) ||
              !eq_ty(x.ty_subst[i].second, y.ty_subst[i].second))
            return false;
        return static_cast<bool>(eq_pf(*x.premise, *y.premise));
      },
      [&](const T_deduction<Pf>& xd) {
        const auto& x = xd.premises;
        const auto& y = std::get<T_deduction<Pf>>(b).premises;
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
          if (x[i].first != y[i].first || x[i].second.size() != y[i].second.size()) return false;
          for (std::size_t j = 0; j < x[i].second.size(); ++j)
            if (!eq_pf(x[i].second[j], y[i].second[j])) return false;
        }
        return true;
      },
      [&](const T_rule<Tm, Ty>& x) {
        const auto& y = std::get<T_rule<Tm, Ty>>(b);
        if (x.rule != y.rule || x.args.size() != y.args.size()) return false;
        for (std::size_t i = 0; i < x.args.size(); ++i)
          if (!Arg::equal(eq_tm, eq_ty, x.args[i], y.args[i])) return false;
        return true;
      });
}

// ---- Printer ----

template <class PTm, class PTy, class PPf, class Tm, class Ty, class Pf>
void pp(const PTm& pp_tm, const PTy& pp_ty, const PPf& pp_pf, S::Formatter& f, const t<Tm, Ty, Pf>& v) {
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(
      v, [&](const T_assume&) { f.string("T_assume"); },
      [&](const T_subst<Tm, Ty, Pf>& x) {
        S::pp_inline(f, "T_subst", [&](S::Fields& fs) {
          fs("t_subst", [&] {
            S::pp_list(f, x.t_subst, [&](S::Formatter& g, const std::pair<Var_poly::t<Ty>, Tm>& p) {
              S::pp_pair(
                  g, p, [&](S::Formatter& h, const Var_poly::t<Ty>& var) { Var_poly::pp(pp_ty, h, var); }, pp_tm);
            });
          });
          fs("ty_subst", [&] {
            S::pp_list(f, x.ty_subst, [&](S::Formatter& g, const std::pair<Uid::t, Ty>& p) {
              S::pp_pair(g, p, Uid::pp_full, pp_ty);
            });
          });
          fs("premise", [&] { pp_pf(f, *x.premise); });
        });
      },
      [&](const T_deduction<Pf>& x) {
        S::pp_inline(f, "T_deduction", [&](S::Fields& fs) {
          fs("premises", [&] {
            S::pp_list(f, x.premises, [&](S::Formatter& g, const std::pair<std::string, std::vector<Pf>>& p) {
              S::pp_pair(g, p, S::pp_string,
                         [&](S::Formatter& h, const std::vector<Pf>& l) { S::pp_list(h, l, pp_pf); });
            });
          });
        });
      },
      [&](const T_rule<Tm, Ty>& x) {
        S::pp_inline(f, "T_rule", [&](S::Fields& fs) {
          fs("rule", [&] { f.printf("%S", x.rule); });
          fs("args", [&] {
            S::pp_list(f, x.args, [&](S::Formatter& g, const Arg::t<Tm, Ty>& a) { Arg::pp(pp_tm, pp_ty, g, a); });
          });
        });
      });
}

template <class PTm, class PTy, class PPf, class Tm, class Ty, class Pf>
std::string show(const PTm& pp_tm, const PTy& pp_ty, const PPf& pp_pf, const t<Tm, Ty, Pf>& v) {
  return S::render([&](S::Formatter& f) { pp(pp_tm, pp_ty, pp_pf, f, v); });
}

// ---- Braxel ----

template <class WTm, class WTy, class WPf, class Tm, class Ty, class Pf>
S::Immediate to_braxel(const WTm& w_tm, const WTy& w_ty, const WPf& w_pf, S::Encoder& e, const t<Tm, Ty, Pf>& v) {
  orvanekit::common::Depth_guard guard;
  return orvanekit::common::match(
      v, [&](const T_assume&) { return S::write_cstor<0>(e, 0, {}); },
      [&](const T_subst<Tm, Ty, Pf>& x) {
        std::array<S::Immediate, 3> args;
        args[2] = w_pf(e, *x.premise);
        args[1] = S::write_list([&](S::Encoder& e2, const std::pair<Uid::t, Ty>& p) {
          return S::write_pair(Uid::to_braxel, w_ty, e2, p);
        }, e, x.ty_subst);
        args[0] = S::write_list([&](S::Encoder& e2, const std::pair<Var_poly::t<Ty>, Tm>& p) {
          return S::write_pair(
              [&](S::Encoder& e3, const Var_poly::t<Ty>& var) { return Var_poly::to_braxel(w_ty, e3, var); }, w_tm, e2,
              p);
        }, e, x.t_subst);
        return S::write_cstor(e, 1, args);
      },
      [&](const T_deduction<Pf>& x) {
        std::array<S::Immediate, 1> args{
            S::write_list([&](S::Encoder& e2, const std::pair<std::string, std::vector<Pf>>& p) {
              return S::write_pair(S::write_string,
                                   [&](S::Encoder& e3, const std::vector<Pf>& l) { return S::write_list(w_pf, e3, l); },
                                   e2, p);
            }, e, x.premises)};
        return S::write_cstor(e, 2, args);
      },
      [&](const T_rule<Tm, Ty>& x) {
        std::array<S::Immediate, 2> args;
        args[1] = S::write_list(
            [&](S::Encoder& e2, const Arg::t<Tm, Ty>& a) { return Arg::to_braxel(w_tm, w_ty, e2, a); }, e, x.args);
        args[0] = S::Imm::string(x.rule);
        return S::write_cstor(e, 3, args);
      });
}

template <class RTm, class RTy, class RPf>
auto of_braxel(const RTm& r_tm, const RTy& r_ty, const RPf& r_pf, S::Decoder& d, S::Offset o)
    -> t<S::read_t<RTm>, S::read_t<RTy>, S::read_t<RPf>> {
  namespace D = S::D;
  using Tm = S::read_t<RTm>;
  using Ty = S::read_t<RTy>;
  using Pf = S::read_t<RPf>;
  orvanekit::common::Depth_guard guard;
  D::value v = D::read(d, o);
  if (const auto* c0 = std::get_if<D::Cstor0>(&v)) {
    if (c0->idx == 0) return T_assume{};
  } else if (auto* cn = std::get_if<D::CstorN>(&v)) {
    D::cursor c = cn->c;
    if (cn->idx == 1 && c.num_items >= 3) {
      auto ts = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list([&](S::Decoder& d3, S::Offset jo) {
          return S::read_pair([&](S::Decoder& d4, S::Offset ko) { return Var_poly::of_braxel(r_ty, d4, ko); }, r_tm, d3, jo);
        }, d2, io);
      });
      auto tys = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list([&](S::Decoder& d3, S::Offset jo) { return S::read_pair(Uid::of_braxel, r_ty, d3, jo); }, d2, io);
      });
      auto premise = S::next(d, c, r_pf);
      return T_subst<Tm, Ty, Pf>{std::move(ts), std::move(tys), std::make_shared<const Pf>(std::move(premise))};
    }
    if (cn->idx == 2 && c.num_items >= 1) {
      auto groups = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list([&](S::Decoder& d3, S::Offset jo) {
          return S::read_pair(S::read_string,
                              [&](S::Decoder& d4, S::Offset ko) { return S::read_list(r_pf, d4, ko); }, d3, jo);
        }, d2, io);
      });
      return T_deduction<Pf>{std::move(groups)};
    }
    if (cn->idx == 3 && c.num_items >= 2) {
      std::string rule = S::next(d, c, S::read_string);
      auto args = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
        return S::read_list([&](S::Decoder& d3, S::Offset jo) { return Arg::of_braxel(r_tm, r_ty, d3, jo); }, d2, io);
      });
      return T_rule<Tm, Ty>{std::move(rule), std::move(args)};
    }
  }
  S::fail_type(info, v);
}

// ---- Map and iteration ----

template <class FTm, class FTy, class FPf, class Tm, class Ty, class Pf>
auto map(const FTm& f_tm, const FTy& f_ty, const FPf& f_pf, const t<Tm, Ty, Pf>& v)
    -> t<S::map_t<FTm, Tm>, S::map_t<FTy, Ty>, S::map_t<FPf, Pf>> {
  using Tm2 = S::map_t<FTm, Tm>;
  using Ty2 = S::map_t<FTy, Ty>;
  using Pf2 = S::map_t<FPf, Pf>;
  using R = t<Tm2, Ty2, Pf2>;
  orvanekit::common::Depth_guard guard;
  return orvanekit::common::match(
      v, [](const T_assume&) -> R { return T_assume{}; },
      [&](const T_subst<Tm, Ty, Pf>& x) -> R {
        auto premise = std::make_shared<const Pf2>(f_pf(*x.premise));
        std::vector<std::pair<Uid::t, Ty2>> tys;
        tys.reserve(x.ty_subst.size());
        for (const auto& p : x.ty_subst) tys.emplace_back(p.first, f_ty(p.second));
        std::vector<std::pair<Var_poly::t<Ty2>, Tm2>> ts;
        ts.reserve(x.t_subst.size());
        for (const auto& p : x.t_subst) {
          Tm2 term = f_tm(p.second);
          ts.emplace_back(Var_poly::map(f_ty, p.first), std::move(term));
        }
        return T_subst<Tm2, Ty2, Pf2>{std::move(ts), std::move(tys), std::move(premise)};
      },
      [&](const T_deduction<Pf>& x) -> R {
        std::vector<std::pair<std::string, std::vector<Pf2>>> groups;
        for (const auto& g : x.premises) groups.emplace_back(g.first, S::map_list(f_pf, g.second));
        return T_deduction<Pf2>{std::move(groups)};
      },
      [&](const T_rule<Tm, Ty>& x) -> R {
        std::vector<Arg::t<Tm2, Ty2>> args;
        args.reserve(x.args.size());
        for (const auto& a : x.args) args.push_back(Arg::map(f_tm, f_ty, a));
        return T_rule<Tm2, Ty2>{x.rule, std::move(args)};
      });
}

template <class FTm, class FTy, class FPf, class Tm, class Ty, class Pf>
void iter(const FTm& f_tm, const FTy& f_ty, const FPf& f_pf, const t<Tm, Ty, Pf>& v) {
  orvanekit::common::Depth_guard guard;
  orvanekit::common::match(
      v, [](const T_assume&) {},
      [&](const T_subst<Tm, Ty, Pf>& x) {
        for (const auto& p : x.t_subst) {
          Var_poly::iter(f_ty, p.first);
          f_tm(p.second);
        }
        for (const auto& p : x.ty_subst) f_ty(p.second);
        f_pf(*x.premise);
      },
      [&](const T_deduction<Pf>& x) {
        for (const auto& g : x.premises)
          for (const auto& p : g.second) f_pf(p);
      },
      [&](const T_rule<Tm, Ty>& x) {
        for (const auto& a : x.args) Arg::iter(f_tm, f_ty, a);
      });
}

// The companions above, published to the walkers of the types that hold a view.
ORVANEKIT_DERIVE_HAND(Hand_, "Orvanex_api_proof__View", "t", ::orvanex::api::proof::View::pp,
                      ::orvanex::api::proof::View::to_braxel, ::orvanex::api::proof::View::of_braxel);
ORVANEKIT_DERIVE_HAND_MAP(Hand, Hand_, ::orvanex::api::proof::View::map, ::orvanex::api::proof::View::iter);
template <class Tm, class Ty, class Pf>
Hand derive_hand(orvanekit::derive::Tag<t<Tm, Ty, Pf>>);

// Registers t, once.
void init();

}  // namespace orvanex::api::proof::View
