// The tracing facility: an optional process-wide trace collector, levels,
// manual spans with data, trace messages and extension events.
//
// With the logging front end (kit/logs/logs.hpp) it makes the `logs` module:
// header-only, beneath the structured errors and the kit's top module, so that
// they can open spans without depending on the logging library (kit/log),
// which is built on top of them.  The namespace stays the logging library's.
// The command installs no collector, so
// every span is inert: `with_span` costs one atomic read and a call.
//
// A collector is any implementation of `Collector`; install it with
// `setup_collector` (tests do).  Operations read the collector at each call,
// so one may be installed or removed at any time; the collector must outlive
// its installation.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvanekit::log::Trace {

// Most severe first.  A level is enabled when it is not less severe than the
// current level.
enum class level : int { Error = 0, Warning = 1, Info = 2, Debug1 = 3, Debug2 = 4, Debug3 = 5, Trace = 6 };

// An attribute value of span data and messages: empty, string, bool, int or float.
using attr = std::variant<std::monostate, std::string, bool, std::int64_t, double>;
using data = std::vector<std::pair<std::string, attr>>;

// A span opened by hand; id 0 is the dummy span that stands for "no span".
struct explicit_span {
  std::uint64_t id = 0;
  friend bool operator==(const explicit_span&, const explicit_span&) = default;
};
inline constexpr explicit_span dummy_explicit_span{0};
inline bool is_dummy(explicit_span s) noexcept { return s.id == 0; }

// The extensible event type: modules derive their own events from it.
struct extension_event {
  virtual ~extension_event() = default;
};

// Where spans, messages and extension events go.
class Collector {
 public:
  virtual ~Collector() = default;
  // Opens a span.  `async_flavour`: a span that async work may outlive.
  virtual explicit_span enter_manual_span(std::optional<explicit_span> parent, bool async_flavour, level lvl,
                                          const char* fun_name, const char* file, int line, const data& d,
                                          std::string_view name) = 0;
  virtual void exit_manual_span(explicit_span s) = 0;
  virtual void add_data_to_manual_span(explicit_span s, const data& d) = 0;
  // A message; `d` is called only when the collector wants the data.
  virtual void message(level lvl, std::string_view text, const std::function<data()>& d) = 0;
  // Events this collector does not know are ignored.
  virtual void extension(const extension_event& ev) = 0;
};

namespace detail {
inline std::atomic<Collector*> collector{nullptr};
inline std::atomic<int> current_level{static_cast<int>(level::Trace)};
}  // namespace detail

// Installs a collector (null: none); returns the previous one.
inline Collector* setup_collector(Collector* c) noexcept { return detail::collector.exchange(c); }
inline Collector* get_collector() noexcept { return detail::collector.load(std::memory_order_acquire); }
// Whether a trace collector is installed.
inline bool collector_installed() noexcept { return get_collector() != nullptr; }

// The level spans get when none is given.
inline constexpr level default_level = level::Trace;
inline level get_current_level() noexcept {
  return static_cast<level>(detail::current_level.load(std::memory_order_relaxed));
}
inline void set_current_level(level l) noexcept {
  detail::current_level.store(static_cast<int>(l), std::memory_order_relaxed);
}
inline bool enabled(level l) noexcept { return static_cast<int>(l) <= static_cast<int>(get_current_level()); }

// A trace message at the level, when a collector is installed and the level enabled.
inline void message(level l, std::string_view text, const std::function<data()>& d = {}) {
  Collector* c = get_collector();
  if (c == nullptr || !enabled(l)) return;
  c->message(l, text, d ? d : std::function<data()>([] { return data{}; }));
}

// Runs `f` inside a span named `name` (source file and line of the caller)
// when a collector is installed and the default level is enabled; otherwise
// just runs it.  The span carries the pairs that `d()` returns; `d` is called
// only when the span is opened.  The span is closed when f returns or raises.
template <class D, class F>
decltype(auto) with_span(const char* file, int line, const char* name, D&& d, F&& f) {
  Collector* c = get_collector();
  if (c == nullptr || !enabled(default_level)) return std::forward<F>(f)();
  explicit_span s = c->enter_manual_span(std::nullopt, false, default_level, nullptr, file, line, data(d()), name);
  struct Closer {
    explicit_span s;
    ~Closer() {
      if (Collector* c2 = get_collector(); c2 != nullptr && !is_dummy(s)) c2->exit_manual_span(s);
    }
  } closer{s};
  return std::forward<F>(f)();
}

// The same with a span that carries no data.
template <class F>
decltype(auto) with_span(const char* file, int line, const char* name, F&& f) {
  return with_span(file, line, name, [] { return data{}; }, std::forward<F>(f));
}

}  // namespace orvanekit::log::Trace
