/*
 * Turns reports from the Logs front end into log events and delivers them to a logger's observers
 * and outputs. On each report, a logger's reporter renders the message with a pooled formatter. It
 * then gathers metadata from rich tags, message tags, context tags, capture hooks and thread and
 * process ids, passes the event to the tracing facility when it listens, and calls emit_ev.
 * emit_ev sends the event to observers, then to each output, printing failures on stderr.
 * Process-wide settings, pools, hook lists and the fence live in one never-deleted State, which
 * init() builds once from the environment; setup_ installs a logger as the Logs reporter and as
 * the fence.
 */
#include "kit/log/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "kit/common/exn.hpp"
#include "kit/common/shared_cell.hpp"
#include "kit/top/ansi_clean.hpp"
#include "kit/top/apool.hpp"
#include "kit/top/util.hpp"
#include "kit/json/json.hpp"
#include "kit/log/lock_.hpp"
#include "kit/log/log_ctx.hpp"

namespace orvanekit::log::Logger {

namespace {

// ---- Module state ----

using fmt_item = std::unique_ptr<pp::Formatter>;
using json_buf = std::unique_ptr<std::string>;

// Shared by all loggers. margin, max_indent and time are atomics read when formatters are made and
// when lines are printed. hooks and rich_tags hold immutable vectors replaced by compare-and-set,
// so readers snapshot them without a lock. The fence fields are guarded by fence_m.
struct State {
  std::atomic<int> margin{80};
  std::atomic<int> max_indent{40};
  std::atomic<bool> time{true};
  Apool::pool<fmt_item> formatters;
  Apool::pool<json_buf> json_buffers;
  common::Shared_cell<const std::vector<capture_hook>> hooks;
  struct rich_tag {
    std::shared_ptr<const Logs::tag_def_base> def;
    std::function<Log_meta::t(const std::any&)> conv;
  };
  common::Shared_cell<const std::vector<rich_tag>> rich_tags;
  std::mutex fence_m;
  std::function<void()> fence = [] {};
  logger fence_owner;  // keeps the logger whose fence is installed alive
  logger installed;    // keeps the installed logger (its reporter holds it weakly) alive
};

State& state() {
  // Never deleted, so no destructor runs for it at exit and late log calls still find its pools
  // and lists.
  static State* s = new State();  // lives for the whole process
  return *s;
}

std::once_flag g_init_once;

// A formatter takes the geometry current at its creation; configure_from_env replaces the pool so
// that new settings reach later formatters.
fmt_item make_formatter() {
  auto f = std::make_unique<pp::Formatter>();
  f->set_tags(true);
  const State& st = state();
  f->safe_set_geometry(st.max_indent.load(), st.margin.load());
  return f;
}

// Pool reset hook: discards leftover text so a reused formatter starts empty.
void clear_formatter(fmt_item& f) { (void)f->take_contents(); }

// "@]@?", then the buffer's text; the buffer is emptied.
std::string get_contents(pp::Formatter& f) {
  // Closes the outer box opened by text_line and flushes, so all pending text is in the buffer
  // before it is taken.
  f.printf("@]@?");
  return f.take_contents();
}

// Calls init() first, so the pool exists even when a log call comes before explicit start-up.
const Apool::pool<fmt_item>& formatters() {
  init();
  return state().formatters;
}
const Apool::pool<json_buf>& json_buffers() {
  init();
  return state().json_buffers;
}

// An atomic list updated by compare-and-set: x goes in front.
template <class T>
void push_front(common::Shared_cell<const std::vector<T>>& cell, T x) {
  // A failed compare_exchange_weak reloads cur, so each retry copies the latest list. A fresh
  // vector is built on every try because published vectors are never mutated.
  std::shared_ptr<const std::vector<T>> cur = cell.load();
  for (;;) {
    auto next = std::make_shared<std::vector<T>>();
    next->push_back(x);
    if (cur) next->insert(next->end(), cur->begin(), cur->end());
    std::shared_ptr<const std::vector<T>> nc = std::move(next);
    if (cell.compare_exchange_weak(cur, nc)) return;
  }
}

template <class T>
std::vector<T> snapshot(const common::Shared_cell<const std::vector<T>>& cell) {
  auto p = cell.load();
  // An unset cell reads as an empty list.
  return p ? *p : std::vector<T>{};
}

std::string exn_text(const std::exception_ptr& x) {
  try {
    std::rethrow_exception(x);
  } catch (const std::exception& e) {
    return common::exn_to_string(e);
  } catch (...) {
    return "unknown exception";
  }
}

// A stable number per thread, in the order threads first ask.
std::int64_t thread_id() {
  static std::atomic<std::int64_t> next{0};
  // The thread_local initializer runs once per thread on its first call, so ids are 0, 1, 2 and so
  // on, in order of first use.
  thread_local std::int64_t id = next.fetch_add(1);
  return id;
}

// ---- Text lines ----

const char* level_format(level l) {
  switch (l) {
    case level::App: return "@{<green>app@}";
    case level::Error: return "@{<Red>error@}";
    case level::Warning: return "@{<yellow>warn@}";
    case level::Info: return "@{<cyan>info@}";
    case level::Debug: return "@{<Blue>debug@}";
  }
  return "";
}

// Returns the first value under the key; later duplicates are ignored.
const Log_meta::t* first_meta(const event& ev, std::string_view key) {
  for (const auto& [k, v] : ev.meta)
    if (k == key) return &v;
  return nullptr;
}

void pp_id_part(pp::Formatter& f, const event& ev, const char* key) {
  const Log_meta::t* v = first_meta(ev, key);
  if (v == nullptr) return;
  // Only String and Int values are printed. A missing key or a value of another type prints
  // nothing.
  if (const auto* s = std::get_if<Log_meta::String>(&v->v)) f.printf("|%s=%s", key, s->v);
  else if (const auto* i = std::get_if<Log_meta::Int>(&v->v)) f.printf("|%s=%d", key, i->v);
}

// The message split at newlines, one piece per line of a vertical box; a
// final newline adds no empty line.
void pp_message_lines(pp::Formatter& f, const std::string& msg) {
  std::string_view rest = msg;
  // For example, "a\nb\n" prints a and b on two lines, while "\n" alone prints nothing at all.
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  if (rest.empty()) return;
  f.open_vbox(0);
  for (;;) {
    std::size_t nl = rest.find('\n');
    f.string(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    // cut forces a break in the vertical box, so each piece starts at the box's left edge.
    f.cut();
    rest.remove_prefix(nl + 1);
  }
  f.close_box();
}

// ---- Channels ----

struct chan {
  std::FILE* fp = nullptr;
  bool closed = false;
};
using locked_chan = std::shared_ptr<Lock_::t<chan>>;

bool write_all(chan& c, std::string_view s, bool newline, bool autoflush) {
  // A closed channel or a null FILE fails without writing; the callers turn that into a notice on
  // stderr.
  if (c.closed || c.fp == nullptr) return false;
  // fwrite is skipped for an empty string, which lets to_chan_jsonl write only the newline.
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), c.fp) != s.size()) return false;
  if (newline && std::fputc('\n', c.fp) == EOF) return false;
  if (autoflush && std::fflush(c.fp) != 0) return false;
  return true;
}

