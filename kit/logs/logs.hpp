// The logging front end: named log sources with their own level, message
// tags, and one process-wide reporter that receives every enabled message.
//
// With the tracing facility (kit/logs/trace.hpp) it makes the `logs` module:
// header-only, beneath the structured errors, so that they can log without
// depending on the logging library (kit/log) built on top of them.  Inert by
// default: the default source lets nothing below warnings through and no
// reporter is installed, so a run logs nothing and debug messages are never
// even formatted.
//
// Two kinds of reporter can be installed: a plain function that receives the
// formatted text (`set_reporter`), and a `Reporter` object that receives the
// message's tags and formats the message itself (`set_rich_reporter`, what the
// logger of the logging library installs).  The rich one is asked first.
#pragma once

#include <algorithm>
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/common/shared_cell.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::log::Logs {

// In increasing verbosity.
enum class level : int { App = 0, Error = 1, Warning = 2, Info = 3, Debug = 4 };

class src;

namespace detail {
struct Registry {
  std::mutex m;
  std::vector<src*> sources;  // in creation order
};
inline Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: sources may outlive static destruction order
  return *r;
}
inline int encode(std::optional<level> lvl) noexcept { return lvl ? static_cast<int>(*lvl) : -1; }
inline std::optional<level> decode(int v) noexcept {
  if (v < 0) return std::nullopt;
  return static_cast<level>(v);
}
// The level new sources get when none is given.
inline std::atomic<int> default_level{static_cast<int>(level::Warning)};
}  // namespace detail

// A log source: a name, a documentation text and a level (none: silent).
// Every live source is listed by `sources()`.
class src {
 public:
  src(std::string name, std::optional<level> lvl) : src(std::move(name), "undocumented", lvl) {}
  src(std::string name, std::string doc, std::optional<level> lvl)
      : name_(std::move(name)), doc_(std::move(doc)), level_(detail::encode(lvl)) {
    auto& r = detail::registry();
    std::lock_guard<std::mutex> g(r.m);
    r.sources.push_back(this);
  }
  // A source at the front end's current default level.
  explicit src(std::string name, std::string doc = "undocumented")
      : src(std::move(name), std::move(doc), detail::decode(detail::default_level.load())) {}
  ~src() {
    auto& r = detail::registry();
    std::lock_guard<std::mutex> g(r.m);
    r.sources.erase(std::remove(r.sources.begin(), r.sources.end(), this), r.sources.end());
  }
  src(const src&) = delete;
  src& operator=(const src&) = delete;

  const std::string& name() const noexcept { return name_; }
  const std::string& doc() const noexcept { return doc_; }
  std::optional<level> get_level() const noexcept { return detail::decode(level_.load(std::memory_order_relaxed)); }
  void set_level(std::optional<level> lvl) noexcept { level_.store(detail::encode(lvl), std::memory_order_relaxed); }

 private:
  std::string name_;
  std::string doc_;
  std::atomic<int> level_;
};

// The front end's default source, "application", at level Warning.
inline src& default_src() {
  static src* s = new src("application", "The application's own messages", level::Warning);
  return *s;
}

// Every live source, the default one first, then in creation order.
inline std::vector<src*> sources() {
  default_src();
  auto& r = detail::registry();
  std::lock_guard<std::mutex> g(r.m);
  return r.sources;
}

// Sets the level of every source, and the level of sources made later.
inline void set_level_all(std::optional<level> lvl) {
  detail::default_level.store(detail::encode(lvl));
  for (src* s : sources()) s->set_level(lvl);
}
inline std::optional<level> get_default_level() noexcept { return detail::decode(detail::default_level.load()); }

// Whether messages of this level from this source reach the reporter.
inline bool enabled(const src& s, level l) noexcept {
  auto cur = s.get_level();
  return cur && static_cast<int>(l) <= static_cast<int>(*cur);
}

// ---- Tags ----

// A tag definition: a name, a documentation text and a printer of its values.
class tag_def_base {
 public:
  tag_def_base(std::string name, std::string doc) : name_(std::move(name)), doc_(std::move(doc)), id_(next_id()) {}
  virtual ~tag_def_base() = default;
  const std::string& name() const noexcept { return name_; }
  const std::string& doc() const noexcept { return doc_; }
  std::uint64_t id() const noexcept { return id_; }
  // Prints a value held for this definition.
  virtual void print(pp::Formatter& f, const std::any& v) const = 0;

 private:
  static std::uint64_t next_id() noexcept {
    static std::atomic<std::uint64_t> n{0};
    return n.fetch_add(1);
  }
  std::string name_, doc_;
  std::uint64_t id_;
};

