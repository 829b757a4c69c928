// Options of a request to decompose a function into regions: the function,
// an optional assumption, two identifier sets, two flags and a mode for
// lifting booleans.
//
// Braxel: `lift_bool` is the constructor immediate 0..3; the request is the
// array of its seven fields, encoded from `prune` back to `f_id`.  Both go
// through codec cells (`lift_bool_to_braxel_ref`, `t__to_braxel_ref` ...)
// without sharing caches.  Names print qualified: "Decomp.All", and the
// request's first label "Decomp.f_id".
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "api/common/companions.hpp"

namespace orvanex::api::common::Decomp {

// ---- lift_bool ----

struct Default {};
struct Nested_equalities {};
struct Equalities {};
struct All {};

struct lift_bool : std::variant<Default, Nested_equalities, Equalities, All> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<lift_bool>) {
  using namespace orvanekit::derive;
  return variant(
      info("Orvanex_api_common__Decomp", "lift_bool").loc("src/lib/common/decomp", 1, 0, 660).qualified_names(),
      constant<Default>("Default"), constant<Nested_equalities>("Nested_equalities"),
      constant<Equalities>("Equalities"), constant<All>("All"));
}

// pp_lift_bool, show_lift_bool, equal_lift_bool, compare_lift_bool (by index,
// -1, 0 or 1), the cells and lift_bool_to_braxel / lift_bool_of_braxel.
ORVANEKIT_DERIVE_COMPANIONS(lift_bool)

// ---- t_ ----

struct t_ {
  Uid::t f_id;
  std::optional<Uid::t> assuming;
  Uid_set::t basis;
  Uid_set::t rule_specs;
  bool ctx_simp;
  Decomp::lift_bool lift_bool;
  bool prune;
};

constexpr auto describe(orvanekit::derive::Tag<t_>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api_common__Decomp", "t_").qualified_names(),
                field("f_id", &t_::f_id).as("Orvanex_api.Uid.t"),
                field("assuming", &t_::assuming).as("Orvanex_api.Uid.t"),
                field("basis", &t_::basis).as("Orvanex_api.Uid_set.t"),
                field("rule_specs", &t_::rule_specs).as("Orvanex_api.Uid_set.t"), field("ctx_simp", &t_::ctx_simp),
                field("lift_bool", &t_::lift_bool), field("prune", &t_::prune));
}

bool equal_t_(const t_& a, const t_& b);
void pp_t_(Formatter& f, const t_& r);
std::string show_t_(const t_& r);

ORVANEKIT_DERIVE_CODEC(t_)
Immediate t__to_braxel_impl(Encoder& e, const t_& r);
t_ t__of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t_> derive_ops(orvanekit::derive::Tag<t_>) {
  return {"Orvanex_api_common__Decomp", "t_", &pp_t_, &equal_t_, nullptr, &t__to_braxel, &t__of_braxel};
}

// Fills the codec cells and registers lift_bool, then t_, once.
void init();

}  // namespace orvanex::api::common::Decomp
