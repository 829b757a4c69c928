/*
 * Tests the tracing helpers against recording collectors. Recorder turns each collector call into
 * one text line, and Installed sets it as the collector for a scope. Together they check the order
 * of enter, push, hooks, kind, exception, pop and exit around with_span, what happens at disabled
 * levels or without a collector, span attributes and span-kind coding, task-local context tags,
 * and a lock that is released when its callback throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/log/lock_.hpp"
#include "kit/log/log_ctx.hpp"
#include "kit/log/startup.hpp"
#include "kit/log/task_pool.hpp"
#include "kit/logs/trace.hpp"
#include "kit/log/trace_async.hpp"

namespace {

namespace Trace = orvanekit::log::Trace;
namespace TA = orvanekit::log::Trace_async;
namespace Ctx = orvanekit::log::Log_ctx;
namespace Tasks = orvanekit::log::Task_pool;
namespace Logs = orvanekit::log::Logs;
using Trace::explicit_span;

// Records what reaches it, one line per call.
class Recorder final : public Trace::Collector {
 public:
  std::vector<std::string> log;
  // Span ids start at 1 for each Recorder, so the first span opened under a fresh Installed is #1.
  std::uint64_t next = 1;

  explicit_span enter_manual_span(std::optional<explicit_span> parent, bool async, Trace::level, const char*,
                                  const char* file, int line, const Trace::data& d, std::string_view name) override {
    explicit_span s{next++};
    log.push_back("enter " + std::string(name) + " #" + std::to_string(s.id) + (async ? " async" : "") +
                  (parent ? " parent #" + std::to_string(parent->id) : "") + " " + file + ":" +
                  std::to_string(line) + data_text(d));
    return s;
  }
  void exit_manual_span(explicit_span s) override { log.push_back("exit #" + std::to_string(s.id)); }
  void add_data_to_manual_span(explicit_span s, const Trace::data& d) override {
    log.push_back("data #" + std::to_string(s.id) + data_text(d));
  }
  void message(Trace::level, std::string_view text, const std::function<Trace::data()>& d) override {
    log.push_back("message " + std::string(text) + data_text(d()));
  }
  // Extension events are told apart by dynamic type; any other kind is ignored.
  void extension(const Trace::extension_event& ev) override {
    if (auto* e = dynamic_cast<const TA::Ev_push_async_parent*>(&ev)) log.push_back("push #" + id(e->span));
    else if (auto* p = dynamic_cast<const TA::Ev_pop_async_parent*>(&ev)) log.push_back("pop #" + id(p->span));
    else if (auto* x = dynamic_cast<const TA::Ev_record_exn*>(&ev))
      log.push_back("exn #" + id(x->span) + (x->error ? " error" : ""));
    else if (auto* l = dynamic_cast<const TA::Ev_link_span*>(&ev)) log.push_back("link #" + id(l->a) + " #" + id(l->b));
    else if (auto* k = dynamic_cast<const TA::Ev_set_span_kind*>(&ev))
      log.push_back("kind #" + id(k->span) + " " + TA::show_span_kind(k->kind));
  }

  static std::string id(explicit_span s) { return std::to_string(s.id); }
  // Shows string and int64 values; any other kind of value appears as "?".
  static std::string data_text(const Trace::data& d) {
    std::string out;
    for (const auto& [k, v] : d) {
      out += " " + k + "=";
      if (auto* s = std::get_if<std::string>(&v)) out += *s;
      else if (auto* i = std::get_if<std::int64_t>(&v)) out += std::to_string(*i);
      else out += "?";
    }
    return out;
  }
};

// The hooks are registered once per process and cannot capture a Recorder, so they write through
// this pointer; null means no Installed is alive.
Recorder* g_current = nullptr;  // what the auto-enrich hooks write to

struct Installed {
  Recorder rec;
  Installed() {
    Trace::setup_collector(&rec);
    g_current = &rec;
  }
  // Also resets the current level to Trace, because several tests lower it.
  ~Installed() {
    g_current = nullptr;
    Trace::setup_collector(nullptr);
    Trace::set_current_level(Trace::level::Trace);
  }
};

class TraceCtx : public ::testing::Test {
 protected:
  void SetUp() override { orvanekit::log::init(); }
};

TEST_F(TraceCtx, WithSpanWithoutCollectorIsInert) {
  int calls = 0;
  // Without a collector the body still runs exactly once, with dummy handles, and its exceptions
  // propagate.
  int r = TA::with_span({}, "f.ml", 1, "s", [&](const TA::span_handle& h) {
    ++calls;
    EXPECT_TRUE(Trace::is_dummy(h.span));
    EXPECT_TRUE(Trace::is_dummy(h.async_parent));
    return 7;
  });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(TA::with_span({}, "f.ml", 1, "s", [](const TA::span_handle&) -> int { throw std::logic_error("x"); }),
               std::logic_error);
  TA::link_spans(explicit_span{1}, explicit_span{2});  // nothing to send to
  TA::enrich_span_service("1.0", explicit_span{3});
}

TEST_F(TraceCtx, WithSpanOpensHooksAndCloses) {
  Installed inst;
  static bool added = false;  // hooks are process-wide and only grow
  if (!added) {
    added = true;
    TA::add_auto_enrich_span([](explicit_span s) {
      if (g_current) g_current->log.push_back("hook1 #" + std::to_string(s.id));
    });
    TA::add_auto_enrich_span([](explicit_span s) {
      if (g_current) g_current->log.push_back("hook2 #" + std::to_string(s.id));
    });
  }
  TA::span_opts o;
  o.data = [] { return Trace::data{{"n", std::int64_t{3}}}; };
  // Expected order: enter, push as async parent, hooks with the later-added one first, the body's
  // kind, then pop and exit.
  int r = TA::with_span(o, "src/x", 12, "work", [&](const TA::span_handle& h) {
    EXPECT_EQ(h.span, h.async_parent);
    EXPECT_FALSE(Trace::is_dummy(h.span));
    TA::set_span_kind(h.span, TA::span_kind::SK_server);
    return 1;
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(inst.rec.log, (std::vector<std::string>{"enter work #1 async src/x:12 n=3", "push #1", "hook2 #1",
                                                     "hook1 #1", "kind #1 SK_server", "pop #1", "exit #1"}));
  inst.rec.log.clear();
  // A throwing body is recorded as an error on its span, pop and exit still follow, and the
  // exception propagates.
  EXPECT_THROW(TA::with_span({}, "src/x", 13, "bad", [](const TA::span_handle&) { throw std::runtime_error("boom"); }),
               std::runtime_error);
  EXPECT_EQ(inst.rec.log, (std::vector<std::string>{"enter bad #2 async src/x:13", "push #2", "hook2 #2", "hook1 #2",
                                                     "exn #2 error", "pop #2", "exit #2"}));
}

TEST_F(TraceCtx, DisabledLevelWithParent) {
  Installed inst;
  Trace::set_current_level(Trace::level::Info);
  TA::span_opts o;
  o.level = Trace::level::Debug1;
  o.parent = explicit_span{40};
  // Below the current level no span is opened, but the given parent is still pushed and popped
  // around the body and passed as async_parent.
  TA::with_span(o, "f", 1, "quiet", [&](const TA::span_handle& h) {
    EXPECT_TRUE(Trace::is_dummy(h.span));
    EXPECT_EQ(h.async_parent.id, 40u);
    inst.rec.log.push_back("body");
  });
  EXPECT_EQ(inst.rec.log, (std::vector<std::string>{"push #40", "body", "pop #40"}));
  inst.rec.log.clear();
  o.parent.reset();
  // With neither an enabled level nor a parent, nothing reaches the collector.
  TA::with_span(o, "f", 1, "quiet", [](const TA::span_handle&) {});
  EXPECT_TRUE(inst.rec.log.empty());
}

// Options made with a level alone: no parent to push, the dummy handle.  (A
// sanitizer build once refused to compile this use with a false warning.)
TEST_F(TraceCtx, DisabledLevelWithoutParent) {
  Installed inst;
  Trace::set_current_level(Trace::level::Info);
  TA::span_opts o;
  o.level = Trace::level::Debug3;
  int r = TA::with_span(o, "f", 2, "quiet", [](const TA::span_handle& h) {
    EXPECT_TRUE(Trace::is_dummy(h.span));
    EXPECT_TRUE(Trace::is_dummy(h.async_parent));
    return 5;
  });
  EXPECT_EQ(r, 5);
  // Non-trivial return values pass through unchanged.
  std::vector<int> v = TA::with_span(o, "f", 3, "quiet", [](const TA::span_handle&) { return std::vector<int>{1, 2}; });
  EXPECT_EQ(v.size(), 2u);
  EXPECT_TRUE(inst.rec.log.empty());
}

// The plain spans of the tracing facility carry the data their caller gives,
// computed only when the span is opened.
TEST_F(TraceCtx, PlainSpansCarryTheirData) {
  int asked = 0;
  auto d = [&asked] {
    ++asked;
    return Trace::data{{"strlen", std::int64_t{12}}, {"k", std::string("v")}};
  };
  EXPECT_EQ(Trace::with_span("src/a", 4, "plain", d, [] { return 3; }), 3);
  EXPECT_EQ(asked, 0);  // no collector: not even asked
  {
    Installed inst;
    EXPECT_EQ(Trace::with_span("src/a", 4, "plain", d, [] { return 3; }), 3);
    Trace::with_span("src/a", 5, "bare", [] {});
    EXPECT_EQ(inst.rec.log, (std::vector<std::string>{"enter plain #1 src/a:4 strlen=12 k=v", "exit #1",
                                                       "enter bare #2 src/a:5", "exit #2"}));
    Trace::set_current_level(Trace::level::Debug3);  // the default level of plain spans is below it
    Trace::with_span("src/a", 6, "skipped", d, [] {});
    EXPECT_EQ(inst.rec.log.size(), 4u);
  }
  // Only the "plain" span under the collector asked for data; the skipped span did not.
  EXPECT_EQ(asked, 1);
}

// Hooks are added while other threads open spans.  (Run under ThreadSanitizer
// by the tsan job.)
class Counting_collector final : public Trace::Collector {
 public:
  // Atomic because spans are opened from two threads at once.
  std::atomic<std::uint64_t> spans{0}, exits{0};
  explicit_span enter_manual_span(std::optional<explicit_span>, bool, Trace::level, const char*, const char*, int,
                                  const Trace::data&, std::string_view) override {
    return explicit_span{spans.fetch_add(1) + 1};
  }
  void exit_manual_span(explicit_span) override { exits.fetch_add(1); }
  void add_data_to_manual_span(explicit_span, const Trace::data&) override {}
  void message(Trace::level, std::string_view, const std::function<Trace::data()>&) override {}
  void extension(const Trace::extension_event&) override {}
};

TEST_F(TraceCtx, ConcurrentHooksAndSpans) {
  Trace::set_current_level(Trace::level::Trace);
  Counting_collector col;
  Trace::setup_collector(&col);
  // Hooks from earlier tests stay registered, so growth is measured from this count.
  const std::size_t before = TA::auto_enrich_hooks()->size();
  std::vector<std::thread> ts;
  for (int t = 0; t < 2; ++t)
    ts.emplace_back([] {
      for (int i = 0; i < 200; ++i) TA::with_span({}, "f", 1, "s", [](const TA::span_handle&) {});
    });
  ts.emplace_back([] {
    for (int i = 0; i < 10; ++i) TA::add_auto_enrich_span([](explicit_span) {});
  });
  for (auto& t : ts) t.join();
  Trace::setup_collector(nullptr);
  EXPECT_EQ(TA::auto_enrich_hooks()->size(), before + 10);
  // 2 threads × 200 spans, each entered and exited once.
  EXPECT_EQ(col.spans.load(), 400u);
  EXPECT_EQ(col.exits.load(), 400u);
}

TEST_F(TraceCtx, SpanAttributes) {
  Installed inst;
  // Absent fields are skipped; present ones come in the order name, id, environment.
  TA::enrich_span_deployment(std::nullopt, std::nullopt, "prod", explicit_span{5});
  TA::enrich_span_deployment("id1", "name1", "dev", explicit_span{5});
  TA::enrich_span_service(std::nullopt, explicit_span{5});  // empty list: nothing
  TA::enrich_span_service("2.1", explicit_span{5});
  TA::enrich_span_service("2.1", Trace::dummy_explicit_span);  // dummy span: nothing
  TA::link_spans(explicit_span{1}, explicit_span{2});
  // With the error flag false, the exception event is recorded without " error".
  TA::add_exn_to_span(false, explicit_span{3}, nullptr, "");
  EXPECT_EQ(inst.rec.log,
            (std::vector<std::string>{"data #5 deployment.environment.name=prod",
                                      "data #5 deployment.name=name1 deployment.id=id1 deployment.environment.name=dev",
                                      "data #5 service.version=2.1", "link #1 #2", "exn #3"}));
}

TEST_F(TraceCtx, SpanKindTextsAndBraxel) {
  EXPECT_EQ(TA::show_span_kind(TA::span_kind::SK_consumer), "SK_consumer");
  namespace E = orvanekit::braxel::Encode;
  namespace D = orvanekit::braxel::Decode;
  // Kinds 0 to 4 each survive a round trip through the codec.
  for (int i = 0; i <= 4; ++i) {
    auto k = static_cast<TA::span_kind>(i);
    std::string b = E::encode_to_string([](E::t& e, const TA::span_kind& v) { return TA::span_kind_to_braxel(e, v); }, k);
    EXPECT_TRUE(TA::equal_span_kind(D::decode_string(TA::span_kind_of_braxel, b), k));
  }
  // Constructor 5 lies outside the kinds checked above, so decoding it raises Braxel_error.
  std::string five = E::encode_to_string([](E::t& e, const int&) { return E::cstor(e, 5, {}); }, 0);
  try {
    D::decode_string(TA::span_kind_of_braxel, five);
    FAIL();
  } catch (const orvanekit::common::Braxel_error& e) {
    EXPECT_EQ(e.message(),
              "expected value of type span_kind (defined in at File \"src/log/trace_async\", line 4, characters "
              "0-143), got (Cstor0 5)");
  }
}

TEST_F(TraceCtx, ContextTagsLiveInTasks) {
  auto user = Ctx::create_tag<std::string>("user", [](orvanekit::pp::Formatter& f, const std::string& s) { f.string(s); });
  // Same name as user but a different value type; setting it replaces the user tag.
  auto user2 = Ctx::create_tag<int>("user", [](orvanekit::pp::Formatter& f, const int& n) { f.printf("#%d", n); });
  auto req = Ctx::create_tag<int>("req", [](orvanekit::pp::Formatter& f, const int& n) { f.printf("%d", n); });
  auto texts = [] {
    std::vector<std::string> out;
    Ctx::get_tags_from_ctx().iter([&](const Logs::tag_value& tv) { out.push_back(tv.def->name() + "=" + tv.text()); });
    return out;
  };

  // Outside a task: nothing, and scoped setting fails without calling f.
  EXPECT_TRUE(Ctx::get_tags_from_ctx().is_empty());
  Ctx::set_tag(user, std::string("ann"));
  EXPECT_TRUE(Ctx::get_tags_from_ctx().is_empty());
  bool called = false;
  // with_tag fails before calling its function, while set_tag outside a task silently does
  // nothing.
  EXPECT_THROW(Ctx::with_tag(req, 1, [&] { called = true; }), Tasks::No_current_task);
  EXPECT_FALSE(called);

  Tasks::run_in_task([&] {
    Ctx::set_tag(user, std::string("ann"));
    EXPECT_EQ(texts(), std::vector<std::string>{"user=ann"});
    Ctx::with_tag(req, 7, [&] {
      EXPECT_EQ(texts(), (std::vector<std::string>{"user=ann", "req=7"}));
      // Another thread sees none of them.
      std::thread([] { EXPECT_TRUE(Ctx::get_tags_from_ctx().is_empty()); }).join();
    });
    EXPECT_EQ(texts(), std::vector<std::string>{"user=ann"});
    // A throwing body still drops its scoped tag.
    EXPECT_THROW(Ctx::with_tag(req, 8, [] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(texts(), std::vector<std::string>{"user=ann"});
    Ctx::set_tag(user2, 3);  // same name: replaces
    EXPECT_EQ(texts(), std::vector<std::string>{"user=#3"});
    // A nested task starts with no tags of its own.
    Tasks::run_in_task([&] { EXPECT_TRUE(Ctx::get_tags_from_ctx().is_empty()); });
  });
}

TEST_F(TraceCtx, LockUnlocksOnError) {
  auto l = orvanekit::log::Lock_::create(std::vector<int>{});
  orvanekit::log::Lock_::with_(l, [](std::vector<int>& v) { v.push_back(1); });
  // The lock must be released on the throw, or the threads below could never take it.
  EXPECT_THROW(orvanekit::log::Lock_::with_(l, [](std::vector<int>&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) orvanekit::log::Lock_::with_(l, [](std::vector<int>& v) { v.push_back(2); });
    });
  for (auto& t : ts) t.join();
  // 1 from the first call plus 4 threads × 1000 pushes.
  EXPECT_EQ(orvanekit::log::Lock_::with_(l, [](std::vector<int>& v) { return v.size(); }), 4001u);
}

}  // namespace