template <class T>
class tag_def final : public tag_def_base {
 public:
  using printer = std::function<void(pp::Formatter&, const T&)>;
  tag_def(std::string name, std::string doc, printer p)
      : tag_def_base(std::move(name), std::move(doc)), pp_(std::move(p)) {}
  void print(pp::Formatter& f, const std::any& v) const override { pp_(f, *std::any_cast<T>(&v)); }

 private:
  printer pp_;
};

template <class T>
using tag = std::shared_ptr<const tag_def<T>>;

template <class T>
tag<T> make_tag(std::string name, std::string doc, typename tag_def<T>::printer p) {
  return std::make_shared<const tag_def<T>>(std::move(name), std::move(doc), std::move(p));
}

// A definition with its value.
struct tag_value {
  std::shared_ptr<const tag_def_base> def;
  std::any value;
  // The text the definition's printer prints for the value.
  std::string text() const {
    return pp::render([&](pp::Formatter& f) { def->print(f, value); });
  }
};

// A set of tags, one value per definition, folded in definition order.
class tag_set {
 public:
  bool is_empty() const noexcept { return m_.empty(); }
  std::size_t size() const noexcept { return m_.size(); }
  template <class T>
  tag_set add(const tag<T>& d, T v) const {
    return add_value(tag_value{d, std::any(std::move(v))});
  }
  tag_set add_value(tag_value tv) const {
    tag_set s = *this;
    const std::uint64_t id = tv.def->id();
    s.m_.insert_or_assign(id, std::move(tv));
    return s;
  }
  const tag_value* find_value(const tag_def_base& d) const {
    auto it = m_.find(d.id());
    return it == m_.end() ? nullptr : &it->second;
  }
  template <class T>
  std::optional<T> find(const tag<T>& d) const {
    if (const tag_value* tv = find_value(*d)) return *std::any_cast<T>(&tv->value);
    return std::nullopt;
  }
  tag_set rem(const tag_def_base& d) const {
    tag_set s = *this;
    s.m_.erase(d.id());
    return s;
  }
  template <class F>
  void iter(F&& f) const {
    for (const auto& [id, tv] : m_) f(tv);
  }

 private:
  std::map<std::uint64_t, tag_value> m_;
};

// ---- Reporters ----

// Receives each enabled message with its text.
using reporter_fn = void (*)(const src& s, level l, std::string_view text);

// Receives each enabled message; `write` prints the message's text on a formatter.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void report(const src& s, level l, const tag_set& tags,
                      const std::function<void(pp::Formatter&)>& write) = 0;
};

// A reporter that drops every message.
class Nop_reporter final : public Reporter {
 public:
  void report(const src&, level, const tag_set&, const std::function<void(pp::Formatter&)>&) override {}
};

namespace detail {
inline std::atomic<reporter_fn> reporter{nullptr};
inline common::Shared_cell<Reporter>& rich_reporter() {
  static auto* cell = new common::Shared_cell<Reporter>();
  return *cell;
}
inline std::atomic<bool> rich_installed{false};
}  // namespace detail

// Installs the reporter (null: drop every message); returns the previous one.
inline reporter_fn set_reporter(reporter_fn r) noexcept { return detail::reporter.exchange(r); }
inline reporter_fn reporter() noexcept { return detail::reporter.load(); }

// Installs a reporter object (null: none); returns the previous one.
inline std::shared_ptr<Reporter> set_rich_reporter(std::shared_ptr<Reporter> r) {
  detail::rich_installed.store(r != nullptr);
  return detail::rich_reporter().exchange(std::move(r));
}
inline std::shared_ptr<Reporter> rich_reporter() {
  if (!detail::rich_installed.load(std::memory_order_acquire)) return nullptr;
  return detail::rich_reporter().load();
}

// Formats and reports the message when its level is enabled for the source
// and a reporter is installed; otherwise does nothing.
template <class... A>
void msg_tags(const src& s, level l, const tag_set& tags, pp::format_string<A...> fmt, const A&... args) {
  if (!enabled(s, l)) return;
  if (auto rr = rich_reporter()) {
    rr->report(s, l, tags, [&](pp::Formatter& f) { f.printf(fmt, args...); });
    return;
  }
  reporter_fn r = reporter();
  if (r == nullptr) return;
  r(s, l, pp::spf(fmt, args...));
}

template <class... A>
void msg(const src& s, level l, pp::format_string<A...> fmt, const A&... args) {
  if (!enabled(s, l)) return;
  msg_tags(s, l, tag_set{}, fmt, args...);
}

template <class... A>
void app(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::App, fmt, args...);
}
template <class... A>
void err(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::Error, fmt, args...);
}
template <class... A>
void warn(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::Warning, fmt, args...);
}
template <class... A>
void info(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::Info, fmt, args...);
}
template <class... A>
void debug(const src& s, pp::format_string<A...> fmt, const A&... args) {
  msg(s, level::Debug, fmt, args...);
}

}  // namespace orvanekit::log::Logs
