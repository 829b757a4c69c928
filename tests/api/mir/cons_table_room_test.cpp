// The room a table makes before a step that must not fail.  Dropping a held
// place's node finds the room made for it, whatever was kept in the arena
// since, whether that room was made before the node was built (as the
// reader does) or by `hold` alone: `drop` ends the process where it finds
// none (checked in every build), so each case runs in a child process, where
// that end is a failed check and the tests after it still run.  A store
// whose growth fails leaves no node built: this program can make its own
// thread's next allocation fail, through its own global operator new.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "api/mir/cons_table.hpp"

namespace {

// Whether this thread's next allocation by operator new fails.
thread_local bool fail_next = false;

}  // namespace

void* operator new(std::size_t n) {
  if (fail_next) {
    fail_next = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// g++ takes the replacement's free for a mismatch with new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using orvanex::api::mir::Cons_table;

std::uint64_t hash_for(int v) {
  return orvanex::api::mir::finish(orvanex::api::mir::mix(0x51, static_cast<std::uint64_t>(v)));
}

// A node whose constructions and destructions are counted, in a table that
// frees its arena (as under a memory owner).
int made = 0;
int destroyed = 0;
struct Counted {
  Counted(std::uint64_t h, int v) : hash(h), value(v) { ++made; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { ++destroyed; }
  std::uint64_t hash;
  int value;
};
std::uint64_t hash_of_counted(const Counted& n) { return n.hash; }
using Table = Cons_table<Counted>;

// Holds places and gives them back: for k = 0, 1, ..., a node built, its
// place held, k values kept in the arena (as the symbols of new terms are),
// and the place returned, its node dropped; then places held side by side,
// a third of them stored.  The room to drop is the dropped nodes' own, which
// the values kept never spend.  A table that frees destroys every node once,
// stored or dropped, and none before it goes.  Returns what went wrong, or
// nothing.
std::string hold_and_drop(bool room_before_build) {
  constexpr int most_kept = 70;
  made = destroyed = 0;
  {
    Table t(0, hash_of_counted, true);
    for (int k = 0; k < most_kept; ++k) {
      if (room_before_build) t.reserve_drops();
      const Counted* n = t.build(hash_for(k), k);
      t.hold();
      for (int i = 0; i < k; ++i) t.keep(std::string(40, static_cast<char>('a' + i % 26)));
      t.return_held(n);
    }
    std::vector<const Counted*> pending;
    for (int v = most_kept; v < 2 * most_kept; ++v) {
      if (room_before_build) t.reserve_drops();
      pending.push_back(t.build(hash_for(v), v));
      t.hold();
      t.keep(std::string(40, 'z'));
    }
    for (int v = most_kept; v < 2 * most_kept; ++v) {
      const Counted* n = pending[static_cast<std::size_t>(v - most_kept)];
      if (v % 3 == 0)
        t.store_held(hash_for(v), n);
      else
        t.return_held(n);
    }
    if (room_before_build) {  // one more built before its place is held, then given up
      t.reserve_drops();
      t.drop(t.build(hash_for(2 * most_kept), 2 * most_kept));
    }
    if (destroyed != 0) return "nodes destroyed while their table lives: " + std::to_string(destroyed);
  }
  const int expected = 2 * most_kept + (room_before_build ? 1 : 0);
  if (made != expected) return "nodes made: " + std::to_string(made) + ", expected " + std::to_string(expected);
  if (destroyed != made) return "nodes made: " + std::to_string(made) + ", destroyed " + std::to_string(destroyed);
  return {};
}

TEST(ConsTableRoom, DroppingAHeldPlacesNodeFindsItsRoomWhateverIsKeptMeanwhile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* name;
    bool room_before_build;
  };
  for (const Row& row : {Row{"room made before each build, as the reader does", true},
                         Row{"a place held with no room made before it", false}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(
        {
          const std::string fault = hold_and_drop(row.room_before_build);
          std::fputs(fault.c_str(), stderr);
          std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A store into a full table grows it first: where growing fails, no node was
// built, so none is left neither stored nor dropped (its own heap parts would
// never be freed).  The table then stores on as before.
TEST(ConsTableRoom, AnInsertWhoseGrowthFailsLeavesNoNodeBuilt) {
  made = destroyed = 0;
  {
    Table t(0, hash_of_counted, true);
    t.insert(hash_for(0), hash_for(0), 0);  // the arena's first chunk: room for many nodes
    // Each insert with its first allocation failing, until one needs one:
    // the slots' growth, well before the arena's chunk is full.
    int v = 1;
    bool failed = false;
    for (; !failed && v < 1000; ++v) {
      const int made_before = made;
      const std::size_t size_before = t.size();
      fail_next = true;
      try {
        t.insert(hash_for(v), hash_for(v), v);
      } catch (const std::bad_alloc&) {
        failed = true;
        EXPECT_EQ(made, made_before) << "a node was built for a store that failed, at " << v;
        EXPECT_EQ(t.size(), size_before);
      }
      fail_next = false;
    }
    ASSERT_TRUE(failed);
    for (int w = v; w < v + 100; ++w) t.insert(hash_for(w), hash_for(w), w);
    const int last = v + 99;
    EXPECT_NE(t.find(hash_for(last), [&](const Counted& n) { return n.value == last; }), nullptr);
  }
  EXPECT_EQ(destroyed, made);
}

}  // namespace
