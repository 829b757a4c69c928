// The result of a proof-obligation task: a success (a proof, an instance or a
// bound up to which the goal was verified) or an error (no proof, with an
// optional counter-model and the remaining MIR subgoals; an unsat core proof;
// an invalid model; a plain error), a duration, a report held as an archive
// of bytes (never decoded here), and the results of sub-goals in groups.
//
// Two forms: `shallow_poly` holds a store pointer to the obligation it
// answers, `full_poly` the obligation itself.  Braxel: records are arrays of
// their fields, variants constructors (Invalid_model with two arguments),
// results the kit's result codec.  The shallow MIR instance is the payload of
// the "po_res" artifact kind.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/base/anchor.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/stat_time.hpp"
#include "api/base/upto.hpp"
#include "api/ca_store/ca_ptr.hpp"
#include "api/common/model.hpp"
#include "api/common/proof_obligation.hpp"
#include "api/common/sequent.hpp"
#include "api/mir/sequent.hpp"
#include "api/proof/proof_term.hpp"
#include "api/proof/support.hpp"
#include "api/tasks/field_ops.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"

namespace orvanex::api::tasks::PO_res {

namespace S = proof::support;
namespace C = common;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;
using unit = std::monostate;

// ---- stats ----

using stats = Stat_time::t;
inline void pp_stats(S::Formatter& f, const stats& s) { Stat_time::pp(f, s); }
inline std::string show_stats(const stats& s) { return Stat_time::show(s); }
inline S::Immediate stats_to_braxel(S::Encoder& e, const stats& s) { return Stat_time::to_braxel(e, s); }
inline stats stats_of_braxel(S::Decoder& d, S::Offset o) { return Stat_time::of_braxel(d, o); }

// ---- sub_res ----

template <class Tm>
struct sub_res {
  Sub_anchor::t sub_anchor;
  C::Sequent::t_poly<Tm> goal;
  std::vector<C::Sequent::t_poly<Tm>> sub_goals;
  Res::result<unit, std::string> res;
};

template <class W, class Tm>
S::Immediate sub_res_to_braxel(const W& wt, S::Encoder& e, const sub_res<Tm>& x) {
  auto seq = [&](S::Encoder& e2, const C::Sequent::t_poly<Tm>& q) { return C::Sequent::t_poly_to_braxel(wt, e2, q); };
  std::array<S::Immediate, 4> a;
  a[3] = Res::to_braxel([](S::Encoder&, const unit&) { return S::Imm::null; }, S::write_string, e, x.res);
  a[2] = S::write_list(seq, e, x.sub_goals);
  a[1] = seq(e, x.goal);
  a[0] = Sub_anchor::to_braxel(e, x.sub_anchor);
  return S::write_array(e, a);
}

template <class R>
sub_res<S::read_t<R>> sub_res_of_braxel(const R& rt, S::Decoder& d, S::Offset o) {
  auto seq = [&](S::Decoder& d2, S::Offset io) { return C::Sequent::t_poly_of_braxel(rt, d2, io); };
  S::D::cursor c = S::D::array(d, o);
  auto sa = S::next(d, c, Sub_anchor::of_braxel);
  auto goal = S::next(d, c, seq);
  auto subs = S::next(d, c, [&](S::Decoder& d2, S::Offset io) { return S::read_list(seq, d2, io); });
  auto res = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return Res::of_braxel(
        [](S::Decoder& d3, S::Offset jo) {
          S::D::null(d3, jo);
          return unit{};
        },
        S::read_string, d2, io);
  });
  return {std::move(sa), std::move(goal), std::move(subs), std::move(res)};
}

