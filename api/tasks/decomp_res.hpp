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
#include <string_view>
#include <variant>

#include "api/base/anchor.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/stat_time.hpp"
#include "api/ca_store/ca_ptr.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/field_ops.hpp"
#include "api/tasks/mir_instance.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::tasks::Decomp_res {

namespace FD = ::orvanex::api::common::Fun_decomp;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::derive::Encoder;
using Decoder = orvanekit::derive::Decoder;
using Offset = orvanekit::derive::Offset;
using Immediate = orvanekit::derive::Immediate;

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

ORVANEKIT_DERIVE_POLY_PP(2, success, pp_success, show_success)
ORVANEKIT_DERIVE_POLY_MAP(2, success, map_success, iter_success)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, success, success_to_braxel, success_of_braxel)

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
Immediate error_to_braxel(Encoder& e, const error& x);
// Constructor 0 with at least one argument; further arguments are ignored.
error error_of_braxel(Decoder& d, Offset o);
// "(Error " the record ")".
void pp_error(Formatter& f, const error& x);
std::string show_error(const error& x);

// ---- result ----

template <class A>
using result = Res::result<A, error>;

template <class WA, class A>
Immediate result_to_braxel(const WA& wa, Encoder& e, const result<A>& r) {
  return Res::to_braxel(wa, error_to_braxel, e, r);
}
template <class RA>
auto result_of_braxel(const RA& ra, Decoder& d, Offset o) {
  return Res::of_braxel(ra, error_of_braxel, d, o);
}
template <class PA, class A>
void pp_result(const PA& pa, Formatter& f, const result<A>& r) {
  Res::pp(pa, pp_error, f, r);
}
template <class PA, class A>
std::string show_result(const PA& pa, const result<A>& r) {
  return orvanekit::pp::render([&](Formatter& f) { pp_result(pa, f, r); });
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

namespace detail {
// The registered types of the result forms' fields whose C++ types do not say
// them: `from` of the shallow form, a pointer to the request
// ("('term, 'ty) Decomp_task.decomp_poly Orvanex_api_ca_store.Ca_ptr.t"), and
// `res`, the alias `result` at the success ("('term, 'ty) success result").
orvanekit::derive::Texpr request_ptr_texpr(const orvanekit::derive::Info& owner);
orvanekit::derive::Texpr res_texpr(const orvanekit::derive::Info& owner);
}  // namespace detail

// The pointer is written, read and printed as its store key, never followed;
// map and iteration touch only `res`.
template <class Tm, class Ty>
struct shallow_poly {
  ca_store::Ca_ptr::t<Decomp_task::decomp_poly<Tm, Ty>> from;
  result<success<Tm, Ty>> res;
  Stat_time::t stats;
  In_mem_archive::raw report;
};

// The request inline: map builds `res` before `from`, iteration visits
// `from` before `res`.
template <class Tm, class Ty>
struct full_poly {
  Decomp_task::decomp_poly<Tm, Ty> from;
  result<success<Tm, Ty>> res;
  Stat_time::t stats;
  In_mem_archive::raw report;
};

namespace detail {
// The description of either form: its name and its `from` field, then the
// fields the two forms share.
template <class T, class From>
constexpr auto describe_form(std::string_view name, From from) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__Decomp_res", name).params("term", "ty"), from,
                field("res", &T::res).registered_as(&res_texpr),
                field("stats", &T::stats).as("Orvanex_api.Stat_time.t"),
                field("report", &T::report).registered_as(&report_archive_texpr));
}
}  // namespace detail

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<shallow_poly<Tm, Ty>>) {
  using T = shallow_poly<Tm, Ty>;
  return detail::describe_form<T>("shallow_poly",
                                  orvanekit::derive::field("from", &T::from).registered_as(&detail::request_ptr_texpr));
}

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<full_poly<Tm, Ty>>) {
  using T = full_poly<Tm, Ty>;
  return detail::describe_form<T>("full_poly", orvanekit::derive::field("from", &T::from));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, shallow_poly, shallow_poly_to_braxel, shallow_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, shallow_poly, map_shallow_poly, iter_shallow_poly)
ORVANEKIT_DERIVE_POLY_PP(2, shallow_poly, pp_shallow_poly, show_shallow_poly)

ORVANEKIT_DERIVE_POLY_BRAXEL(2, full_poly, full_poly_to_braxel, full_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, full_poly, map_full_poly, iter_full_poly)
ORVANEKIT_DERIVE_POLY_PP(2, full_poly, pp_full_poly, show_full_poly)

// ---- The MIR instances ----

// The instance modules name the operations of their form t_poly_* (the same
// walkers as the form's own names).
namespace Shallow {
template <class Tm, class Ty>
using t_poly = shallow_poly<Tm, Ty>;
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
inline constexpr Mir_module this_module{"Orvanex_api_tasks__Decomp_res", "Shallow.t", "shallow_poly"};
}  // namespace Shallow

namespace Full {
template <class Tm, class Ty>
using t_poly = full_poly<Tm, Ty>;
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
inline constexpr Mir_module this_module{"Orvanex_api_tasks__Decomp_res", "Full.t", "full_poly"};
}  // namespace Full

}  // namespace orvanex::api::tasks::Decomp_res

namespace orvanex::api::tasks {
extern template class Mir_instance<Decomp_res::shallow_poly, Decomp_res::Shallow::this_module>;
extern template class Mir_instance<Decomp_res::full_poly, Decomp_res::Full::this_module>;
}  // namespace orvanex::api::tasks

namespace orvanex::api::tasks::Decomp_res {

namespace Shallow {
using instance = Mir_instance<shallow_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Shallow

namespace Full {
using instance = Mir_instance<full_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Full

// Registers the seven declarations, once.
void init();

}  // namespace orvanex::api::tasks::Decomp_res
