/*
 * Tests the logger: how events become text and JSON lines, how environment variables shape its
 * configuration, how outputs are chained, filtered and added while other threads log, how source
 * messages become events with metadata, and how levels are set per source. Each LoggerTest pins
 * the clock to fixed_now and the time zone to UTC, so expected timestamps are fixed strings. Env
 * routes every environment change through a reconfiguration and undoes it when the test ends.
 * Capture installs a logger whose only output collects events, so tests can inspect exactly what
 * was delivered.
 */
#include "kit/log/logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/top/util.hpp"
#include "kit/log/log_ctx.hpp"
#include "kit/log/startup.hpp"
#include "kit/log/task_pool.hpp"
#include "kit/logs/trace.hpp"
#include "kit/pp/pp.hpp"

namespace {

namespace Lg = orvanekit::log::Logger;
namespace Log_meta = orvanekit::log::Log_meta;
namespace Logs = orvanekit::log::Logs;
namespace Trace = orvanekit::log::Trace;
using Lvl = orvanekit::log::Log_level::t;
using Ev = orvanekit::log::Log_event::t;

const std::string esc = "\x1b";
// Builds the expected coloured level word: an escape sequence carrying the colour code, the word,
// then the reset sequence "ESC[0m". Colour bytes take no columns, as the wrapping test below
// relies on.
std::string coloured(const std::string& code, const std::string& word) {
  return esc + "[" + code + "m" + word + esc + "[0m";
}

// Sets environment variables for the extent of a test and reconfigures.
struct Env {
  // One entry per set call: the name and its value before that call, nullopt meaning it was unset.
  // Setting the same name twice records both old values.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  // A null value unsets the variable. Reconfiguring at once means the next current_config or
  // text_line already sees the change.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
    Lg::configure_from_env();
  }
  // Restores in reverse order, so for a name set twice the earliest saved value is applied last
  // and wins. Reconfiguring afterwards keeps later tests from seeing this test's settings.
  ~Env() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
    Lg::configure_from_env();
  }
};

// Used both as the installed time source and as the ts of hand-built events, so logged and
// expected times agree.
double fixed_now() { return 1714745229.25; }  // 2024-05-03T14:07:09.250Z

class LoggerTest : public ::testing::Test {
 protected:
  // Forcing TZ to UTC and calling tzset makes timestamp rendering independent of the host's zone.
  // The rich reporter is saved because tests such as LogFile may replace it; TearDown puts it
  // back.
  void SetUp() override {
    orvanekit::log::init();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    orvanekit::Util::set_ptime_source(fixed_now);
    saved_rich_ = Logs::rich_reporter();
  }
  void TearDown() override {
    orvanekit::Util::set_ptime_source(nullptr);
    Logs::set_rich_reporter(saved_rich_);
  }
  std::shared_ptr<Logs::Reporter> saved_rich_;
};

// Hand-built event stamped at fixed_now from source "x.cstore", with no metadata unless given.
Ev event(Lvl l, std::string msg, std::vector<Log_meta::pair> meta = {}) {
  return Ev{l, fixed_now(), std::move(msg), "x.cstore", std::move(meta)};
}

// With LOG_MARGIN, LOG_MAX_INDENT and LOG_TIME unset, the configuration falls back to margin 80,
// maximum indent 40 and timestamps on.
TEST_F(LoggerTest, StartupTurnsColourOnAndReadsDefaults) {
  EXPECT_TRUE(orvanekit::pp::color_enabled());
  Env env;
  env.set("LOG_MARGIN", nullptr);
  env.set("LOG_MAX_INDENT", nullptr);
  env.set("LOG_TIME", nullptr);
  Lg::config c = Lg::current_config();
  EXPECT_EQ(c.margin, 80);
  EXPECT_EQ(c.max_indent, 40);
  EXPECT_TRUE(c.time);
}