template <class E, class Tm>
bool equal_sub_res(const E& eq, const sub_res<Tm>& a, const sub_res<Tm>& b) {
  if (!Sub_anchor::equal(a.sub_anchor, b.sub_anchor)) return false;
  if (!C::Sequent::equal_t_poly(eq, a.goal, b.goal)) return false;
  if (a.sub_goals.size() != b.sub_goals.size()) return false;
  for (std::size_t i = 0; i < a.sub_goals.size(); ++i)
    if (!C::Sequent::equal_t_poly(eq, a.sub_goals[i], b.sub_goals[i])) return false;
  return Res::equal([](const unit&, const unit&) { return true; },
                    [](const std::string& x, const std::string& y) { return x == y; }, a.res, b.res);
}

template <class F, class Tm>
sub_res<S::map_t<F, Tm>> map_sub_res(const F& f, const sub_res<Tm>& x) {
  auto subs = S::map_list([&](const C::Sequent::t_poly<Tm>& q) { return C::Sequent::map_t_poly(f, q); }, x.sub_goals);
  auto goal = C::Sequent::map_t_poly(f, x.goal);
  return {x.sub_anchor, std::move(goal), std::move(subs), x.res};
}

template <class F, class Tm>
void iter_sub_res(const F& f, const sub_res<Tm>& x) {
  C::Sequent::iter_t_poly(f, x.goal);
  for (const auto& q : x.sub_goals) C::Sequent::iter_t_poly(f, q);
}

template <class P, class Tm>
void pp_sub_res(const P& pt, S::Formatter& f, const sub_res<Tm>& x) {
  auto seq = [&](S::Formatter& g, const C::Sequent::t_poly<Tm>& q) { C::Sequent::pp_t_poly(pt, g, q); };
  S::pp_record(f, [&](S::Fields& fs) {
    fs("sub_anchor", [&] { Sub_anchor::pp(f, x.sub_anchor); });
    fs("goal", [&] { seq(f, x.goal); });
    fs("sub_goals", [&] { S::pp_list(f, x.sub_goals, seq); });
    fs("res", [&] { Res::pp([](S::Formatter& g, const unit&) { g.string("()"); }, S::pp_string, f, x.res); });
  });
}

template <class P, class Tm>
std::string show_sub_res(const P& pt, const sub_res<Tm>& x) {
  return S::render([&](S::Formatter& f) { pp_sub_res(pt, f, x); });
}

// ---- proof_found, verified_upto, instance, no_proof, unsat ----

template <class Tm, class Ty>
struct proof_found {
  Anchor::t anchor;
  proof::Proof_term::t_poly<Tm, Ty> proof;
  std::optional<Sub_anchor::t> sub_anchor;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<proof_found<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = proof_found<Tm, Ty>;
  return record(info("Orvanex_api_tasks__PO_res", "proof_found").params("term", "ty"),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"),
                field("proof", &T::proof).as("Orvanex_api_proof.Proof_term.t_poly"),
                field("sub_anchor", &T::sub_anchor).as("Orvanex_api.Sub_anchor.t"));
}

struct verified_upto {
  Anchor::t anchor;
  Upto::t upto;
};

constexpr auto describe(orvanekit::derive::Tag<verified_upto>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__PO_res", "verified_upto"),
                field("anchor", &verified_upto::anchor).as("Orvanex_api.Anchor.t"),
                field("upto", &verified_upto::upto).as("Orvanex_api.Upto.t"));
}

template <class Tm, class Ty>
struct instance {
  Anchor::t anchor;
  C::Model::t_poly<Tm, Ty> model;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<instance<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = instance<Tm, Ty>;
  return record(info("Orvanex_api_tasks__PO_res", "instance").params("term", "ty"),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"),
                field("model", &T::model).as("Orvanex_api_common.Model.t_poly"));
}

template <class Tm, class Ty>
struct no_proof {
  Err::t err;
  std::optional<C::Model::t_poly<Tm, Ty>> counter_model;
  std::vector<mir::Sequent::t> subgoals;
  std::optional<Sub_anchor::t> sub_anchor;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<no_proof<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = no_proof<Tm, Ty>;
  return record(info("Orvanex_api_tasks__PO_res", "no_proof").params("term", "ty"),
                field("err", &T::err).as("Orvanekit_error.Error_core.t"),
                field("counter_model", &T::counter_model).as("Orvanex_api_common.Model.t_poly"),
                field("subgoals", &T::subgoals).as_instance("Orvanex_api_mir.Sequent.t"),
                field("sub_anchor", &T::sub_anchor).as("Orvanex_api.Sub_anchor.t"));
}

