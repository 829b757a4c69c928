/*
 * Converts log levels between their index, their printed name, their lowercase text, and their
 * braxel and JSON forms. The two tables are indexed by the level's index, so each conversion is an
 * array lookup through to_enum. The braxel writer and reader are reached only through the codec
 * cells, which init() fills at start-up.
 */
#include "kit/log/log_level.hpp"

#include "kit/common/exn.hpp"
#include "kit/derive/cells.hpp"

namespace orvanekit::log::Log_level {

namespace {

// Both tables are indexed by to_enum, so their order must stay App, Error, Warning, Info, Debug.
// names feeds pp and show; texts feeds to_string and parse.
const char* const names[] = {"App", "Error", "Warning", "Info", "Debug"};
const char* const texts[] = {"app", "error", "warn", "info", "debug"};

braxel::Encode::immediate write(braxel::Encode::t& e, const t& l) {
  return braxel::Encode::cstor(e, to_enum(l), std::initializer_list<braxel::Encode::immediate>{});
}

t read(braxel::Decode::t& d, braxel::Decode::offset o) {
  braxel::Decode::value v = braxel::Decode::read(d, o);
  if (const auto* c = std::get_if<braxel::Decode::Cstor0>(&v)) {
    // of_enum rejects indices outside 0..4, so a constructor of index 7, for example, falls
    // through to the failure.
    if (auto l = of_enum(c->idx)) return *l;
  }
  braxel::Common_::fail(
      "expected value of type t (defined in at File \"src/log/log_level\", line 5, characters 0-132), got " +
      braxel::Decode::show(v));
}

}  // namespace

void pp(pp::Formatter& f, const t& l) { f.string(names[to_enum(l)]); }
std::string show(t l) { return names[to_enum(l)]; }

std::optional<t> of_enum(std::int64_t i) noexcept {
  if (i < 0 || i > 4) return std::nullopt;
  return static_cast<t>(i);
}

int compare(t a, t b) noexcept {
  auto x = to_enum(a), y = to_enum(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

std::string_view to_string(t l) noexcept { return texts[to_enum(l)]; }

json::t to_yojson(t l) { return json::string(std::string(to_string(l))); }

std::variant<t, std::string> of_yojson(const json::t& j) {
  if (!j.is_string()) return std::string("expected log level, got invalid json");
  if (auto l = parse(j.get_string())) return *l;
  return "unknown log level " + pp::quoted_string(j.get_string());
}

// A linear search over the five texts with exact matching, so "Info" or "warning" gives nullopt.
std::optional<t> parse(std::string_view s) noexcept {
  for (std::int64_t i = 0; i < 5; ++i)
    if (s == texts[i]) return static_cast<t>(i);
  return std::nullopt;
}

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&write, &read, {"src/log/log_level", 5, 0, 132}};

void init() {
  derive::fill(codec_cell);
}

}  // namespace orvanekit::log::Log_level