void flush_chan(chan& c) {
  if (!c.closed && c.fp != nullptr) std::fflush(c.fp);
}

output text_output(locked_chan lc, bool autoflush) {
  output o;
  o.emit = [lc, autoflush](const event& ev) {
    std::string line = text_line(ev);
    // The line is rendered before the channel lock is taken, so formatting never holds the lock.
    bool ok = Lock_::with_(lc, [&](chan& c) { return write_all(c, line, true, autoflush); });
    if (!ok) {
      std::fputs("logger: failed to log to chan\n", ::stderr);
      std::fflush(::stderr);
    }
  };
  o.flush = [lc] { Lock_::with_(lc, [](chan& c) { flush_chan(c); }); };
  return o;
}

class String_sink final : public json::Sink {
 public:
  explicit String_sink(std::string& out) : out_(out) {}
  void write(const char* data, std::size_t size) override { out_.append(data, size); }

 private:
  std::string& out_;
};

// ---- The reporter of a logger ----

std::string source_name(const Logs::src& s) { return s.name() == "application" ? "app" : s.name(); }

class Logger_reporter final : public Logs::Reporter {
 public:
  explicit Logger_reporter(std::weak_ptr<t> l) : logger_(std::move(l)) {}

  void report(const Logs::src& s, level lvl, const Logs::tag_set& msg_tags,
              const std::function<void(pp::Formatter&)>& write) override {
    // The logger is held weakly, because it owns this reporter through t::reporter. Once the
    // logger is gone, reports are dropped.
    std::shared_ptr<t> lg = logger_.lock();
    // predicate avoids all work (clock, formatting, metadata) when the logger is shut down or when
    // no observer or output would see the event.
    if (!lg || !predicate(*lg)) return;
    const double ts = Util::ptime_now();
    std::string src = source_name(s);
    Logs::tag_set ctx_tags;
    // A failure while reading the context tags only loses those tags; the event is still logged.
    try {
      ctx_tags = Log_ctx::get_tags_from_ctx();
    } catch (...) {
      ctx_tags = Logs::tag_set{};
    }
    std::string text = Apool::with_resource(formatters(), [&](fmt_item& f) {
      write(*f);
      f->printf("@.");
      return f->take_contents();
    });

    // Built back to front: each step puts its pairs in front of the list.
    std::vector<Log_meta::pair> rev;
    // Rich tags are converted to typed values and removed from this copy, so the loop below does
    // not add them again as strings.
    Logs::tag_set tags = msg_tags;
    for (const auto& rt : snapshot(state().rich_tags)) {
      if (const Logs::tag_value* tv = tags.find_value(*rt.def)) {
        rev.emplace_back(rt.def->name(), rt.conv(tv->value));
        tags = tags.rem(*rt.def);
      }
    }
    tags.iter([&](const Logs::tag_value& tv) { rev.emplace_back(tv.def->name(), Log_meta::string(tv.text())); });
    ctx_tags.iter([&](const Logs::tag_value& tv) { rev.emplace_back(tv.def->name(), Log_meta::string(tv.text())); });
    for (const auto& hook : snapshot(state().hooks))
      for (auto& p : hook()) rev.push_back(std::move(p));
    // tid and pid are pushed last, so after the reversal pid comes first, then tid. Hook pairs,
    // context tags, message tags and rich-tag pairs follow, each group in reverse of the order it
    // was gathered.
    if (state().time.load()) {
      rev.emplace_back("tid", Log_meta::int_(thread_id()));
      rev.emplace_back("pid", Log_meta::int_(static_cast<std::int64_t>(::getpid())));
    }
    // rbegin..rend reverses the gathered pairs into their final order.
    event ev{lvl, ts, std::move(text), std::move(src), std::vector<Log_meta::pair>(rev.rbegin(), rev.rend())};

    const Trace::level tl = trace_level_of_level(lvl);
    // The message is cleaned only when a collector listens at this level. The data is passed as a
    // callback rather than built here.
    if (Trace::collector_installed() && Trace::enabled(tl)) {
      Trace::message(tl, Ansi_clean::remove_escape_codes(ev.msg), [&ev] {
        Trace::data d;
        d.emplace_back("src", ev.src);
        d.emplace_back("lvl", show_level(ev.lvl));
        for (const auto& [k, v] : ev.meta) d.emplace_back(k, Log_meta::to_trace_data(v));
        return d;
      });
    }
    lg->emit_ev(ev);
  }