template <class Tm, class Ty>
struct unsat {
  Anchor::t anchor;
  Err::t err;
  proof::Proof_term::t_poly<Tm, Ty> proof;
  std::optional<Sub_anchor::t> sub_anchor;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<unsat<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = unsat<Tm, Ty>;
  return record(info("Orvanex_api_tasks__PO_res", "unsat").params("term", "ty"),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"),
                field("err", &T::err).as("Orvanekit_error.Error_core.t"),
                field("proof", &T::proof).as("Orvanex_api_proof.Proof_term.t_poly"),
                field("sub_anchor", &T::sub_anchor).as("Orvanex_api.Sub_anchor.t"));
}

// proof_found
ORVANEKIT_DERIVE_POLY2_PP(proof_found, pp_proof_found, show_proof_found)
ORVANEKIT_DERIVE_POLY2_MAP(proof_found, map_proof_found, iter_proof_found)
ORVANEKIT_DERIVE_POLY2_BRAXEL(proof_found, proof_found_to_braxel, proof_found_of_braxel)

// verified_upto
S::Immediate verified_upto_to_braxel(S::Encoder& e, const verified_upto& x);
verified_upto verified_upto_of_braxel(S::Decoder& d, S::Offset o);
inline verified_upto map_verified_upto(const verified_upto& x) { return x; }
inline void iter_verified_upto(const verified_upto&) {}
void pp_verified_upto(S::Formatter& f, const verified_upto& x);
std::string show_verified_upto(const verified_upto& x);

// instance
ORVANEKIT_DERIVE_POLY2_PP(instance, pp_instance, show_instance)
ORVANEKIT_DERIVE_POLY2_EQ(instance, equal_instance)
ORVANEKIT_DERIVE_POLY2_MAP(instance, map_instance, iter_instance)
ORVANEKIT_DERIVE_POLY2_BRAXEL(instance, instance_to_braxel, instance_of_braxel)

// no_proof
ORVANEKIT_DERIVE_POLY2_PP(no_proof, pp_no_proof, show_no_proof)
ORVANEKIT_DERIVE_POLY2_MAP(no_proof, map_no_proof, iter_no_proof)
ORVANEKIT_DERIVE_POLY2_BRAXEL(no_proof, no_proof_to_braxel, no_proof_of_braxel)

// unsat
ORVANEKIT_DERIVE_POLY2_PP(unsat, pp_unsat, show_unsat)
ORVANEKIT_DERIVE_POLY2_MAP(unsat, map_unsat, iter_unsat)
ORVANEKIT_DERIVE_POLY2_BRAXEL(unsat, unsat_to_braxel, unsat_of_braxel)

// ---- success ----

template <class Tm, class Ty>
struct Proof {
  proof_found<Tm, Ty> p;
};
template <class Tm, class Ty>
struct Instance {
  instance<Tm, Ty> i;
};
struct Verified_upto {
  verified_upto v;
};
template <class Tm, class Ty>
struct success : std::variant<Proof<Tm, Ty>, Instance<Tm, Ty>, Verified_upto> {
  using std::variant<Proof<Tm, Ty>, Instance<Tm, Ty>, Verified_upto>::variant;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<success<Tm, Ty>>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_tasks__PO_res", "success").loc("src/lib/tasks/PO_res", 55, 0, 245).params("term", "ty"),
                 args<Proof<Tm, Ty>>("Proof", &Proof<Tm, Ty>::p), args<Instance<Tm, Ty>>("Instance", &Instance<Tm, Ty>::i),
                 args<Verified_upto>("Verified_upto", &Verified_upto::v));
}

