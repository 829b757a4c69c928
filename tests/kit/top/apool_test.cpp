/*
 * Tests a bounded object pool. acquire hands out a stored item or makes a new one. release runs
 * the clear callback and keeps the item only while the pool is below max_size. with_resource wraps
 * a function between acquire and release, even when it throws. Counting builds pools whose maker
 * and clear callback count their calls, so each test can tell reuse from creation; Span_names
 * records the trace spans the pool opens.
 */
#include "kit/top/apool.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/logs/trace.hpp"

namespace {

namespace Apool = orvanekit::Apool;
using Item = std::shared_ptr<std::string>;

// The pool's lambdas capture this, so a Counting must outlive every pool it makes.
struct Counting {
  int made = 0, cleared = 0;
  Apool::pool<Item> make(std::int64_t init_size = 0, std::int64_t max_size = 512) {
    // Each new item's text is "item" plus the count before the call, so items are numbered from
    // item0 in creation order.
    return Apool::create<Item>([this] { return std::make_shared<std::string>("item" + std::to_string(made++)); },
                               {[this](Item& i) {
                                  ++cleared;
                                  i->clear();
                                },
                                init_size, max_size});
  }
};

TEST(Apool, ReusesReleasedItems) {
  Counting c;
  auto p = c.make();
  EXPECT_EQ(p->size(), 0);
  Item a = Apool::Raw::acquire(p);
  EXPECT_EQ(c.made, 1);
  Apool::Raw::release(p, a);
  EXPECT_EQ(c.cleared, 1);
  EXPECT_EQ(p->size(), 1);
  Item b = Apool::Raw::acquire(p);
  EXPECT_EQ(b.get(), a.get());
  EXPECT_EQ(*b, "");  // cleared on release
  EXPECT_EQ(c.made, 1);
}

TEST(Apool, FullPoolDropsButStillClears) {
  Counting c;
  auto p = c.make(0, 1);
  Item a = Apool::Raw::acquire(p), b = Apool::Raw::acquire(p);
  Apool::Raw::release(p, a);
  // With max_size 1 both releases clear their item, but only a, released first, is kept; b is
  // dropped.
  Apool::Raw::release(p, b);
  EXPECT_EQ(c.cleared, 2);
  EXPECT_EQ(p->size(), 1);
  EXPECT_EQ(Apool::Raw::acquire(p).get(), a.get());
}

TEST(Apool, InitialItemsAndSizeCheck) {
  Counting c;
  auto p = c.make(3, 3);
  EXPECT_EQ(c.made, 3);
  EXPECT_EQ(p->size(), 3);
  EXPECT_EQ(*Apool::Raw::acquire(p), "item2");  // the last made is on top
  EXPECT_EQ(c.cleared, 0);

  Counting d;
  try {
    // init_size 2 above max_size 1 is refused before the maker runs, which the zero made count
    // below confirms.
    d.make(2, 1);
    FAIL() << "expected a failure";
  } catch (const orvanekit::common::Invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"apool: max_size < init_size\")");
  }
  EXPECT_EQ(d.made, 0);
}

TEST(Apool, WithResourceReleasesOnError) {
  Counting c;
  auto p = c.make();
  Item seen;
  EXPECT_THROW(Apool::with_resource(p,
                                    [&](Item& i) -> int {
                                      seen = i;
                                      throw std::runtime_error("boom");
                                    }),
               std::runtime_error);
  // The callback threw, yet its item is back in the pool, and the next with_resource receives that
  // same item.
  EXPECT_EQ(p->size(), 1);
  EXPECT_EQ(Apool::with_resource(p, [&](Item& i) { return i.get() == seen.get(); }), true);
}

TEST(Apool, ClearFailureKeepsItemOut) {
  auto p = Apool::create<int>([] { return 1; }, {[](int&) { throw std::runtime_error("clear"); }, 0, 4});
  // A release whose clear callback throws passes the exception on and does not store the item.
  EXPECT_THROW(Apool::Raw::release(p, 5), std::runtime_error);
  EXPECT_EQ(p->size(), 0);
}

TEST(Apool, ConcurrentUseNeverExceedsTheBound) {
  // A null clear callback is accepted. Each thread holds at most two items at once, so after all
  // threads join the pool holds between one and four.
  auto p = Apool::create<int>([] { return 0; }, {nullptr, 0, 4});
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        int a = Apool::Raw::acquire(p), b = Apool::Raw::acquire(p);
        Apool::Raw::release(p, a);
        Apool::Raw::release(p, b);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_LE(p->size(), 4);
  EXPECT_GE(p->size(), 1);
}

}  // namespace

namespace {

// The names of the pool's spans, and that they nest as the work does.
class Span_names final : public orvanekit::log::Trace::Collector {
 public:
  std::vector<std::string> log;
  std::uint64_t next = 1;
  // Installing the collector here and removing it in the destructor limits span capture to this
  // object's lifetime.
  Span_names() { orvanekit::log::Trace::setup_collector(this); }
  ~Span_names() override { orvanekit::log::Trace::setup_collector(nullptr); }
  orvanekit::log::Trace::explicit_span enter_manual_span(std::optional<orvanekit::log::Trace::explicit_span>, bool,
                                                         orvanekit::log::Trace::level, const char*, const char*, int,
                                                         const orvanekit::log::Trace::data&,
                                                         std::string_view name) override {
    log.push_back("enter " + std::string(name));
    return {next++};
  }
  void exit_manual_span(orvanekit::log::Trace::explicit_span s) override { log.push_back("exit #" + std::to_string(s.id)); }
  void add_data_to_manual_span(orvanekit::log::Trace::explicit_span, const orvanekit::log::Trace::data&) override {}
  void message(orvanekit::log::Trace::level, std::string_view, const std::function<orvanekit::log::Trace::data()>&) override {}
  void extension(const orvanekit::log::Trace::extension_event&) override {}
};

TEST(Apool, SpanNames) {
  Span_names rec;
  Counting c;
  auto p = c.make(1);
  Item a = Apool::Raw::acquire(p);  // the item made at creation: no span
  Item b = Apool::Raw::acquire(p);  // a new one
  // The item made during create runs in a nested mk-item span (ids 1 and 2). Taking it from the
  // non-empty pool opens no span; only the second acquire, on the emptied pool, opens span 3.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"enter apool.create", "enter apool.create.mk-item", "exit #2", "exit #1",
                                                "enter apool.acquire.mk-item", "exit #3"}));
}

}  // namespace
