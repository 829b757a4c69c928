// The logger: turns each message that reaches the front end's reporter into a
// log event, enriches its metadata (message tags, context tags, capture hooks,
// process and thread ids), and hands it to its observers and outputs; plus the
// outputs (text lines and JSON lines on channels, level filters, plain
// functions), the set-up operations (standard output or error, LOG_FILE,
// levels of all sources or of named ones) and the silent sources that the API
// modules log through.
//
// The command installs no logger, so a plain run writes no line; `init` still
// runs at start-up: it reads LOG_MARGIN, LOG_MAX_INDENT and LOG_TIME and
// switches colour rendering on for the whole process.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/common/shared_cell.hpp"
#include "kit/top/observer.hpp"
#include "kit/log/log_event.hpp"
#include "kit/log/log_level.hpp"
#include "kit/log/log_meta.hpp"
#include "kit/logs/logs.hpp"
#include "kit/logs/trace.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Logger {

using level = Log_level::t;
using event = Log_event::t;

inline void pp_level(pp::Formatter& f, const level& l) { Log_level::pp(f, l); }
inline std::string show_level(level l) { return Log_level::show(l); }
inline bool equal_level(level a, level b) noexcept { return a == b; }

// ---- Outputs ----

struct output {
  std::function<void(const event&)> emit;
  std::function<void()> flush;
};

// Text lines with flushing after each line, on the standard output / error.
output stdout_();
output stderr_();
// The output made of the two functions as they are.
output to_event(std::function<void(const event&)> emit, std::function<void()> flush);
// Passes an event on only when `keep` holds for its level.
output filter_level(std::function<bool(level)> keep, output out);
// Renders each event as a text line (no newline) and hands it to `write`.
output to_str(std::function<void(const std::string&)> write, std::function<void()> flush);
// Text lines / compact JSON objects, one per line, on a C stream (not closed
// by the output).  Write failures are reported on standard error.
output to_chan(std::FILE* chan, bool autoflush = true);
output to_chan_jsonl(std::FILE* chan, bool autoflush = true);

// The text line of an event: [level|time|src|pid=..|tid=..] message, the
// level word in its colour.  (The time part only while the time flag is on.)
std::string text_line(const event& ev);

// ---- The logger ----

struct t {
  std::atomic<bool> active{true};
  Observer::observer<event> events;
  common::Shared_cell<const std::vector<output>> outputs;
  std::function<void(const event&)> emit_ev;
  std::function<void()> emit_fence;
  std::shared_ptr<Logs::Reporter> reporter;
};
using logger = std::shared_ptr<t>;

// Capture hooks add metadata to every event; rich tags turn a message tag's
// value into a metadata value.
using capture_hook = std::function<std::vector<Log_meta::pair>()>;
void add_capture_meta_hook(capture_hook h);
void add_rich_tag_value(std::shared_ptr<const Logs::tag_def_base> def,
                        std::function<Log_meta::t(const std::any&)> conv);
template <class T>
void add_rich_tag(const Logs::tag<T>& def, std::function<Log_meta::t(const T&)> conv) {
  add_rich_tag_value(def, [conv = std::move(conv)](const std::any& v) { return conv(*std::any_cast<T>(&v)); });
}

void shutdown(const logger& l);
std::shared_ptr<Logs::Reporter> as_reporter(const logger& l);
Observer::observer<event> events(const logger& l);
logger null();
void add_output(const logger& l, output out);
logger to_outputs(std::vector<output> outs);
void emit_ev(const logger& l, const event& ev);
void emit_ev_l(const logger& l, const std::vector<event>& evs);

// Runs f with every message dropped; the previous reporters are put back
// when f returns or raises.
template <class F>
decltype(auto) with_no_logger(F&& f) {
  auto rich = Logs::set_rich_reporter(std::make_shared<Logs::Nop_reporter>());
  auto plain = Logs::set_reporter(nullptr);
  struct Restore {
    std::shared_ptr<Logs::Reporter> rich;
    Logs::reporter_fn plain;
    ~Restore() {
      Logs::set_rich_reporter(std::move(rich));
      Logs::set_reporter(plain);
    }
  } restore{std::move(rich), plain};
  return std::forward<F>(f)();
}

// The level of every source: Debug when `debug` is true; `lvl` or
// `default_level` when `debug` is false; with no `debug`: `lvl`, else Debug
// when DEBUG is set, else `default_level`.  Returns the level chosen.
struct setup_level_opts {
  level default_level = level::Info;
  std::optional<bool> debug;
  std::optional<level> lvl;
};
level setup_level(const setup_level_opts& o = {});

// Installs the logger as the process's logger (its reporter, and its fence).
void setup_(const logger& l);
void set_as_fence_(const logger& l);
void setup_logger_to_stdout();
void setup_logger_to_stderr();

// With a file name (given, else LOG_FILE): truncates or creates it (0644),
// installs a logger writing text lines to it, runs f and closes the file
// (also when f raises).  With neither, just runs f.
template <class F>
decltype(auto) setup_logger_to_LOG_FILE(std::optional<std::string> file, F&& f);

// Flushes every output of the logger installed last.
void fence();

