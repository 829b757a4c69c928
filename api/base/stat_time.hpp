// A duration in seconds, as results report it.  Braxel: the 64-bit Float of
// `time_s` (the record is unboxed); either float width is read.  Printed as a
// record whose field is a human duration: { time_s = 1h2m5.5s }.
#pragma once

#include <string>

#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Stat_time {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

struct t {
  double time_s;
};
// The kit's duration printer: "1h2m5.5s", "1m0s", "250.0ms", "0.50ms".
void pp_duration_s(Formatter& f, const double& s);

// `time_s` prints as a duration.
struct Pp_time_s {
  template <class Ps>
  void operator()(Formatter& f, const double& s, const Ps&) const {
    pp_duration_s(f, s);
  }
};

constexpr auto describe(orvanekit::derive::Tag<t>) {
  using namespace orvanekit::derive;
  return unboxed(info("Orvanex_api__Stat_time", "t").loc("src/core/stat_time", 3, 0, 40),
                 field("time_s", &t::time_s).printed_by(Pp_time_s{}));
}

void pp(Formatter& f, const t& v);
std::string show(const t& v);
ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& v);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Stat_time", "t", &pp, nullptr, nullptr, &to_braxel, &of_braxel};
}

// Fills the codec cells and registers t, once.
void init();

}  // namespace orvanex::api::Stat_time
