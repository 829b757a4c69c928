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
#include <string_view>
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
#include "api/tasks/field_ops.hpp"
#include "api/tasks/mir_instance.hpp"
#include "kit/braxel/result.hpp"
#include "kit/derive/derive.hpp"
#include "kit/error/error_core.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::tasks::PO_res {

namespace C = common;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;
using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::derive::Encoder;
using Decoder = orvanekit::derive::Decoder;
using Offset = orvanekit::derive::Offset;
using Immediate = orvanekit::derive::Immediate;
using unit = std::monostate;

// ---- stats ----

using stats = Stat_time::t;
inline void pp_stats(Formatter& f, const stats& s) { Stat_time::pp(f, s); }
inline std::string show_stats(const stats& s) { return Stat_time::show(s); }
inline Immediate stats_to_braxel(Encoder& e, const stats& s) { return Stat_time::to_braxel(e, s); }
inline stats stats_of_braxel(Decoder& d, Offset o) { return Stat_time::of_braxel(d, o); }

// ---- sub_res ----

// `res` is the kit's result of nothing or a text: (Ok ()) or (Error "text"),
// Ok holding null and Error a string in braxel.
template <class Tm>
struct sub_res {
  Sub_anchor::t sub_anchor;
  C::Sequent::t_poly<Tm> goal;
  std::vector<C::Sequent::t_poly<Tm>> sub_goals;
  Res::result<unit, std::string> res;
};

template <class Tm>
constexpr auto describe(orvanekit::derive::Tag<sub_res<Tm>>) {
  using namespace orvanekit::derive;
  using T = sub_res<Tm>;
  return record(info("Orvanex_api_tasks__PO_res", "sub_res").params("term"),
                field("sub_anchor", &T::sub_anchor).as("Orvanex_api.Sub_anchor.t"),
                field("goal", &T::goal).as("Orvanex_api_common.Sequent.t_poly"),
                field("sub_goals", &T::sub_goals).as("Orvanex_api_common.Sequent.t_poly"),
                field("res", &T::res).as("Util_braxel.Result.t"));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(1, sub_res, sub_res_to_braxel, sub_res_of_braxel)
ORVANEKIT_DERIVE_POLY_EQ(1, sub_res, equal_sub_res)
ORVANEKIT_DERIVE_POLY_MAP(1, sub_res, map_sub_res, iter_sub_res)
ORVANEKIT_DERIVE_POLY_PP(1, sub_res, pp_sub_res, show_sub_res)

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
ORVANEKIT_DERIVE_POLY_PP(2, proof_found, pp_proof_found, show_proof_found)
ORVANEKIT_DERIVE_POLY_MAP(2, proof_found, map_proof_found, iter_proof_found)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, proof_found, proof_found_to_braxel, proof_found_of_braxel)

// verified_upto
Immediate verified_upto_to_braxel(Encoder& e, const verified_upto& x);
verified_upto verified_upto_of_braxel(Decoder& d, Offset o);
inline verified_upto map_verified_upto(const verified_upto& x) { return x; }
inline void iter_verified_upto(const verified_upto&) {}
void pp_verified_upto(Formatter& f, const verified_upto& x);
std::string show_verified_upto(const verified_upto& x);

// instance
ORVANEKIT_DERIVE_POLY_PP(2, instance, pp_instance, show_instance)
ORVANEKIT_DERIVE_POLY_EQ(2, instance, equal_instance)
ORVANEKIT_DERIVE_POLY_MAP(2, instance, map_instance, iter_instance)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, instance, instance_to_braxel, instance_of_braxel)

// no_proof
ORVANEKIT_DERIVE_POLY_PP(2, no_proof, pp_no_proof, show_no_proof)
ORVANEKIT_DERIVE_POLY_MAP(2, no_proof, map_no_proof, iter_no_proof)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, no_proof, no_proof_to_braxel, no_proof_of_braxel)

// unsat
ORVANEKIT_DERIVE_POLY_PP(2, unsat, pp_unsat, show_unsat)
ORVANEKIT_DERIVE_POLY_MAP(2, unsat, map_unsat, iter_unsat)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, unsat, unsat_to_braxel, unsat_of_braxel)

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

ORVANEKIT_DERIVE_POLY_PP(2, success, pp_success, show_success)
ORVANEKIT_DERIVE_POLY_MAP(2, success, map_success, iter_success)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, success, success_to_braxel, success_of_braxel)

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

ORVANEKIT_DERIVE_POLY_PP(2, error, pp_error, show_error)
ORVANEKIT_DERIVE_POLY_MAP(2, error, map_error, iter_error)
ORVANEKIT_DERIVE_POLY_BRAXEL(2, error, error_to_braxel, error_of_braxel)

// ---- result ----

template <class A, class Tm, class Ty>
using result = Res::result<A, error<Tm, Ty>>;