  // Checks the active flag, then observers, then outputs. An active logger with neither observers
  // nor outputs gets no events.
  static bool predicate(const t& l) {
    if (!l.active.load()) return false;
    if (l.events->has_subscribers()) return true;
    auto outs = l.outputs.load();
    return outs && !outs->empty();
  }

 private:
  std::weak_ptr<t> logger_;
};

void deliver(t& l, const event& ev) {
  // Observers run first. An exception from one is reported on stderr and does not stop the
  // outputs.
  try {
    l.events->emit(ev);
  } catch (...) {
    std::string m = "logger observer failed with " + exn_text(std::current_exception()) + "\n";
    std::fputs(m.c_str(), ::stderr);
    std::fflush(::stderr);
  }
  auto outs = l.outputs.load();
  if (!outs || outs->empty()) return;
  // Each output is tried separately, so one that throws does not keep the event from the rest.
  for (const output& o : *outs) {
    try {
      o.emit(ev);
    } catch (...) {
      std::string m = "logger output failed with " + exn_text(std::current_exception()) + "\n";
      std::fputs(m.c_str(), ::stderr);
      std::fflush(::stderr);
    }
  }
}

// Edit distance of single-byte insertions, deletions and substitutions.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Keeps two rolling rows of the dynamic program. For example, "info" against "inf" gives 1, and
  // "app" against "pa" gives 2.
  std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    // After the swap, prev holds row i, so prev[b.size()] is the answer even when a is empty.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

}  // namespace

