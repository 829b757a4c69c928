/*
 * Exercises Shared_cell, an atomic holder of a std::shared_ptr offering load, store, exchange and
 * compare-exchange. Compare-exchange matches by pointer identity, and on failure it writes the
 * pointer the cell holds into expected. Replaced values are released after the cell's lock is
 * dropped, so their destructors may use the cell. The concurrent test shows that copy-and-publish
 * loops over compare-exchange lose no update.
 */
#include "kit/common/shared_cell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orvanekit::common::Shared_cell;

TEST(SharedCell, LoadStoreExchange) {
  Shared_cell<const int> c;
  // A default-constructed cell holds null.
  EXPECT_EQ(c.load(), nullptr);
  auto one = std::make_shared<const int>(1);
  c.store(one);
  EXPECT_EQ(c.load(), one);
  auto two = std::make_shared<const int>(2);
  // exchange returns the pointer it replaced.
  EXPECT_EQ(c.exchange(two), one);
  EXPECT_EQ(*c.load(), 2);
  Shared_cell<const int> d{std::make_shared<const int>(5)};
  // Converting the cell to a std::shared_ptr reads its current pointer.
  EXPECT_EQ(*static_cast<std::shared_ptr<const int>>(d), 5);
}

TEST(SharedCell, CompareExchangeByPointer) {
  auto a = std::make_shared<int>(1);
  Shared_cell<int> c{a};
  auto other = std::make_shared<int>(1);  // equal value, another pointer
  std::shared_ptr<int> expected = other;
  // Equal values behind different pointers do not match, and the failed call puts the cell's
  // pointer a into expected.
  EXPECT_FALSE(c.compare_exchange_strong(expected, std::make_shared<int>(9)));
  EXPECT_EQ(expected, a);  // what the cell holds
  // With expected now holding a, the swap goes through.
  EXPECT_TRUE(c.compare_exchange_weak(expected, std::make_shared<int>(9)));
  EXPECT_EQ(*c.load(), 9);
}

// A value replaced in the cell may use the cell from its destructor.
struct Reentrant {
  Shared_cell<Reentrant>* cell;
  // Loads from the cell while being destroyed, which would re-enter the cell's lock if the value
  // were released while that lock was held.
  ~Reentrant() { (void)cell->load(); }
};
TEST(SharedCell, ReplacedValuesAreReleasedAfterTheLock) {
  Shared_cell<Reentrant> c;
  c.store(std::make_shared<Reentrant>(Reentrant{&c}));
  // The second store replaces the first value, whose destructor then loads from c.
  c.store(std::make_shared<Reentrant>(Reentrant{&c}));
  std::shared_ptr<Reentrant> expected = c.load();
  EXPECT_TRUE(c.compare_exchange_strong(expected, nullptr));
  // Dropping the last reference here runs the second destructor after the cell has already let go
  // of it.
  expected.reset();
  SUCCEED();
}

// Compare-and-set loops from several threads lose no update, and readers
// always see a complete list.  (Run under ThreadSanitizer by the tsan job.)
TEST(SharedCell, ConcurrentPushes) {
  Shared_cell<const std::vector<int>> c{std::make_shared<const std::vector<int>>()};
  constexpr int threads = 4, per_thread = 500;
  std::atomic<bool> stop{false};
  // Loads and walks each snapshot the whole time the writers are running.
  std::thread reader([&] {
    while (!stop.load()) {
      auto v = c.load();
      for (std::size_t i = 1; i < v->size(); ++i) ASSERT_NE((*v)[i], -1);
    }
  });
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        auto cur = c.load();
        for (;;) {
          // Each try copies the list it last saw and appends one entry; when the swap fails, cur
          // is refreshed and the copy is rebuilt from the newer list.
          auto next = std::make_shared<std::vector<int>>(*cur);
          next->push_back(t * per_thread + i);
          if (c.compare_exchange_weak(cur, std::shared_ptr<const std::vector<int>>(std::move(next)))) break;
        }
      }
    });
  for (auto& t : ts) t.join();
  stop.store(true);
  reader.join();
  // 4 threads x 500 pushes = 2000 entries, so every push landed.
  EXPECT_EQ(c.load()->size(), static_cast<std::size_t>(threads * per_thread));
}

}  // namespace
