/*
 * Tests an observer that calls its subscribers in subscription order on each emit. A subscriber
 * leaves by throwing Unsubscribe; any other exception ends that emit and reaches the caller. emit
 * works on a snapshot, so subscriptions changed during an emit take effect on the next one.
 * with_subscribe limits a subscription to one body, and forward re-emits every value on a second
 * observer.
 */
#include "kit/top/observer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace Obs = orvanekit::Observer;

TEST(Observer, EmptyObserver) {
  auto o = Obs::create<int>();
  bool made = false;
  Obs::emit(o, 1);
  // With no subscribers the lazy value is never built.
  Obs::emit_lazy(o, [&] {
    made = true;
    return 2;
  });
  EXPECT_FALSE(made);
  EXPECT_EQ(Obs::n_subscribers(o), 0);
  EXPECT_FALSE(Obs::has_subscribers(o));
  Obs::unsubscribe(o, 42);  // unknown id: nothing changes
  EXPECT_EQ(Obs::n_subscribers(o), 0);
}

TEST(Observer, OrderIdsAndLazyEmit) {
  auto o = Obs::create<int>();
  std::vector<std::string> log;
  // Subscription ids count from 0 in subscription order.
  EXPECT_EQ(Obs::subscribe(o, [&](const int& x) { log.push_back("a" + std::to_string(x)); }), 0);
  EXPECT_EQ(Obs::subscribe(o, [&](const int& x) { log.push_back("b" + std::to_string(x)); }), 1);
  int calls = 0;
  Obs::emit(o, 1);
  Obs::emit_lazy(o, [&] {
    ++calls;
    return 2;
  });
  // The lazy value is built once and shared by both subscribers.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
  EXPECT_TRUE(Obs::has_subscribers(o));
}

TEST(Observer, UnsubscribeFromCallbackAndErrors) {
  auto o = Obs::create<int>();
  std::vector<std::string> log;
  Obs::subscribe_(o, [&](const int& x) {
    log.push_back("once" + std::to_string(x));
    throw Obs::Unsubscribe();
  });
  Obs::subscribe_(o, [&](const int& x) {
    log.push_back("fail" + std::to_string(x));
    if (x == 2) throw std::runtime_error("stop");
  });
  Obs::subscribe_(o, [&](const int& x) { log.push_back("last" + std::to_string(x)); });
  Obs::emit(o, 1);
  EXPECT_EQ(Obs::n_subscribers(o), 2);
  // fail throws on 2, so last never sees 2, yet fail stays subscribed and sees 3.
  EXPECT_THROW(Obs::emit(o, 2), std::runtime_error);
  Obs::emit(o, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"once1", "fail1", "last1", "fail2", "fail3", "last3"}));
}

TEST(Observer, SnapshotDuringEmit) {
  auto o = Obs::create<int>();
  std::vector<std::string> log;
  Obs::sub_id second = 0;
  Obs::subscribe_(o, [&](const int& x) {
    log.push_back("first" + std::to_string(x));
    if (x == 1) {
      Obs::subscribe_(o, [&](const int& y) { log.push_back("added" + std::to_string(y)); });
      Obs::unsubscribe(o, second);
    }
  });
  second = Obs::subscribe(o, [&](const int& x) { log.push_back("second" + std::to_string(x)); });
  Obs::emit(o, 1);
  Obs::emit(o, 2);
  // During emit 1 the snapshot still holds second, so it runs although it was just removed; the
  // added subscriber first runs on emit 2.
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1", "first2", "added2"}));
}

TEST(Observer, WithSubscribeAndForward) {
  auto a = Obs::create<int>();
  auto b = Obs::create<int>();
  std::vector<int> got;
  EXPECT_THROW(Obs::with_subscribe(
                   a, [&](const int& x) { got.push_back(x); }, [&]() -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
  // The subscription is removed even though the body threw.
  EXPECT_EQ(Obs::n_subscribers(a), 0);
  EXPECT_EQ(Obs::with_subscribe(
                a, [&](const int& x) { got.push_back(x); },
                [&] {
                  Obs::emit(a, 7);
                  return 1;
                }),
            1);
  EXPECT_EQ(Obs::n_subscribers(a), 0);

  Obs::forward(a, b);
  Obs::subscribe_(b, [&](const int& x) {
    got.push_back(x * 10);
    throw Obs::Unsubscribe();
  });
  Obs::emit(a, 4);
  Obs::emit(a, 5);
  // 7 was emitted inside the with_subscribe body. After forwarding, b's subscriber sees 4 as 40
  // and then unsubscribes, so 5 reaches no one.
  EXPECT_EQ(got, (std::vector<int>{7, 40}));
  EXPECT_EQ(Obs::n_subscribers(b), 0);
}

// Subscriptions come and go while other threads emit: every emit reaches the
// subscribers of one snapshot, and no update is lost.  (Run under
// ThreadSanitizer by the tsan job.)
TEST(Observer, ConcurrentSubscribeAndEmit) {
  auto o = Obs::create<int>();
  std::atomic<int> seen{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> emitters;
  for (int t = 0; t < 2; ++t)
    emitters.emplace_back([&] {
      while (!stop.load()) Obs::emit(o, 1);
    });
  std::vector<std::thread> subscribers;
  for (int t = 0; t < 3; ++t)
    subscribers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        auto id = Obs::subscribe(o, [&seen](const int& x) { seen.fetch_add(x); });
        // Each thread unsubscribes the even-numbered half of its 200 subscriptions and keeps 100,
        // so three threads leave 300.
        if (i % 2 == 0) Obs::unsubscribe(o, id);
      }
    });
  for (auto& t : subscribers) t.join();
  stop.store(true);
  for (auto& t : emitters) t.join();
  EXPECT_EQ(Obs::n_subscribers(o), 300);
  seen.store(0);
  Obs::emit(o, 1);
  // With the emitters stopped, one emit of 1 reaches each of the 300 subscribers exactly once.
  EXPECT_EQ(seen.load(), 300);
}

}  // namespace