ORVANEKIT_DERIVE_POLY2_PP(success, pp_success, show_success)
ORVANEKIT_DERIVE_POLY2_MAP(success, map_success, iter_success)
ORVANEKIT_DERIVE_POLY2_BRAXEL(success, success_to_braxel, success_of_braxel)

// ---- error ----

template <class Tm, class Ty>
struct No_proof {
  no_proof<Tm, Ty> n;
};
template <class Tm, class Ty>
struct Unsat {
  unsat<Tm, Ty> u;
};
template <class Tm, class Ty>
struct Invalid_model {
  Err::t err;
  C::Model::t_poly<Tm, Ty> model;
};
struct Error {
  Err::t err;
};
template <class Tm, class Ty>
struct error : std::variant<No_proof<Tm, Ty>, Unsat<Tm, Ty>, Invalid_model<Tm, Ty>, Error> {
  using std::variant<No_proof<Tm, Ty>, Unsat<Tm, Ty>, Invalid_model<Tm, Ty>, Error>::variant;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<error<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using I = Invalid_model<Tm, Ty>;
  return variant(info("Orvanex_api_tasks__PO_res", "error").loc("src/lib/tasks/PO_res", 61, 0, 394).params("term", "ty"),
                 args<No_proof<Tm, Ty>>("No_proof", &No_proof<Tm, Ty>::n), args<Unsat<Tm, Ty>>("Unsat", &Unsat<Tm, Ty>::u),
                 args<I>("Invalid_model", arg(&I::err).as("Orvanekit_error.Error_core.t"),
                         arg(&I::model).as("Orvanex_api_common.Model.t_poly")),
                 args<Error>("Error", arg(&Error::err).as("Orvanekit_error.Error_core.t")));
}

ORVANEKIT_DERIVE_POLY2_PP(error, pp_error, show_error)
ORVANEKIT_DERIVE_POLY2_MAP(error, map_error, iter_error)
ORVANEKIT_DERIVE_POLY2_BRAXEL(error, error_to_braxel, error_of_braxel)

// ---- result ----

template <class A, class Tm, class Ty>
using result = Res::result<A, error<Tm, Ty>>;

template <class WA, class WT, class WY, class A, class Tm, class Ty>
S::Immediate result_to_braxel(const WA& wa, const WT& wt, const WY& wy, S::Encoder& e, const result<A, Tm, Ty>& r) {
  return Res::to_braxel(wa, [&](S::Encoder& e2, const error<Tm, Ty>& x) { return error_to_braxel(wt, wy, e2, x); }, e, r);
}
template <class RA, class RT, class RY>
auto result_of_braxel(const RA& ra, const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  return Res::of_braxel(ra, [&](S::Decoder& d2, S::Offset io) { return error_of_braxel(rt, ry, d2, io); }, d, o);
}
template <class PA, class PT, class PY, class A, class Tm, class Ty>
void pp_result(const PA& pa, const PT& pt, const PY& py, S::Formatter& f, const result<A, Tm, Ty>& r) {
  Res::pp(pa, [&](S::Formatter& g, const error<Tm, Ty>& x) { pp_error(pt, py, g, x); }, f, r);
}
template <class PA, class PT, class PY, class A, class Tm, class Ty>
std::string show_result(const PA& pa, const PT& pt, const PY& py, const result<A, Tm, Ty>& r) {
  return S::render([&](S::Formatter& f) { pp_result(pa, pt, py, f, r); });
}
template <class FA, class FT, class FY, class A, class Tm, class Ty>
auto map_result(const FA& fa, const FT& ft, const FY& fy, const result<A, Tm, Ty>& r) {
  return Res::map(fa, [&](const error<Tm, Ty>& x) { return map_error(ft, fy, x); }, r);
}
template <class FA, class FT, class FY, class A, class Tm, class Ty>
void iter_result(const FA& fa, const FT& ft, const FY& fy, const result<A, Tm, Ty>& r) {
  Res::iter(fa, [&](const error<Tm, Ty>& x) { iter_error(ft, fy, x); }, r);
}

// ---- shallow_poly and full_poly ----