TEST_F(LoggerTest, TextLines) {
  Env env;
  env.set("LOG_TIME", nullptr);
  // Header layout: coloured level, a millisecond timestamp with a two-digit year, the source, then
  // pid and tid from the metadata. The message's trailing newline is dropped.
  EXPECT_EQ(Lg::text_line(event(Lvl::Info, "stored 3 items\n", {{"pid", Log_meta::int_(4242)}, {"tid", Log_meta::int_(0)}})),
            "[" + coloured("36", "info") + "|24-05-03T14:07:09.250|x.cstore|pid=4242|tid=0] stored 3 items");
  // A pid that is a float is left out of the header; a string tid is shown as is.
  EXPECT_EQ(Lg::text_line(event(Lvl::Error, "e", {{"pid", Log_meta::float_(1.0)}, {"tid", Log_meta::string("main")}})),
            "[" + coloured("31;1", "error") + "|24-05-03T14:07:09.250|x.cstore|tid=main] e");
  // The first "pid" counts.
  EXPECT_EQ(Lg::text_line(event(Lvl::App, "", {{"pid", Log_meta::string("a")}, {"pid", Log_meta::int_(1)}})),
            "[" + coloured("32", "app") + "|24-05-03T14:07:09.250|x.cstore|pid=a] ");

  // Only "0" and "false" turn timestamps off, and the header then holds just level and source.
  for (const char* off : {"0", "false"}) {
    env.set("LOG_TIME", off);
    EXPECT_FALSE(Lg::current_config().time);
    EXPECT_EQ(Lg::text_line(event(Lvl::Warning, "w")), "[" + coloured("33", "warn") + "|x.cstore] w");
  }
  // The match is exact: "FALSE", "no" and even the empty string leave timestamps on.
  for (const char* on : {"FALSE", "no", ""}) {
    env.set("LOG_TIME", on);
    EXPECT_TRUE(Lg::current_config().time) << on;
  }
  env.set("LOG_TIME", "0");
  // Later lines are indented to where the first message line began. The visible header
  // "[debug|x.cstore] " is 17 columns, so "b" follows 17 spaces.
  EXPECT_EQ(Lg::text_line(event(Lvl::Debug, "a\nb\n")),
            "[" + coloured("34;1", "debug") + "|x.cstore] a\n                 b");
}

TEST_F(LoggerTest, GeometryFromEnvironment) {
  Env env;
  env.set("LOG_TIME", "0");
  const std::string msg(60, 'm');  // "[info|x.cstore] " + 60 columns = 76
  // True when text_line broke the line somewhere.
  auto broken = [&] { return Lg::text_line(event(Lvl::Info, msg)).find('\n') != std::string::npos; };
  // At the default margin of 80, the 76 columns fit on one line.
  EXPECT_FALSE(broken());
  // A hex value is accepted: "0x40" gives 64, and the 76 columns no longer fit.
  env.set("LOG_MARGIN", "0x40");
  EXPECT_EQ(Lg::current_config().margin, 64);
  EXPECT_TRUE(broken());
  // When the message does not fit, it moves to its own line, indented by two spaces.
  EXPECT_EQ(Lg::text_line(event(Lvl::Info, msg)), "[" + coloured("36", "info") + "|x.cstore]\n  " + msg);
  // A value that is not a number falls back to the default of 80.
  env.set("LOG_MARGIN", "abc");
  EXPECT_EQ(Lg::current_config().margin, 80);
  env.set("LOG_MARGIN", "0u70");  // not an integer: the default
  EXPECT_EQ(Lg::current_config().margin, 80);
  env.set("LOG_MARGIN", "30");  // not above the maximum indentation 40: the engine's 78 / 68 stay
  EXPECT_EQ(Lg::current_config().margin, 30);
  // With margin 30 stored, the 60-column message is again not broken.
  EXPECT_FALSE(broken());
}