// ---- Outputs ----

std::string text_line(const event& ev) {
  return Apool::with_resource(formatters(), [&](fmt_item& fp) {
    pp::Formatter& f = *fp;
    // The result reads "[<level>|<time>|<src>|pid=<n>|tid=<n>] <message>", in a box indented by 2
    // so that wrapped message lines line up.
    f.printf("@[<2>[");
    f.printf(pp::runtime(level_format(ev.lvl)));
    // The time flag is read per line, so the time part is left out whenever time is off.
    const bool with_time = state().time.load();
    f.printf("%t|%s%t%t]@ %t@]@?",
             [&](pp::Formatter& g) {
               if (with_time) g.printf("|%s", Util::format_datetime(ev.ts));
             },
             ev.src, [&](pp::Formatter& g) { pp_id_part(g, ev, "pid"); },
             [&](pp::Formatter& g) { pp_id_part(g, ev, "tid"); },
             [&](pp::Formatter& g) { pp_message_lines(g, ev.msg); });
    return get_contents(f);
  });
}

output stdout_() { return to_chan(::stdout, true); }
output stderr_() { return to_chan(::stderr, true); }

output to_event(std::function<void(const event&)> emit, std::function<void()> flush) {
  return output{std::move(emit), std::move(flush)};
}

output filter_level(std::function<bool(level)> keep, output out) {
  output o;
  // Only out's emit is wrapped; its flush is forwarded unchanged so filtered outputs still flush.
  o.emit = [keep = std::move(keep), emit = out.emit](const event& ev) {
    if (keep(ev.lvl)) emit(ev);
  };
  o.flush = out.flush;
  return o;
}

output to_str(std::function<void(const std::string&)> write, std::function<void()> flush) {
  output o;
  o.emit = [write = std::move(write)](const event& ev) { write(text_line(ev)); };
  o.flush = std::move(flush);
  return o;
}

output to_chan(std::FILE* c, bool autoflush) { return text_output(Lock_::create(chan{c, false}), autoflush); }