template <class Tm, class Ty, class From>
struct poly_ {
  From from;
  result<success<Tm, Ty>, Tm, Ty> res;
  PO_res::stats stats;
  In_mem_archive::raw report;
  std::vector<std::vector<PO_res::sub_res<Tm>>> sub_res;
};

template <class Tm, class Ty>
using shallow_poly = poly_<Tm, Ty, ca_store::Ca_ptr::t<C::Proof_obligation::t_poly<Tm, Ty>>>;
template <class Tm, class Ty>
using full_poly = poly_<Tm, Ty, C::Proof_obligation::t_poly<Tm, Ty>>;

namespace detail {

template <class WT, class WY, class WFrom, class Tm, class Ty, class From>
S::Immediate poly_to_braxel(const WT& wt, const WY& wy, const WFrom& wfrom, S::Encoder& e, const poly_<Tm, Ty, From>& x) {
  std::array<S::Immediate, 5> a;
  a[4] = S::write_list(
      [&](S::Encoder& e2, const std::vector<sub_res<Tm>>& l) {
        return S::write_list([&](S::Encoder& e3, const sub_res<Tm>& s) { return sub_res_to_braxel(wt, e3, s); }, e2, l);
      },
      e, x.sub_res);
  a[3] = In_mem_archive::raw_to_braxel(e, x.report);
  a[2] = Stat_time::to_braxel(e, x.stats);
  a[1] = result_to_braxel([&](S::Encoder& e2, const success<Tm, Ty>& s) { return success_to_braxel(wt, wy, e2, s); }, wt,
                          wy, e, x.res);
  a[0] = wfrom(e, x.from);
  return S::write_array(e, a);
}

template <class From, class RT, class RY, class RFrom>
auto poly_of_braxel(const RT& rt, const RY& ry, const RFrom& rfrom, S::Decoder& d, S::Offset o)
    -> poly_<S::read_t<RT>, S::read_t<RY>, From> {
  S::D::cursor c = S::D::array(d, o);
  auto from = S::next(d, c, rfrom);
  auto res = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return result_of_braxel([&](S::Decoder& d3, S::Offset jo) { return success_of_braxel(rt, ry, d3, jo); }, rt, ry, d2, io);
  });
  auto st = S::next(d, c, Stat_time::of_braxel);
  auto report = S::next(d, c, In_mem_archive::raw_of_braxel);
  auto subs = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return S::read_list(
        [&](S::Decoder& d3, S::Offset jo) {
          return S::read_list([&](S::Decoder& d4, S::Offset ko) { return sub_res_of_braxel(rt, d4, ko); }, d3, jo);
        },
        d2, io);
  });
  return {std::move(from), std::move(res), st, std::move(report), std::move(subs)};
}

template <class PT, class PY, class PFrom, class Tm, class Ty, class From>
void pp_poly(const PT& pt, const PY& py, const PFrom& pfrom, S::Formatter& f, const poly_<Tm, Ty, From>& x) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("from", [&] { pfrom(f, x.from); });
    fs("res", [&] {
      pp_result([&](S::Formatter& g, const success<Tm, Ty>& s) { pp_success(pt, py, g, s); }, pt, py, f, x.res);
    });
    fs("stats", [&] { Stat_time::pp(f, x.stats); });
    fs("report", [&] { In_mem_archive::pp_raw(f, x.report); });
    fs("sub_res", [&] {
      S::pp_list(f, x.sub_res, [&](S::Formatter& g, const std::vector<sub_res<Tm>>& l) {
        S::pp_list(g, l, [&](S::Formatter& h, const sub_res<Tm>& s) { pp_sub_res(pt, h, s); });
      });
    });
  });
}

