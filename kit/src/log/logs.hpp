// The logging front end: named log sources with their own level and one
// process-wide reporter that receives every enabled message.
//
// Header-only, so that the kit's lowest modules (the structured errors) can log
// without depending on the logging library built on top of it.  Inert by
// default: the default source lets nothing below warnings through and no
// reporter is installed, so a run logs nothing and debug messages are never
// even formatted.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "kit/src/pp/pp.hpp"

namespace orvanekit::log::Logs {

// In increasing verbosity.
enum class level : int { App = 0, Error = 1, Warning = 2, Info = 3, Debug = 4 };

// A log source: a name and a level (none: silent).
class src {
 public:
  src(std::string name, std::optional<level> lvl) : name_(std::move(name)), level_(encode(lvl)) {}
  src(const src&) = delete;
  src& operator=(const src&) = delete;

  const std::string& name() const noexcept { return name_; }
  std::optional<level> get_level() const noexcept {
    int v = level_.load(std::memory_order_relaxed);
    if (v < 0) return std::nullopt;
    return static_cast<level>(v);
  }
  void set_level(std::optional<level> lvl) noexcept { level_.store(encode(lvl), std::memory_order_relaxed); }

 private:
  static int encode(std::optional<level> lvl) noexcept { return lvl ? static_cast<int>(*lvl) : -1; }
  std::string name_;
  std::atomic<int> level_;
};

// The front end's default source, "application", at level Warning.
inline src& default_src() {
  static src s("application", level::Warning);
  return s;
}

// Whether messages of this level from this source reach the reporter.
inline bool enabled(const src& s, level l) noexcept {
  auto cur = s.get_level();
  return cur && static_cast<int>(l) <= static_cast<int>(*cur);
}

// Receives each enabled message with its text.
using reporter_fn = void (*)(const src& s, level l, std::string_view text);

namespace detail {
inline std::atomic<reporter_fn> reporter{nullptr};
}

// Installs the reporter (null: drop every message); returns the previous one.
inline reporter_fn set_reporter(reporter_fn r) noexcept { return detail::reporter.exchange(r); }
inline reporter_fn reporter() noexcept { return detail::reporter.load(); }

// Formats and reports the message when its level is enabled for the source
// and a reporter is installed; otherwise does nothing.
template <class... A>
void msg(const src& s, level l, pp::format_string<A...> fmt, const A&... args) {
  if (!enabled(s, l)) return;
  reporter_fn r = reporter();
  if (r == nullptr) return;
  r(s, l, pp::spf(fmt, args...));
}

template <class... A>
void debug(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::Debug, fmt, args...);
}

}  // namespace orvanekit::log::Logs