// A silent source of the front end ("undocumented", no level) and its
// logging functions: a generic message function and one per level, their
// variants with a continuation (`kmsg`, `kapp`, ...: log, then return what
// the continuation returns), and the error-reporting functions over results
// held as std::variant<value, error> (index 1: the error).
struct log_str {
  std::shared_ptr<Logs::src> src;
  template <class... A>
  void msg(level l, pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, l, fmt, args...);
  }
  template <class K, class... A>
  decltype(auto) kmsg(K&& k, level l, pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, l, fmt, args...);
    return std::forward<K>(k)();
  }
  template <class K, class... A>
  decltype(auto) kapp(K&& k, pp::format_string<A...> fmt, const A&... args) const {
    return kmsg(std::forward<K>(k), level::App, fmt, args...);
  }
  template <class K, class... A>
  decltype(auto) kerr(K&& k, pp::format_string<A...> fmt, const A&... args) const {
    return kmsg(std::forward<K>(k), level::Error, fmt, args...);
  }
  template <class K, class... A>
  decltype(auto) kwarn(K&& k, pp::format_string<A...> fmt, const A&... args) const {
    return kmsg(std::forward<K>(k), level::Warning, fmt, args...);
  }
  template <class K, class... A>
  decltype(auto) kinfo(K&& k, pp::format_string<A...> fmt, const A&... args) const {
    return kmsg(std::forward<K>(k), level::Info, fmt, args...);
  }
  template <class K, class... A>
  decltype(auto) kdebug(K&& k, pp::format_string<A...> fmt, const A&... args) const {
    return kmsg(std::forward<K>(k), level::Debug, fmt, args...);
  }
  // The value of an Ok result; for an error, logs it with `pp` at `l` and
  // returns use(error).
  template <class V, class E, class P, class U>
  V on_error(const std::variant<V, E>& r, const P& pp_error, U&& use, level l = level::Error) const {
    if (r.index() == 0) return std::get<0>(r);
    const E& e = std::get<1>(r);
    Logs::msg(*src, l, "%a", pp_error, e);
    return std::forward<U>(use)(e);
  }
  // The value of an Ok result; for an error message, logs the message at `l`
  // and returns use().
  template <class V, class U>
  V on_error_msg(const std::variant<V, std::string>& r, U&& use, level l = level::Error) const {
    if (r.index() == 0) return std::get<0>(r);
    Logs::msg(*src, l, "%s", std::get<1>(r));
    return std::forward<U>(use)();
  }
  // The value of an Ok result; for an error message, logs the message at `l`
  // and gives none.
  template <class V>
  std::optional<V> result_to_msg(const std::variant<V, std::string>& r, level l = level::Error) const {
    if (r.index() == 0) return std::get<0>(r);
    Logs::msg(*src, l, "%s", std::get<1>(r));
    return std::nullopt;
  }
  template <class... A>
  void app(pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, level::App, fmt, args...);
  }
  template <class... A>
  void err(pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, level::Error, fmt, args...);
  }
  template <class... A>
  void warn(pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, level::Warning, fmt, args...);
  }
  template <class... A>
  void info(pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, level::Info, fmt, args...);
  }
  template <class... A>
  void debug(pp::format_string<A...> fmt, const A&... args) const {
    Logs::msg(*src, level::Debug, fmt, args...);
  }
};
log_str mk_log_str(std::string name);

std::vector<Logs::src*> all_sources();
std::vector<std::string> all_source_names();

using level_per_source = std::vector<std::pair<std::string, std::optional<level>>>;
void setup_level_per_source(const level_per_source& pairs);
// "src:level,src:level"; index 1: the first failing piece's message.
std::variant<level_per_source, std::string> parse_level_per_source(std::string_view s);
// Index 1 on failure (nothing changed).
std::optional<std::string> setup_level_per_source_str(std::string_view s);

// The tracing facility's level of a log level.
Trace::level trace_level_of_level(level l) noexcept;

// ---- Start-up configuration ----

struct config {
  int margin = 80;
  int max_indent = 40;
  bool time = true;
};
// The configuration read at start-up.
config current_config();
// Reads LOG_MARGIN, LOG_MAX_INDENT and LOG_TIME again (start-up does it once).
void configure_from_env();

// Start-up: configuration, pools, colour on, hooks and tags lists.  Idempotent.
void init();

// ---- Implementation ----

namespace detail {
struct log_file;
// Opens the file (Sys_error on failure) and installs a logger writing to it.
std::shared_ptr<log_file> install_log_file(const std::string& name);
// Closes it; the installed logger then reports a failure for each line.
void close_log_file(log_file& f) noexcept;
std::optional<std::string> log_file_from_env();
}  // namespace detail

template <class F>
decltype(auto) setup_logger_to_LOG_FILE(std::optional<std::string> file, F&& f) {
  if (!file) file = detail::log_file_from_env();
  if (!file) return std::forward<F>(f)();
  struct Closer {
    std::shared_ptr<detail::log_file> h;
    ~Closer() { detail::close_log_file(*h); }
  } closer{detail::install_log_file(*file)};
  return std::forward<F>(f)();
}

}  // namespace orvanekit::log::Logger