template <class FT, class FY, class From2, class FFrom, class Tm, class Ty, class From>
auto map_poly(const FT& ft, const FY& fy, const FFrom& ffrom, const poly_<Tm, Ty, From>& x)
    -> poly_<S::map_t<FT, Tm>, S::map_t<FY, Ty>, From2> {
  using Tm2 = S::map_t<FT, Tm>;
  std::vector<std::vector<sub_res<Tm2>>> subs;
  subs.reserve(x.sub_res.size());
  for (const auto& l : x.sub_res)
    subs.push_back(S::map_list([&](const sub_res<Tm>& s) { return map_sub_res(ft, s); }, l));
  auto res = map_result([&](const success<Tm, Ty>& s) { return map_success(ft, fy, s); }, ft, fy, x.res);
  From2 from = ffrom(x.from);
  return {std::move(from), std::move(res), x.stats, x.report, std::move(subs)};
}

template <class FT, class FY, class FFrom, class Tm, class Ty, class From>
void iter_poly(const FT& ft, const FY& fy, const FFrom& ffrom, const poly_<Tm, Ty, From>& x) {
  ffrom(x.from);
  iter_result([&](const success<Tm, Ty>& s) { iter_success(ft, fy, s); }, ft, fy, x.res);
  for (const auto& l : x.sub_res)
    for (const auto& s : l) iter_sub_res(ft, s);
}

}  // namespace detail

// shallow_poly: the pointer is written, read and printed as its store key,
// never followed.
template <class WT, class WY, class Tm, class Ty>
S::Immediate shallow_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const shallow_poly<Tm, Ty>& x) {
  return detail::poly_to_braxel(wt, wy, ca_store::Ca_ptr::Raw::to_braxel, e, x);
}
template <class RT, class RY>
auto shallow_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  return detail::poly_of_braxel<ca_store::Ca_ptr::Raw::t>(rt, ry, ca_store::Ca_ptr::Raw::of_braxel, d, o);
}
template <class FT, class FY, class Tm, class Ty>
auto map_shallow_poly(const FT& ft, const FY& fy, const shallow_poly<Tm, Ty>& x) {
  return detail::map_poly<FT, FY, ca_store::Ca_ptr::Raw::t>(
      ft, fy, [](const ca_store::Ca_ptr::Raw::t& p) { return p; }, x);
}
template <class FT, class FY, class Tm, class Ty>
void iter_shallow_poly(const FT& ft, const FY& fy, const shallow_poly<Tm, Ty>& x) {
  detail::iter_poly(ft, fy, [](const ca_store::Ca_ptr::Raw::t&) {}, x);
}
template <class PT, class PY, class Tm, class Ty>
void pp_shallow_poly(const PT& pt, const PY& py, S::Formatter& f, const shallow_poly<Tm, Ty>& x) {
  detail::pp_poly(pt, py, ca_store::Ca_ptr::pp, f, x);
}
template <class PT, class PY, class Tm, class Ty>
std::string show_shallow_poly(const PT& pt, const PY& py, const shallow_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_shallow_poly(pt, py, f, x); });
}

// full_poly: the obligation inline.
template <class WT, class WY, class Tm, class Ty>
S::Immediate full_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const full_poly<Tm, Ty>& x) {
  return detail::poly_to_braxel(
      wt, wy,
      [&](S::Encoder& e2, const C::Proof_obligation::t_poly<Tm, Ty>& po) {
        return C::Proof_obligation::t_poly_to_braxel(wt, wy, e2, po);
      },
      e, x);
}
template <class RT, class RY>
auto full_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  using PO = C::Proof_obligation::t_poly<S::read_t<RT>, S::read_t<RY>>;
  return detail::poly_of_braxel<PO>(
      rt, ry, [&](S::Decoder& d2, S::Offset io) { return C::Proof_obligation::t_poly_of_braxel(rt, ry, d2, io); }, d, o);
}
template <class FT, class FY, class Tm, class Ty>
auto map_full_poly(const FT& ft, const FY& fy, const full_poly<Tm, Ty>& x) {
  using PO2 = C::Proof_obligation::t_poly<S::map_t<FT, Tm>, S::map_t<FY, Ty>>;
  return detail::map_poly<FT, FY, PO2>(
      ft, fy, [&](const C::Proof_obligation::t_poly<Tm, Ty>& po) -> PO2 { return C::Proof_obligation::map_t_poly(ft, fy, po); },
      x);
}
template <class FT, class FY, class Tm, class Ty>
void iter_full_poly(const FT& ft, const FY& fy, const full_poly<Tm, Ty>& x) {
  detail::iter_poly(ft, fy, [&](const C::Proof_obligation::t_poly<Tm, Ty>& po) { C::Proof_obligation::iter_t_poly(ft, fy, po); },
                    x);
}
template <class PT, class PY, class Tm, class Ty>
void pp_full_poly(const PT& pt, const PY& py, S::Formatter& f, const full_poly<Tm, Ty>& x) {
  detail::pp_poly(
      pt, py,
      [&](S::Formatter& g, const C::Proof_obligation::t_poly<Tm, Ty>& po) { C::Proof_obligation::pp_t_poly(pt, py, g, po); },
      f, x);
}
template <class PT, class PY, class Tm, class Ty>
std::string show_full_poly(const PT& pt, const PY& py, const full_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_full_poly(pt, py, f, x); });
}

