// The result of a decomposition task: a success (an anchor and a function
// decomposition) or an error record, with a duration and a report held as an
// archive of bytes (never decoded here).
//
// Two forms: `shallow_poly` holds a store pointer to the request it answers,
// `full_poly` the request itself.  Braxel: success [anchor; decomp]; error the
// constructor 0 around the error record; results the kit's result codec, so
// an error result is constructor 1 around constructor 0 around the record;
// the result forms [from; res; stats; report].  The shallow MIR instance is
// the payload of the "decomp_res" artifact kind.
#pragma once

#include <string>
#include <variant>

#include "api/base/anchor.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/stat_time.hpp"
#include "api/ca_store/ca_ptr.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/proof/support.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/field_ops.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"

namespace orvanex::api::tasks::Decomp_res {

namespace S = proof::support;
namespace FD = ::orvanex::api::common::Fun_decomp;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;

// ---- success ----

template <class Tm, class Ty>
struct success {
  Anchor::t anchor;
  FD::t_poly<Tm, Ty> decomp;
};

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<success<Tm, Ty>>) {
  using namespace orvanekit::derive;
  using T = success<Tm, Ty>;
  return record(info("Orvanex_api_tasks__Decomp_res", "success").params("term", "ty"),
                field("anchor", &T::anchor).as("Orvanex_api.Anchor.t"),
                field("decomp", &T::decomp).as("Orvanex_api_common.Fun_decomp.t_poly"));
}

ORVANEKIT_DERIVE_POLY2_PP(success, pp_success, show_success)
ORVANEKIT_DERIVE_POLY2_MAP(success, map_success, iter_success)
ORVANEKIT_DERIVE_POLY2_BRAXEL(success, success_to_braxel, success_of_braxel)

// ---- error ----

struct Error {
  Err::t err;
};
struct error : std::variant<Error> {
  using std::variant<Error>::variant;
};

constexpr auto describe(orvanekit::derive::Tag<error>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_tasks__Decomp_res", "error").loc("src/lib/tasks/decomp_res", 7, 0, 107),
                 args<Error>("Error", arg(&Error::err).as("Orvanekit_error.Error_core.t")));
}
S::Immediate error_to_braxel(S::Encoder& e, const error& x);
// Constructor 0 with at least one argument; further arguments are ignored.
error error_of_braxel(S::Decoder& d, S::Offset o);
// "(Error " the record ")".
void pp_error(S::Formatter& f, const error& x);
std::string show_error(const error& x);

// ---- result ----

template <class A>
using result = Res::result<A, error>;

template <class WA, class A>
S::Immediate result_to_braxel(const WA& wa, S::Encoder& e, const result<A>& r) {
  return Res::to_braxel(wa, error_to_braxel, e, r);
}
template <class RA>
auto result_of_braxel(const RA& ra, S::Decoder& d, S::Offset o) {
  return Res::of_braxel(ra, error_of_braxel, d, o);
}
template <class PA, class A>
void pp_result(const PA& pa, S::Formatter& f, const result<A>& r) {
  Res::pp(pa, pp_error, f, r);
}
template <class PA, class A>
std::string show_result(const PA& pa, const result<A>& r) {
  return S::render([&](S::Formatter& f) { pp_result(pa, f, r); });
}
template <class FA, class A>
auto map_result(const FA& fa, const result<A>& r) {
  return Res::map(fa, [](const error& x) { return x; }, r);
}
template <class FA, class A>
void iter_result(const FA& fa, const result<A>& r) {
  Res::iter(fa, [](const error&) {}, r);
}

// ---- shallow_poly and full_poly ----

template <class Tm, class Ty, class From>
struct poly_ {
  From from;
  result<success<Tm, Ty>> res;
  Stat_time::t stats;
  In_mem_archive::raw report;
};

template <class Tm, class Ty>
using shallow_poly = poly_<Tm, Ty, ca_store::Ca_ptr::t<Decomp_task::decomp_poly<Tm, Ty>>>;
template <class Tm, class Ty>
using full_poly = poly_<Tm, Ty, Decomp_task::decomp_poly<Tm, Ty>>;

namespace detail {

template <class WT, class WY, class WFrom, class Tm, class Ty, class From>
S::Immediate poly_to_braxel(const WT& wt, const WY& wy, const WFrom& wfrom, S::Encoder& e, const poly_<Tm, Ty, From>& x) {
  std::array<S::Immediate, 4> a;
  a[3] = In_mem_archive::raw_to_braxel(e, x.report);
  a[2] = Stat_time::to_braxel(e, x.stats);
  a[1] = result_to_braxel([&](S::Encoder& e2, const success<Tm, Ty>& s) { return success_to_braxel(wt, wy, e2, s); }, e,
                          x.res);
  a[0] = wfrom(e, x.from);
  return S::write_array(e, a);
}

template <class From, class RT, class RY, class RFrom>
auto poly_of_braxel(const RT& rt, const RY& ry, const RFrom& rfrom, S::Decoder& d, S::Offset o)
    -> poly_<S::read_t<RT>, S::read_t<RY>, From> {
  S::D::cursor c = S::D::array(d, o);
  auto from = S::next(d, c, rfrom);
  auto res = S::next(d, c, [&](S::Decoder& d2, S::Offset io) {
    return result_of_braxel([&](S::Decoder& d3, S::Offset jo) { return success_of_braxel(rt, ry, d3, jo); }, d2, io);
  });
  auto st = S::next(d, c, Stat_time::of_braxel);
  auto report = S::next(d, c, In_mem_archive::raw_of_braxel);
  return {std::move(from), std::move(res), st, std::move(report)};
}

template <class PT, class PY, class PFrom, class Tm, class Ty, class From>
void pp_poly(const PT& pt, const PY& py, const PFrom& pfrom, S::Formatter& f, const poly_<Tm, Ty, From>& x) {
  S::pp_record(f, [&](S::Fields& fs) {
    fs("from", [&] { pfrom(f, x.from); });
    fs("res", [&] { pp_result([&](S::Formatter& g, const success<Tm, Ty>& s) { pp_success(pt, py, g, s); }, f, x.res); });
    fs("stats", [&] { Stat_time::pp(f, x.stats); });
    fs("report", [&] { In_mem_archive::pp_raw(f, x.report); });
  });
}

}  // namespace detail