TEST_F(LoggerTest, ChannelOutputs) {
  Env env;
  env.set("LOG_TIME", "0");
  // Both outputs write to the same temporary file, so their lines interleave in emit order.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Lg::output text = Lg::to_chan(f);
  Lg::output jsonl = Lg::to_chan_jsonl(f);
  text.emit(event(Lvl::Info, "hello\n"));
  // JSON lines keep newlines as escapes, render the list metadata as an array with null, and put
  // the raw float timestamp under "ts".
  jsonl.emit(event(Lvl::Info, "a\nb\n", {{"k", Log_meta::list({Log_meta::int_(1), Log_meta::null()})}}));
  // Terminal escape sequences are stripped from JSON messages, and an event without metadata has
  // no "meta" key.
  jsonl.emit(event(Lvl::Warning, esc + "[31mred" + esc + "[0m"));
  // Flushes before rewinding so that buffered writes are in the file when it is read back.
  jsonl.flush();
  std::rewind(f);
  std::string all;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(all, "[" + coloured("36", "info") + "|x.cstore] hello\n"
                 "{\"lvl\":\"info\",\"ts\":1714745229.25,\"msg\":\"a\\nb\\n\",\"src\":\"x.cstore\",\"meta\":{\"k\":[1,null]}}\n"
                 "{\"lvl\":\"warn\",\"ts\":1714745229.25,\"msg\":\"red\",\"src\":\"x.cstore\"}\n");
}

TEST_F(LoggerTest, FilterAndStringOutputs) {
  Env env;
  env.set("LOG_TIME", "0");
  std::vector<std::string> lines;
  int flushes = 0;
  // The predicate drops Debug events before the string sink formats them, and flush reaches the
  // sink's flush callback once.
  Lg::output o = Lg::filter_level([](Lvl l) { return l != Lvl::Debug; },
                                  Lg::to_str([&](const std::string& s) { lines.push_back(s); }, [&] { ++flushes; }));
  o.emit(event(Lvl::Debug, "dropped"));
  o.emit(event(Lvl::Error, "kept"));
  o.flush();
  EXPECT_EQ(lines, std::vector<std::string>{"[" + coloured("31;1", "error") + "|x.cstore] kept"});
  EXPECT_EQ(flushes, 1);
}

// A logger capturing the events it delivers.
struct Capture {
  std::vector<Ev> events;
  // The lambda captures this, so a Capture must stay where it was built; a copy's logger would
  // still fill the original's events.
  Lg::logger l = Lg::to_outputs({Lg::to_event([this](const Ev& e) { events.push_back(e); }, [] {})});
};

// The hook added in MetadataOrder stays registered for the whole process; this flag makes it
// return nothing outside that test.
bool g_hook_on = false;

TEST_F(LoggerTest, MessagesBecomeEvents) {
  Env env;
  env.set("LOG_TIME", "0");
  Capture cap;
  // Makes cap.l the logger that every source message goes through.
  Lg::setup_(cap.l);
  Lg::log_str src = Lg::mk_log_str("logger.test.events");
  src.src->set_level(Lvl::Debug);
  // "@\n" in the format becomes a newline, and a newline is appended at the end, giving "a\nb\n".
  src.info("a@\nb");
  src.debug("n=%d", 5);
  // The default source's events carry the source name "app".
  Logs::default_src().set_level(Lvl::Warning);
  Logs::warn(Logs::default_src(), "from the default source");
  src.src->set_level(Lvl::Info);
  // The source is now at Info, so this debug call adds no event and the count stays at 3.
  src.debug("not enabled");
  ASSERT_EQ(cap.events.size(), 3u);
  EXPECT_EQ(cap.events[0].msg, "a\nb\n");
  EXPECT_EQ(cap.events[0].src, "logger.test.events");
  EXPECT_EQ(cap.events[0].lvl, Lvl::Info);
  EXPECT_EQ(cap.events[0].ts, fixed_now());
  EXPECT_TRUE(cap.events[0].meta.empty());
  EXPECT_EQ(cap.events[1].msg, "n=5\n");
  EXPECT_EQ(cap.events[2].src, "app");

  // With timestamps on again, events carry pid then tid metadata. The earlier events, logged with
  // time off, had none.
  env.set("LOG_TIME", nullptr);
  src.info("timed");
  ASSERT_EQ(cap.events.size(), 4u);
  const auto& meta = cap.events[3].meta;
  ASSERT_EQ(meta.size(), 2u);
  EXPECT_EQ(meta[0].first, "pid");
  EXPECT_TRUE(Log_meta::equal(meta[0].second, Log_meta::int_(::getpid())));
  EXPECT_EQ(meta[1].first, "tid");
}