template <class WA, class WT, class WY, class A, class Tm, class Ty>
Immediate result_to_braxel(const WA& wa, const WT& wt, const WY& wy, Encoder& e, const result<A, Tm, Ty>& r) {
  return Res::to_braxel(wa, [&](Encoder& e2, const error<Tm, Ty>& x) { return error_to_braxel(wt, wy, e2, x); }, e, r);
}
template <class RA, class RT, class RY>
auto result_of_braxel(const RA& ra, const RT& rt, const RY& ry, Decoder& d, Offset o) {
  return Res::of_braxel(ra, [&](Decoder& d2, Offset io) { return error_of_braxel(rt, ry, d2, io); }, d, o);
}
template <class PA, class PT, class PY, class A, class Tm, class Ty>
void pp_result(const PA& pa, const PT& pt, const PY& py, Formatter& f, const result<A, Tm, Ty>& r) {
  Res::pp(pa, [&](Formatter& g, const error<Tm, Ty>& x) { pp_error(pt, py, g, x); }, f, r);
}
template <class PA, class PT, class PY, class A, class Tm, class Ty>
std::string show_result(const PA& pa, const PT& pt, const PY& py, const result<A, Tm, Ty>& r) {
  return orvanekit::pp::render([&](Formatter& f) { pp_result(pa, pt, py, f, r); });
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

namespace detail {
// The registered types of the result forms' fields whose C++ types do not say
// them: `from` of the shallow form, a pointer to the obligation
// ("('term, 'ty) Orvanex_api_common.Proof_obligation.t_poly
// Orvanex_api_ca_store.Ca_ptr.t"), and `res`, the alias `result` at the
// success and the two parameters ("(('term, 'ty) success, 'term, 'ty) result").
orvanekit::derive::Texpr po_ptr_texpr(const orvanekit::derive::Info& owner);
orvanekit::derive::Texpr res_texpr(const orvanekit::derive::Info& owner);
}  // namespace detail

// The pointer is written, read and printed as its store key, never followed;
// map and iteration leave it as it is.
template <class Tm, class Ty>
struct shallow_poly {
  ca_store::Ca_ptr::t<C::Proof_obligation::t_poly<Tm, Ty>> from;
  result<success<Tm, Ty>, Tm, Ty> res;
  PO_res::stats stats;
  In_mem_archive::raw report;
  std::vector<std::vector<PO_res::sub_res<Tm>>> sub_res;
};

// The obligation inline.
template <class Tm, class Ty>
struct full_poly {
  C::Proof_obligation::t_poly<Tm, Ty> from;
  result<success<Tm, Ty>, Tm, Ty> res;
  PO_res::stats stats;
  In_mem_archive::raw report;
  std::vector<std::vector<PO_res::sub_res<Tm>>> sub_res;
};

namespace detail {
// The description of either form: its name and its `from` field, then the
// fields the two forms share.
template <class T, class From>
constexpr auto describe_form(std::string_view name, From from) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_tasks__PO_res", name).params("term", "ty"), from,
                field("res", &T::res).registered_as(&res_texpr), field("stats", &T::stats).as("stats"),
                field("report", &T::report).registered_as(&report_archive_texpr), field("sub_res", &T::sub_res));
}
}  // namespace detail

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<shallow_poly<Tm, Ty>>) {
  using T = shallow_poly<Tm, Ty>;
  return detail::describe_form<T>("shallow_poly",
                                  orvanekit::derive::field("from", &T::from).registered_as(&detail::po_ptr_texpr));
}

template <class Tm, class Ty>
constexpr auto describe(orvanekit::derive::Tag<full_poly<Tm, Ty>>) {
  using T = full_poly<Tm, Ty>;
  return detail::describe_form<T>(
      "full_poly", orvanekit::derive::field("from", &T::from).as("Orvanex_api_common.Proof_obligation.t_poly"));
}

ORVANEKIT_DERIVE_POLY_BRAXEL(2, shallow_poly, shallow_poly_to_braxel, shallow_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, shallow_poly, map_shallow_poly, iter_shallow_poly)
ORVANEKIT_DERIVE_POLY_PP(2, shallow_poly, pp_shallow_poly, show_shallow_poly)

ORVANEKIT_DERIVE_POLY_BRAXEL(2, full_poly, full_poly_to_braxel, full_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, full_poly, map_full_poly, iter_full_poly)
ORVANEKIT_DERIVE_POLY_PP(2, full_poly, pp_full_poly, show_full_poly)

// ---- The MIR instances ----

// The instance modules name the operations of their form t_poly_* (the same
// walkers as the form's own names); the shallow form has no map and no
// iteration under these names.
namespace Shallow {
template <class Tm, class Ty>
using t_poly = shallow_poly<Tm, Ty>;
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
inline constexpr Mir_module this_module{"Orvanex_api_tasks__PO_res", "Shallow.t", "shallow_poly"};
}  // namespace Shallow

namespace Full {
template <class Tm, class Ty>
using t_poly = full_poly<Tm, Ty>;
ORVANEKIT_DERIVE_POLY_BRAXEL(2, t_poly, t_poly_to_braxel, t_poly_of_braxel)
ORVANEKIT_DERIVE_POLY_MAP(2, t_poly, map_t_poly, iter_t_poly)
ORVANEKIT_DERIVE_POLY_PP(2, t_poly, pp_t_poly, show_t_poly)
inline constexpr Mir_module this_module{"Orvanex_api_tasks__PO_res", "full.t", "full_poly"};
}  // namespace Full

}  // namespace orvanex::api::tasks::PO_res

namespace orvanex::api::tasks {
extern template class Mir_instance<PO_res::shallow_poly, PO_res::Shallow::this_module>;
extern template class Mir_instance<PO_res::full_poly, PO_res::Full::this_module>;
}  // namespace orvanex::api::tasks

namespace orvanex::api::tasks::PO_res {

namespace Shallow {
using instance = Mir_instance<shallow_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Shallow

namespace Full {
using instance = Mir_instance<full_poly, this_module>;
ORVANEX_TASKS_MIR_NAMES_T(instance)
}  // namespace Full

// Registers the fourteen declarations, once.
void init();

}  // namespace orvanex::api::tasks::PO_res
