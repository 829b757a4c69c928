// The trigger annotation a pre-trigger pairs with its term.  Braxel:
// Trig_none, Trig_anon and Trig_rw are the immediates Cstor0 0, 1 and 3;
// Trig_named is constructor 2 with one Int.  Printed as "none", "anon", the
// number, "rw".
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::As_trigger {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct Trig_none {};
struct Trig_anon {};
struct Trig_named {
  std::int64_t n;
};
struct Trig_rw {};
struct t : std::variant<Trig_none, Trig_anon, Trig_named, Trig_rw> {
  using variant::variant;
};
constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__As_trigger", "t").loc("src/core/as_trigger", 3, 0, 102),
                 constant<Trig_none>("Trig_none"), constant<Trig_anon>("Trig_anon"),
                 args<Trig_named>("Trig_named", &Trig_named::n), constant<Trig_rw>("Trig_rw"));
}

bool equal(const t& a, const t& b);
std::string to_string(const t& v);
void pp(Formatter& f, const t& v);
ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& v);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__As_trigger", "t", &pp, &equal, nullptr, &to_braxel, &of_braxel};
}

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::As_trigger
