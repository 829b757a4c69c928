// A set of logic-fragment flags in one integer (braxel: an Int, read back
// unchecked).  Six flags on bits 0 to 5; the one on bit 1 is never named nor
// shown.  Printed as the record of the five named flags:
// { dt = true; lra = false; lia = false; nra = false; nia = false }.
#pragma once

#include <cstdint>
#include <string>

#include "kit/top/bit_field.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Logic_fragment {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// The bit-field module of the flags (made and frozen by init()).
orvanekit::Bit_field::Make& B();

// A set of flags: the or of its flags' bits (0 is the empty set).
struct t {
  std::int64_t bits = 0;
};

// The flags, in the order they are made.
inline constexpr t dt{1};
inline constexpr t reserved1{2};
inline constexpr t lra{4};
inline constexpr t lia{8};
inline constexpr t nra{16};
inline constexpr t nia{32};
inline constexpr t empty{0};

constexpr t lor(t a, t b) { return t{a.bits | b.bits}; }
constexpr t land(t a, t b) { return t{a.bits & b.bits}; }
constexpr bool get(t flag, t s) { return (flag.bits & s.bits) != 0; }
constexpr t set(t flag, bool on, t s) { return t{on ? (s.bits | flag.bits) : (s.bits & ~flag.bits)}; }

struct expanded {
  bool dt;
  bool lra;
  bool lia;
  bool nra;
  bool nia;
};
constexpr auto describe(orvanekit::derive::Tag<expanded>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Logic_fragment", "expanded").loc("src/core/logic_fragment", 4, 0, 80),
                field("dt", &expanded::dt), field("lra", &expanded::lra), field("lia", &expanded::lia),
                field("nra", &expanded::nra), field("nia", &expanded::nia));
}

expanded expand(t s);
void pp_expanded(Formatter& f, const expanded& e);
void pp(Formatter& f, const t& s);
std::string show(const t& s);

Immediate ser_(Encoder& e, const t& s);
t deser_(Decoder& d, Offset o);
ORVANEKIT_DERIVE_CODEC_T(t)

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Logic_fragment", "t", &pp, nullptr, nullptr, &to_braxel, &of_braxel};
}

// Makes B and its six flags, freezes it, fills the codec cells and registers
// t, once.
void init();

}  // namespace orvanex::api::Logic_fragment