// The continuation variants log, then return what the continuation returns;
// the error-reporting functions log only the error side of a result.
TEST_F(LoggerTest, ContinuationsAndErrorReporting) {
  Env env;
  env.set("LOG_TIME", "0");
  Capture cap;
  Lg::setup_(cap.l);
  Lg::log_str src = Lg::mk_log_str("logger.test.k");
  src.src->set_level(Lvl::Debug);
  int calls = 0;
  // Each call of k returns ten times its call count (10, 20, ...), so every check proves both the
  // returned value and that k ran exactly once.
  auto k = [&calls] { return ++calls * 10; };
  EXPECT_EQ(src.kmsg(k, Lvl::Warning, "m%d", 1), 10);
  EXPECT_EQ(src.kapp(k, "a"), 20);
  EXPECT_EQ(src.kerr(k, "e"), 30);
  EXPECT_EQ(src.kwarn(k, "w"), 40);
  EXPECT_EQ(src.kinfo(k, "i"), 50);
  EXPECT_EQ(src.kdebug(k, "d"), 60);
  src.src->set_level(Lvl::Error);
  EXPECT_EQ(src.kdebug(k, "silent"), 70);  // the continuation runs even when nothing is logged
  ASSERT_EQ(cap.events.size(), 6u);
  // kapp logs at App and kmsg at the level it is given; the others use the level their name says.
  const std::pair<Lvl, const char*> want[] = {{Lvl::Warning, "m1\n"}, {Lvl::App, "a\n"},  {Lvl::Error, "e\n"},
                                              {Lvl::Warning, "w\n"},  {Lvl::Info, "i\n"}, {Lvl::Debug, "d\n"}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(cap.events[i].lvl, want[i].first) << i;
    EXPECT_EQ(cap.events[i].msg, want[i].second) << i;
  }
  cap.events.clear();

  using R = std::variant<int, std::string>;
  // pp_err prints the error side in angle brackets; use maps an error to its length, so "boom"
  // gives 4.
  auto pp_err = [](orvanekit::pp::Formatter& f, const std::string& e) { f.printf("<%s>", e); };
  auto use = [](const std::string& e) { return static_cast<int>(e.size()); };
  // The ok side is returned as is and nothing is logged.
  EXPECT_EQ(src.on_error(R{std::in_place_index<0>, 3}, pp_err, use), 3);
  EXPECT_EQ(src.on_error(R{std::in_place_index<1>, "boom"}, pp_err, use), 4);
  // on_error_msg returns the ok value, or on error logs the error string itself and returns the
  // fallback's value.
  EXPECT_EQ(src.on_error_msg(R{std::in_place_index<0>, 5}, [] { return -1; }), 5);
  EXPECT_EQ(src.on_error_msg(R{std::in_place_index<1>, "bad"}, [] { return -1; }), -1);
  // result_to_msg yields the ok value, or logs the error and yields nullopt.
  EXPECT_EQ(src.result_to_msg(R{std::in_place_index<0>, 7}), std::optional<int>(7));
  EXPECT_EQ(src.result_to_msg(R{std::in_place_index<1>, "worse"}), std::nullopt);
  // At a level the source does not let through, nothing is logged.
  EXPECT_EQ(src.on_error_msg(R{std::in_place_index<1>, "quiet"}, [] { return -2; }, Lvl::Info), -2);
  ASSERT_EQ(cap.events.size(), 3u);
  EXPECT_EQ(cap.events[0].msg, "<boom>\n");
  EXPECT_EQ(cap.events[1].msg, "bad\n");
  EXPECT_EQ(cap.events[2].msg, "worse\n");
  for (const auto& e : cap.events) EXPECT_EQ(e.lvl, Lvl::Error);
}

