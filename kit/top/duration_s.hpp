// Lengths of time in seconds (64-bit floats), printed as short durations
// (1d2h3m5.5s, 250.0ms) and written in braxel as 8-byte floats.
#pragma once

#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::Duration_s {

using t = double;

inline constexpr t ns = 1e-9;
inline constexpr t us = 1e-6;
inline constexpr t ms = 0.001;
inline constexpr t s = 1.0;
inline constexpr t min = 60.0;
inline constexpr t hour = 3600.0;
inline constexpr t day = 86400.0;

void pp(pp::Formatter& f, const t& d);
std::string show(t d);

// The codec cells, filled at start-up with the float writer and reader.
ORVANEKIT_DERIVE_CODEC_T(t)

// Start-up: fills the codec cells.  Idempotent.
void init();

}  // namespace orvanekit::Duration_s