template <class WT, class WY, class Tm, class Ty>
S::Immediate shallow_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const shallow_poly<Tm, Ty>& x) {
  return detail::poly_to_braxel(wt, wy, ca_store::Ca_ptr::Raw::to_braxel, e, x);
}
template <class RT, class RY>
auto shallow_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  return detail::poly_of_braxel<ca_store::Ca_ptr::Raw::t>(rt, ry, ca_store::Ca_ptr::Raw::of_braxel, d, o);
}
// The pointer is kept; only `res` goes through the functions.
template <class FT, class FY, class Tm, class Ty>
auto map_shallow_poly(const FT& ft, const FY& fy, const shallow_poly<Tm, Ty>& x)
    -> shallow_poly<S::map_t<FT, Tm>, S::map_t<FY, Ty>> {
  return {x.from, map_result([&](const success<Tm, Ty>& s) { return map_success(ft, fy, s); }, x.res), x.stats, x.report};
}
template <class FT, class FY, class Tm, class Ty>
void iter_shallow_poly(const FT& ft, const FY& fy, const shallow_poly<Tm, Ty>& x) {
  iter_result([&](const success<Tm, Ty>& s) { iter_success(ft, fy, s); }, x.res);
}
template <class PT, class PY, class Tm, class Ty>
void pp_shallow_poly(const PT& pt, const PY& py, S::Formatter& f, const shallow_poly<Tm, Ty>& x) {
  detail::pp_poly(pt, py, ca_store::Ca_ptr::pp, f, x);
}
template <class PT, class PY, class Tm, class Ty>
std::string show_shallow_poly(const PT& pt, const PY& py, const shallow_poly<Tm, Ty>& x) {
  return S::render([&](S::Formatter& f) { pp_shallow_poly(pt, py, f, x); });
}

template <class WT, class WY, class Tm, class Ty>
S::Immediate full_poly_to_braxel(const WT& wt, const WY& wy, S::Encoder& e, const full_poly<Tm, Ty>& x) {
  return detail::poly_to_braxel(
      wt, wy,
      [&](S::Encoder& e2, const Decomp_task::decomp_poly<Tm, Ty>& r) {
        return Decomp_task::decomp_poly_to_braxel(wt, wy, e2, r);
      },
      e, x);
}
template <class RT, class RY>
auto full_poly_of_braxel(const RT& rt, const RY& ry, S::Decoder& d, S::Offset o) {
  using R = Decomp_task::decomp_poly<S::read_t<RT>, S::read_t<RY>>;
  return detail::poly_of_braxel<R>(
      rt, ry, [&](S::Decoder& d2, S::Offset io) { return Decomp_task::decomp_poly_of_braxel(rt, ry, d2, io); }, d, o);
}
// Builds `res` before `from`.
template <class FT, class FY, class Tm, class Ty>
auto map_full_poly(const FT& ft, const FY& fy, const full_poly<Tm, Ty>& x) -> full_poly<S::map_t<FT, Tm>, S::map_t<FY, Ty>> {
  auto res = map_result([&](const success<Tm, Ty>& s) { return map_success(ft, fy, s); }, x.res);
  auto from = Decomp_task::map_decomp_poly(ft, fy, x.from);
  return {std::move(from), std::move(res), x.stats, x.report};
}
// Visits `from` before `res`.
template <class FT, class FY, class Tm, class Ty>
void iter_full_poly(const FT& ft, const FY& fy, const full_poly<Tm, Ty>& x) {
  Decomp_task::iter_decomp_poly(ft, fy, x.from);
  iter_result([&](const success<Tm, Ty>& s) { iter_success(ft, fy, s); }, x.res);
}
template <class PT, class PY, class Tm, class Ty>
void pp_full_poly(const PT& pt, const PY& py, S::Formatter& f, const full_poly<Tm, Ty>& x) {
  detail::pp_poly(
      pt, py,
      [&](S::Formatter& g, const Decomp_task::decomp_poly<Tm, Ty>& r) { Decomp_task::pp_decomp_poly(pt, py, g, r); }, f, x);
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
template <class FT, class FY, class Tm, class Ty>
auto map_t_poly(const FT& ft, const FY& fy, const t_poly<Tm, Ty>& x) {
  return map_shallow_poly(ft, fy, x);
}
template <class FT, class FY, class Tm, class Ty>
void iter_t_poly(const FT& ft, const FY& fy, const t_poly<Tm, Ty>& x) {
  iter_shallow_poly(ft, fy, x);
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

// Registers the seven declarations, once.
void init();

}  // namespace orvanex::api::tasks::Decomp_res
