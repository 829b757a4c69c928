// How an instantiation rule is used: forward chaining ("fc") or
// generalization ("gen").
//
// Braxel: the constructor immediate 0 or 1, through the codec cells
// `to_braxel_ref` / `of_braxel_ref`.  Printed as "fc" or "gen".
#pragma once

#include <string>
#include <variant>

#include "api/common/companions.hpp"

namespace orvanex::api::common::Instantiation_rule_kind {

struct IR_forward_chaining {};
struct IR_generalization {};

struct t : std::variant<IR_forward_chaining, IR_generalization> {
  using variant::variant;
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api_common__Instantiation_rule_kind", "t")
                     .loc("src/lib/common/instantiation_rule_kind", 1, 0, 86),
                 constant<IR_forward_chaining>("IR_forward_chaining"), constant<IR_generalization>("IR_generalization"));
}

// "fc" or "gen".
std::string show(const t& k);
void pp(Formatter& f, const t& k);
bool equal(const t& a, const t& b);

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& k);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api_common__Instantiation_rule_kind", "t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::common::Instantiation_rule_kind
