// Points in time: seconds since the Unix epoch (64-bit floats).  Printed as
// the kit's local date-time text, written in braxel as 8-byte floats and in
// JSON as RFC 3339 strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/json/json.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::Timestamp_s {

using t = double;

// "%02d-%02d-%02dT%02d:%02d:%02d.%03d", local time (Util::format_datetime).
void pp(pp::Formatter& f, const t& ts);
std::string show(t ts);
// IEEE equality: a NaN equals nothing.
inline bool equal(t a, t b) noexcept { return a == b; }

ORVANEKIT_DERIVE_CODEC_T(t)

// The wall clock now (Util::ptime_now).
t now();

// YYYY-MM-DDThh:mm:ss, `frac_s` digits of the second (truncated, at most 12),
// then Z or +hh:mm / -hh:mm.  The offset is `tz_offset_s` (seconds east of
// UTC), else the machine's current local offset; an offset that cannot be
// told or written is -00:00.  A time that cannot be written (not finite, or
// outside the years 0000-9999) is replaced by the current time.
std::string to_string_rfc3339(t ts, std::optional<int> frac_s = std::nullopt,
                              std::optional<int> tz_offset_s = std::nullopt);

// Parses an RFC 3339 date-time (leniently: "t" or a space for "T", "z" for
// "Z", an offset without its colon) into seconds since the epoch, the offset
// applied.  Index 1: the reader's error message.
std::variant<t, std::string> of_string_rfc3339(std::string_view s);

// The JSON string of `to_string_rfc3339` with both options absent.
json::t to_yojson(t ts);
// Index 1: "expexted rfc3339 timestamp" for a non-string, else the reader's message.
std::variant<t, std::string> of_yojson(const json::t& j);

// Start-up: fills the codec cells.  Idempotent.
void init();

}  // namespace orvanekit::Timestamp_s