output to_chan_jsonl(std::FILE* c, bool autoflush) {
  locked_chan lc = Lock_::create(chan{c, false});
  output o;
  o.emit = [lc, autoflush](const event& ev) {
    // The JSON object is built before the channel lock is taken; only serialising into the pooled
    // buffer and writing happen under the lock.
    json::t obj = Log_event::to_yojson(ev);
    std::string failure;
    Lock_::with_(lc, [&](chan& ch) {
      try {
        bool ok = Apool::with_resource(json_buffers(), [&](json_buf& buf) {
          buf->clear();
          String_sink sink(*buf);
          json::write_compact(sink, obj);
          return write_all(ch, *buf, false, false);
        });
        // The body is written without flushing, then the newline with autoflush. The empty string
        // plus newline=true writes just '\n', and the flush follows the whole line.
        if (!ok || !write_all(ch, {}, true, autoflush)) failure = "Sys_error(\"write failed\")";
      } catch (...) {
        // Exceptions are caught inside the lock callback and reported after it returns, so stderr
        // is written while the channel lock is not held.
        failure = exn_text(std::current_exception());
      }
    });
    if (!failure.empty()) {
      std::string m = "log to json chan: failed with " + failure + "\n";
      std::fputs(m.c_str(), ::stderr);
      std::fflush(::stderr);
    }
  };
  o.flush = [lc] { Lock_::with_(lc, [](chan& ch) { flush_chan(ch); }); };
  return o;
}

// ---- The logger ----

void add_capture_meta_hook(capture_hook h) {
  init();
  // Prepended, so the newest hook is called first in report.
  push_front(state().hooks, std::move(h));
}

void add_rich_tag_value(std::shared_ptr<const Logs::tag_def_base> def,
                        std::function<Log_meta::t(const std::any&)> conv) {
  init();
  push_front(state().rich_tags, State::rich_tag{std::move(def), std::move(conv)});
}

void shutdown(const logger& l) { l->active.store(false); }
std::shared_ptr<Logs::Reporter> as_reporter(const logger& l) { return l->reporter; }
Observer::observer<event> events(const logger& l) { return l->events; }
// A logger with no outputs; its reporter still builds events while observers are subscribed.
logger null() { return to_outputs({}); }

// Prepended, so the newest output receives each event first.
void add_output(const logger& l, output out) { push_front(l->outputs, std::move(out)); }

logger to_outputs(std::vector<output> outs) {
  init();
  auto l = std::make_shared<t>();
  l->events = Observer::create<event>();
  l->outputs.store(std::make_shared<const std::vector<output>>(std::move(outs)));
  // emit_ev and emit_fence capture a raw pointer rather than the shared_ptr, so the logger never
  // owns itself; they work only while the logger lives.
  t* raw = l.get();
  l->emit_ev = [raw](const event& ev) { deliver(*raw, ev); };
  l->emit_fence = [raw] {
    auto outs2 = raw->outputs.load();
    if (!outs2) return;
    for (const output& o : *outs2)
      if (o.flush) o.flush();
  };
  // Built last, from l, so the reporter's weak reference points at a fully set-up logger.
  l->reporter = std::make_shared<Logger_reporter>(l);
  return l;
}

void emit_ev(const logger& l, const event& ev) { l->emit_ev(ev); }
void emit_ev_l(const logger& l, const std::vector<event>& evs) {
  for (const event& ev : evs) l->emit_ev(ev);
}

level setup_level(const setup_level_opts& o) {
  level chosen;
  if (o.debug) {
    // A debug flag takes precedence over lvl and the DEBUG variable. debug=false falls back to
    // lvl, then to the default, without looking at DEBUG. With debug and lvl unset, DEBUG being
    // set chooses Debug.
    chosen = *o.debug ? level::Debug : o.lvl.value_or(o.default_level);
  } else if (o.lvl) {
    chosen = *o.lvl;
  } else if (std::getenv("DEBUG") != nullptr) {
    chosen = level::Debug;
  } else {
    chosen = o.default_level;
  }
  Logs::set_level_all(chosen);
  return chosen;
}

void set_as_fence_(const logger& l) {
  State& st = state();
  std::lock_guard<std::mutex> g(st.fence_m);
  st.fence = l->emit_fence;
  // The owner is kept so the raw pointer captured in emit_fence stays valid while this fence is
  // installed.
  st.fence_owner = l;
}