TEST_F(LoggerTest, MetadataOrder) {
  Env env;
  env.set("LOG_TIME", "0");
  static bool added = false;  // hooks and rich tags are process-wide and only grow
  // Static so the tag is made only once per process, matching the one-time registration below.
  static auto rich = Logs::make_tag<int>("rich", "", [](orvanekit::pp::Formatter& f, const int& n) { f.printf("%d", n); });
  if (!added) {
    added = true;
    Lg::add_capture_meta_hook([] {
      if (!g_hook_on) return std::vector<Log_meta::pair>{};
      return std::vector<Log_meta::pair>{{"h1", Log_meta::int_(1)}, {"h2", Log_meta::int_(2)}};
    });
    // Rich tags become metadata through this converter, so the value 4 is recorded as Int 40.
    Lg::add_rich_tag<int>(rich, [](const int& n) { return Log_meta::int_(n * 10); });
  }
  g_hook_on = true;
  auto plain = Logs::make_tag<std::string>("plain", "", [](orvanekit::pp::Formatter& f, const std::string& s) {
    f.printf("<%s>", s);
  });
  auto ctx = orvanekit::log::Log_ctx::create_tag<int>("ctx", [](orvanekit::pp::Formatter& f, const int& n) {
    f.printf("c%d", n);
  });
  Capture cap;
  Lg::setup_(cap.l);
  Lg::log_str src = Lg::mk_log_str("logger.test.meta");
  src.src->set_level(Lvl::Info);
  // with_tag needs a current task; outside one it throws No_current_task, as the context test
  // shows.
  orvanekit::log::Task_pool::run_in_task([&] {
    orvanekit::log::Log_ctx::with_tag(ctx, 9, [&] {
      Logs::msg_tags(*src.src, Lvl::Info, Logs::tag_set{}.add(rich, 4).add(plain, std::string("p")), "m");
    });
  });
  g_hook_on = false;
  ASSERT_EQ(cap.events.size(), 1u);
  std::vector<std::string> got;
  for (const auto& [k, v] : cap.events[0].meta) got.push_back(k + "=" + Log_meta::show(v));
  // Hook pairs come first with h2 before h1, then the context tag, then the message tags, plain
  // before rich even though rich was added first. Plain and context tags are rendered through
  // their printers into strings.
  EXPECT_EQ(got, (std::vector<std::string>{"h2=(Int 2)", "h1=(Int 1)", "ctx=(String \"c9\")",
                                           "plain=(String \"<p>\")", "rich=(Int 40)"}));
}

// Outputs are added while other threads log through the installed logger:
// every message reaches the outputs of the snapshot it read, and none is
// lost.  (Run under ThreadSanitizer by the tsan job.)
TEST_F(LoggerTest, ConcurrentOutputsAndMessages) {
  Env env;
  env.set("LOG_TIME", "0");
  // first counts deliveries to the initial output, added counts deliveries to outputs added during
  // the run.
  std::atomic<int> first{0}, added{0};
  Lg::logger l = Lg::to_outputs({Lg::to_event([&](const Ev&) { first.fetch_add(1); }, [] {})});
  Lg::setup_(l);
  Lg::log_str src = Lg::mk_log_str("logger.test.threads");
  src.src->set_level(Lvl::Info);
  std::vector<std::thread> ts;
  for (int t = 0; t < 3; ++t)
    ts.emplace_back([&] {
      for (int i = 0; i < 200; ++i) src.info("m%d", i);
    });
  ts.emplace_back([&] {
    // Adds outputs while the three threads are emitting through the same logger.
    for (int i = 0; i < 20; ++i) Lg::add_output(l, Lg::to_event([&](const Ev&) { added.fetch_add(1); }, [] {}));
  });
  for (auto& t : ts) t.join();
  // 3 threads × 200 messages, all delivered to the initial output.
  EXPECT_EQ(first.load(), 600);
  // Counts during the race depend on timing, so only a message logged after all joins is checked:
  // it must reach all 20 added outputs.
  added.store(0);
  src.info("last");
  EXPECT_EQ(added.load(), 20);
  Lg::shutdown(l);
}

