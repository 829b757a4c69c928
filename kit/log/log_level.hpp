// Log levels: App, Error, Warning, Info, Debug (in this order of index and of
// comparison), the levels of the logging front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/json/json.hpp"
#include "kit/logs/logs.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Log_level {

using t = Logs::level;

// The printed name: "App", "Error", "Warning", "Info", "Debug".
void pp(pp::Formatter& f, const t& l);
std::string show(t l);

inline constexpr t min = t::App;
inline constexpr t max = t::Debug;

inline std::int64_t to_enum(t l) noexcept { return static_cast<std::int64_t>(l); }
std::optional<t> of_enum(std::int64_t i) noexcept;
inline bool equal(t a, t b) noexcept { return a == b; }
// -1, 0 or 1 by index.
int compare(t a, t b) noexcept;

// A constructor without arguments whose index is the level's index.
ORVANEKIT_DERIVE_CODEC_T(t)

// "app", "error", "warn", "info", "debug".
std::string_view to_string(t l) noexcept;
json::t to_yojson(t l);
// Index 1: "unknown log level %S" or "expected log level, got invalid json".
std::variant<t, std::string> of_yojson(const json::t& j);
// The level whose text is exactly s.
std::optional<t> parse(std::string_view s) noexcept;

// Start-up: fills the codec cells.  Idempotent.
void init();

}  // namespace orvanekit::log::Log_level