void setup_(const logger& l) {
  {
    State& st = state();
    std::lock_guard<std::mutex> g(st.fence_m);
    // installed holds the logger strongly, because Logs keeps only the reporter, which holds the
    // logger weakly.
    st.installed = l;
  }
  Logs::set_rich_reporter(l->reporter);
  set_as_fence_(l);
}

void setup_logger_to_stdout() { setup_(to_outputs({stdout_()})); }
void setup_logger_to_stderr() { setup_(to_outputs({stderr_()})); }

void fence() {
  std::function<void()> f;
  // The owner copy keeps the logger alive while f runs outside the lock, even if another setup_
  // replaces the fence meanwhile.
  logger owner;
  {
    State& st = state();
    std::lock_guard<std::mutex> g(st.fence_m);
    f = st.fence;
    owner = st.fence_owner;
  }
  if (f) f();
}

log_str mk_log_str(std::string name) {
  auto s = std::make_shared<Logs::src>(std::move(name), "undocumented");
  s->set_level(std::nullopt);
  return log_str{std::move(s)};
}

std::vector<Logs::src*> all_sources() { return Logs::sources(); }

std::vector<std::string> all_source_names() {
  std::vector<std::string> out;
  for (Logs::src* s : Logs::sources()) out.push_back(s->name());
  return out;
}

void setup_level_per_source(const level_per_source& pairs) {
  std::map<std::string, std::optional<level>> m;
  // insert_or_assign makes the last pair win for a repeated name. Names with no registered source
  // are ignored.
  for (const auto& [name, lvl] : pairs) m.insert_or_assign(name, lvl);
  for (Logs::src* s : Logs::sources()) {
    auto it = m.find(s->name());
    if (it != m.end()) s->set_level(it->second);
  }
}

std::variant<level_per_source, std::string> parse_level_per_source(std::string_view s) {
  try {
    const std::vector<std::string> known = all_source_names();
    level_per_source out;
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = s.find(',', start);
      // Splits at commas. An empty string or a trailing comma yields an empty piece, which fails
      // the ':' check below.
      std::string_view piece = s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      std::size_t colon = piece.find(':');
      if (colon == std::string_view::npos)
        return "Expected \"src:level\", got " + pp::quoted_string(piece) + ".";
      std::string name(piece.substr(0, colon));
      std::string_view lvl_text = piece.substr(colon + 1);
      bool found = false;
      for (const auto& k : known) found = found || k == name;
      if (!found) {
        std::vector<std::string> close;
        // Lists every known name within edit distance 2, walking from the last name back to the
        // first.
        for (auto it = known.rbegin(); it != known.rend(); ++it)
          if (edit_distance(*it, name) <= 2) close.push_back(*it);
        std::string hint;
        if (close.size() == 1) {
          hint = " Did you mean " + pp::quoted_string(close[0]) + "?";
        } else if (close.size() > 1) {
          hint = " Did you mean one of ";
          for (std::size_t i = 0; i < close.size(); ++i) {
            if (i > 0) hint += ", ";
            hint += pp::quoted_string(close[i]);
          }
          hint += "?";
        }
        return "Unknown logging source " + pp::quoted_string(name) + "." + hint;
      }
      std::optional<level> lvl;
      // "none" and "off" become nullopt, which setup_level_per_source passes to set_level.
      if (lvl_text != "none" && lvl_text != "off") {
        lvl = Log_level::parse(lvl_text);
        if (!lvl)
          return "Invalid log level " + pp::quoted_string(lvl_text) + " (valid: app|debug|info|warn|error|none|off).";
      }
      out.emplace_back(std::move(name), lvl);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return out;
  } catch (...) {
    // An exception raised while listing or parsing is turned into the error text.
    return exn_text(std::current_exception());
  }
}