// ---- The MIR instances ----

namespace Shallow {
template <class Tm, class Ty>
using t_poly = shallow_poly<Tm, Ty>;
using t = shallow_poly<mir::Term::t, mir::Type::t>;
// The operations of `shallow_poly` under the names of the instance module.
template <class WT, class WY, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const t_poly<Tm, Ty>& x) {
  return shallow_poly_to_braxel(wt, wy, e, x);
}
template <class RT, class RY>
auto t_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  return shallow_poly_of_braxel(rt, ry, d, o);
}
template <class PT, class PY, class Tm, class Ty>
void pp_t_poly(const PT& pt, const PY& py, S::Formatter& f, const t_poly<Tm, Ty>& x) {
  pp_shallow_poly(pt, py, f, x);
}
template <class PT, class PY, class Tm, class Ty>
std::string show_t_poly(const PT& pt, const PY& py, const t_poly<Tm, Ty>& x) {
  return show_shallow_poly(pt, py, x);
}
void pp(S::Formatter& f, const t& x);
std::string show(const t& x);
S::Immediate to_braxel(S::Encoder& e, const t& x);
// The decoder must carry the MIR term and type states.
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Shallow

namespace Full {
template <class Tm, class Ty>
using t_poly = full_poly<Tm, Ty>;
using t = full_poly<mir::Term::t, mir::Type::t>;
// The operations of `full_poly` under the names of the instance module.
template <class WT, class WY, class Tm, class Ty>
S::Immediate t_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const t_poly<Tm, Ty>& x) {
  return full_poly_to_braxel(wt, wy, e, x);
}
template <class RT, class RY>
auto t_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  return full_poly_of_braxel(rt, ry, d, o);
}
template <class FT, class FY, class Tm, class Ty>
auto map_t_poly(const FT& ft, const FY& fy, const t_poly<Tm, Ty>& x) {
  return map_full_poly(ft, fy, x);
}
template <class FT, class FY, class Tm, class Ty>
void iter_t_poly(const FT& ft, const FY& fy, const t_poly<Tm, Ty>& x) {
  iter_full_poly(ft, fy, x);
}
template <class PT, class PY, class Tm, class Ty>
void pp_t_poly(const PT& pt, const PY& py, S::Formatter& f, const t_poly<Tm, Ty>& x) {
  pp_full_poly(pt, py, f, x);
}
template <class PT, class PY, class Tm, class Ty>
std::string show_t_poly(const PT& pt, const PY& py, const t_poly<Tm, Ty>& x) {
  return show_full_poly(pt, py, x);
}
void pp(S::Formatter& f, const t& x);
std::string show(const t& x);
S::Immediate to_braxel(S::Encoder& e, const t& x);
t of_braxel(S::Decoder& d, S::Offset o);
}  // namespace Full

// Registers the fourteen declarations, once.
void init();

}  // namespace orvanex::api::tasks::PO_res