TEST_F(LoggerTest, DeliveryFailuresAreReported) {
  Env env;
  env.set("LOG_TIME", "0");
  std::vector<std::string> got;
  auto l = Lg::to_outputs({Lg::to_event([&](const Ev&) { got.push_back("first"); }, [] {})});
  // The second output throws; the observer below throws too.
  Lg::add_output(l, Lg::to_event([](const Ev&) { throw std::runtime_error("broken"); }, [] {}));
  orvanekit::Observer::subscribe_(Lg::events(l), [](const Ev&) { throw std::logic_error("sub"); });
  testing::internal::CaptureStderr();
  // Both failures are caught and written to stderr instead of propagating, and the first output
  // still receives the event.
  Lg::emit_ev(l, event(Lvl::Info, "x"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got, std::vector<std::string>{"first"});
  EXPECT_NE(err.find("logger observer failed with "), std::string::npos) << err;
  EXPECT_NE(err.find("logger output failed with Failure(\"broken\")"), std::string::npos) << err;
}

TEST_F(LoggerTest, InactiveOrEmptyLoggersFormatNothing) {
  int formatted = 0;
  // Counts how often the %t printer runs, which shows whether the message was formatted at all.
  auto counting = [&](orvanekit::pp::Formatter& f) {
    ++formatted;
    f.string("x");
  };
  Lg::log_str src = Lg::mk_log_str("logger.test.quiet");
  src.src->set_level(Lvl::Debug);

  // With the null logger installed, the message is never formatted.
  Lg::setup_(Lg::null());
  src.info("%t", counting);
  EXPECT_EQ(formatted, 0);

  Capture cap;
  std::vector<Ev> seen;
  // Observers of a logger's events see each event it delivers.
  orvanekit::Observer::subscribe_(Lg::events(cap.l), [&](const Ev& e) { seen.push_back(e); });
  Lg::setup_(cap.l);
  src.info("%t", counting);
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(seen.size(), 1u);
  // with_no_logger suspends logging only for the callback; the next call logs again.
  Lg::with_no_logger([&] { src.info("%t", counting); });
  EXPECT_EQ(formatted, 1);
  src.info("%t", counting);
  EXPECT_EQ(formatted, 2);
  // After shutdown the logger formats nothing and its observers see nothing more, so seen stays at
  // 2.
  Lg::shutdown(cap.l);
  src.info("%t", counting);
  EXPECT_EQ(formatted, 2);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LoggerTest, TraceMessagesWhenACollectorListens) {
  // Records each trace message as the level's number, its text and any string data.
  struct Rec final : Trace::Collector {
    std::vector<std::string> msgs;
    Trace::explicit_span enter_manual_span(std::optional<Trace::explicit_span>, bool, Trace::level, const char*,
                                           const char*, int, const Trace::data&, std::string_view) override {
      return {1};
    }
    void exit_manual_span(Trace::explicit_span) override {}
    void add_data_to_manual_span(Trace::explicit_span, const Trace::data&) override {}
    void message(Trace::level l, std::string_view text, const std::function<Trace::data()>& d) override {
      std::string s = std::to_string(static_cast<int>(l)) + " " + std::string(text);
      for (const auto& [k, v] : d()) s += " " + k + "=" + (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?");
      msgs.push_back(s);
    }
    void extension(const Trace::extension_event&) override {}
  } rec;
  Env env;
  env.set("LOG_TIME", "0");
  Capture cap;
  Lg::setup_(cap.l);
  Lg::log_str src = Lg::mk_log_str("logger.test.trace");
  src.src->set_level(Lvl::Debug);
  Trace::setup_collector(&rec);
  // The collector receives the text without the colour markup, with the source and level as data.
  src.info("@{<red>hot@}");
  Trace::set_current_level(Trace::level::Info);
  // The collector's level is now Info, and debug maps to Debug3, so no trace message is sent; the
  // logger still gets its event, giving 2 in all.
  src.debug("too verbose for the collector");
  // Restores the Trace level for later tests.
  Trace::set_current_level(Trace::level::Trace);
  Trace::setup_collector(nullptr);
  EXPECT_EQ(rec.msgs, std::vector<std::string>{"2 hot\n src=logger.test.trace lvl=Info"});
  EXPECT_EQ(cap.events.size(), 2u);
  EXPECT_EQ(Lg::trace_level_of_level(Lvl::Debug), Trace::level::Debug3);
  EXPECT_EQ(Lg::trace_level_of_level(Lvl::App), Trace::level::Info);
}

TEST_F(LoggerTest, LevelsOfAllSources) {
  Env env;
  auto saved_default = Logs::get_default_level();
  auto saved_app = Logs::default_src().get_level();
  Lg::log_str before = Lg::mk_log_str("logger.test.before");
  // A source made without a level has none, so it lets nothing through.
  EXPECT_EQ(before.src->get_level(), std::nullopt);
  // DEBUG set, even to an empty string, makes setup_level choose Debug and apply it to sources
  // that already exist.
  env.set("DEBUG", "");
  EXPECT_EQ(Lg::setup_level(), Lvl::Debug);
  EXPECT_EQ(before.src->get_level(), Lvl::Debug);
  // The arguments are the default level, a debug flag and an explicit level. An explicit false
  // beats the DEBUG variable, the explicit level beats the default, and a true debug flag beats
  // both.
  EXPECT_EQ(Lg::setup_level({Lvl::Info, false, std::nullopt}), Lvl::Info);
  EXPECT_EQ(Lg::setup_level({Lvl::Info, false, Lvl::Error}), Lvl::Error);
  EXPECT_EQ(Lg::setup_level({Lvl::Info, true, Lvl::Error}), Lvl::Debug);
  env.set("DEBUG", nullptr);
  EXPECT_EQ(Lg::setup_level(), Lvl::Info);
  EXPECT_EQ(Lg::setup_level({Lvl::Warning, std::nullopt, std::nullopt}), Lvl::Warning);
  // setup_level also moves the default source to the chosen level.
  EXPECT_EQ(Logs::default_src().get_level(), Lvl::Warning);
  Lg::log_str after = Lg::mk_log_str("logger.test.after");
  EXPECT_EQ(after.src->get_level(), std::nullopt);  // made after: still silent
  // Levels are process-wide, so the saved default and app levels are put back.
  Logs::set_level_all(saved_default);
  Logs::default_src().set_level(saved_app);
}

TEST_F(LoggerTest, LevelsPerSource) {
  Lg::log_str store = Lg::mk_log_str("x.cstore");
  Lg::log_str app = Lg::mk_log_str("app");
  auto ok = Lg::parse_level_per_source("x.cstore:debug,app:none");
  ASSERT_EQ(ok.index(), 0u);
  // "none" maps to no level, like "off".
  EXPECT_EQ(std::get<0>(ok), (Lg::level_per_source{{"x.cstore", Lvl::Debug}, {"app", std::nullopt}}));
  // An entry without a colon, including the empty entry after a trailing comma, is rejected with
  // the entry quoted.
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("x.cstore")), "Expected \"src:level\", got \"x.cstore\".");
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("x.cstore:debug,")), "Expected \"src:level\", got \"\".");
  // An unknown name gets close registered names suggested; once "x.cstorf" exists both are
  // offered.
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("x.cstor:debug")),
            "Unknown logging source \"x.cstor\". Did you mean \"x.cstore\"?");
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("zzzzzzzzzz:debug")), "Unknown logging source \"zzzzzzzzzz\".");
  Lg::log_str other = Lg::mk_log_str("x.cstorf");
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("x.cstor:debug")),
            "Unknown logging source \"x.cstor\". Did you mean one of \"x.cstorf\", \"x.cstore\"?");
  // Level names are case-sensitive, and the error lists the accepted spellings.
  EXPECT_EQ(std::get<1>(Lg::parse_level_per_source("x.cstore:Debug")),
            "Invalid log level \"Debug\" (valid: app|debug|info|warn|error|none|off).");

  // Entries are applied in order, so the last one for a source wins: x.cstore ends at error and
  // app off.
  EXPECT_EQ(Lg::setup_level_per_source_str("x.cstore:warn,app:info,x.cstore:error,app:off"), std::nullopt);
  EXPECT_EQ(store.src->get_level(), Lvl::Error);
  EXPECT_EQ(app.src->get_level(), std::nullopt);
  // One bad entry rejects the whole string and nothing is applied.
  EXPECT_NE(Lg::setup_level_per_source_str("x.cstore:info,bad"), std::nullopt);
  EXPECT_EQ(store.src->get_level(), Lvl::Error);  // nothing changed
  auto names = Lg::all_source_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "application"), names.end());
}