std::optional<std::string> setup_level_per_source_str(std::string_view s) {
  auto r = parse_level_per_source(s);
  // Nothing is applied unless the whole string parses.
  if (auto* err = std::get_if<std::string>(&r)) return std::move(*err);
  setup_level_per_source(std::get<level_per_source>(r));
  return std::nullopt;
}

Trace::level trace_level_of_level(level l) noexcept {
  switch (l) {
    // App is traced as Info, and Debug as Debug3.
    case level::App: return Trace::level::Info;
    case level::Error: return Trace::level::Error;
    case level::Warning: return Trace::level::Warning;
    case level::Info: return Trace::level::Info;
    case level::Debug: return Trace::level::Debug3;
  }
  return Trace::level::Info;
}

// ---- Log file ----

namespace detail {

struct log_file {
  locked_chan lc;
};

std::shared_ptr<log_file> install_log_file(const std::string& name) {
  // O_TRUNC empties an existing file; O_CLOEXEC keeps the descriptor out of programs started with
  // exec.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw common::Sys_error(name + ": " + std::strerror(errno));
  std::FILE* fp = ::fdopen(fd, "w");
  if (fp == nullptr) {
    // errno is saved because close may overwrite it.
    int e = errno;
    ::close(fd);
    throw common::Sys_error(name + ": " + std::strerror(e));
  }
  auto f = std::make_shared<log_file>();
  f->lc = Lock_::create(chan{fp, false});
  // Installs a new autoflushing logger that writes to the file, replacing the current reporter and
  // fence.
  setup_(to_outputs({text_output(f->lc, true)}));
  return f;
}

void close_log_file(log_file& f) noexcept {
  // Runs under the channel lock, so a write in progress finishes before the FILE is closed. Later
  // writes see closed, fail, and report on stderr.
  Lock_::with_(f.lc, [](chan& c) {
    if (!c.closed && c.fp != nullptr) std::fclose(c.fp);
    c.closed = true;
    c.fp = nullptr;
  });
}

std::optional<std::string> log_file_from_env() {
  const char* v = std::getenv("LOG_FILE");
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace detail

// ---- Start-up ----

config current_config() {
  const State& st = state();
  return config{st.margin.load(), st.max_indent.load(), st.time.load()};
}

void configure_from_env() {
  State& st = state();
  auto int_env = [](const char* name, int dflt) {
    const char* v = std::getenv(name);
    if (v == nullptr) return dflt;
    auto n = Util::parse_int_literal(v);
    // A value that does not parse or does not fit in 32 bits gives the default; for example,
    // LOG_MARGIN=abc gives 80.
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return dflt;
    return static_cast<int>(*n);
  };
  st.margin.store(int_env("LOG_MARGIN", 80));
  st.max_indent.store(int_env("LOG_MAX_INDENT", 40));
  const char* lt = std::getenv("LOG_TIME");
  // Time stays on unless LOG_TIME is exactly "false" or "0"; "FALSE" or "no" leave it on.
  st.time.store(!(lt != nullptr && (std::strcmp(lt, "false") == 0 || std::strcmp(lt, "0") == 0)));
  // Formatters made before keep their geometry: start afresh.
  st.formatters = Apool::create<fmt_item>(make_formatter, {clear_formatter, 0, 8});
}

void init() {
  std::call_once(g_init_once, [] {
    State& st = state();
    configure_from_env();
    pp::set_color_enabled(true);
    st.json_buffers = Apool::create<json_buf>([] { return std::make_unique<std::string>(); },
                                              {[](json_buf& b) {
                                                 b->clear();
                                                 b->shrink_to_fit();
                                                 b->reserve(256);
                                               },
                                               0, 8});
    // Empty lists are stored so that snapshot and push_front start from an empty vector.
    st.hooks.store(std::make_shared<const std::vector<capture_hook>>());
    st.rich_tags.store(std::make_shared<const std::vector<State::rich_tag>>());
  });
}

}  // namespace orvanekit::log::Logger