TEST_F(LoggerTest, LogFile) {
  Env env;
  env.set("LOG_FILE", nullptr);
  env.set("LOG_TIME", "0");
  auto before = Logs::rich_reporter();
  // With LOG_FILE unset and no path given, the continuation just runs, its value is returned, and
  // the reporter is left alone.
  EXPECT_EQ(Lg::setup_logger_to_LOG_FILE(std::nullopt, [] { return 3; }), 3);
  EXPECT_EQ(Logs::rich_reporter(), before);

  std::string path = ::testing::TempDir() + "kitlog_log_file_test.log";
  {
    // Pre-existing content, which opening the log file must truncate.
    std::ofstream old(path);
    old << "old contents that get truncated\n";
  }
  env.set("LOG_FILE", path.c_str());
  Lg::log_str src = Lg::mk_log_str("logger.test.file");
  src.src->set_level(Lvl::Info);
  Lg::setup_logger_to_LOG_FILE(std::nullopt, [&] {
    src.info("into the file");
    // Fences inside the continuation so the line is in the file before it is closed.
    Lg::fence();
  });
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  // Colour codes are written to the file as well.
  EXPECT_EQ(ss.str(), "[" + coloured("36", "info") + "|logger.test.file] into the file\n");
  // The logger stays installed; its file is closed, so a line is reported lost.
  testing::internal::CaptureStderr();
  src.info("after");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "logger: failed to log to chan\n");
  std::remove(path.c_str());

  // A path that cannot be opened raises Sys_error.
  EXPECT_THROW(Lg::setup_logger_to_LOG_FILE(std::string("/nonexistent-dir/x/y.log"), [] {}),
               orvanekit::common::Sys_error);
}

TEST_F(LoggerTest, FenceFlushesTheInstalledLogger) {
  int flushed = 0;
  auto l = Lg::to_outputs({Lg::to_event([](const Ev&) {}, [&] { ++flushed; })});
  Lg::add_output(l, Lg::to_event([](const Ev&) {}, [&] { flushed += 10; }));
  Lg::setup_(l);
  Lg::fence();
  // Fence flushes every output of the installed logger: 1 + 10 = 11.
  EXPECT_EQ(flushed, 11);
  Lg::setup_(Lg::null());
  // With the null logger installed, fence reaches neither output.
  Lg::fence();
  EXPECT_EQ(flushed, 11);
}

}  // namespace
