/*
 * Exercises two memo tables: one keyed by strings and hashed with Hash, and a weak one keyed by
 * shared string handles. cached looks the key up and runs the function only on a miss, storing its
 * result. An exception from the function passes through and stores nothing. Both tables also keep
 * stacked bindings, where add hides an older value instead of replacing it, and remove uncovers it
 * again.
 */
#include "api/base/memo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "api/base/hash.hpp"

namespace {

namespace Hash = orvanex::api::Hash;

// Key traits that Make takes for equality and hashing; equal strings hash alike, as the table
// requires.
struct Str_key {
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  static std::int64_t hash(const std::string& s) { return Hash::hash_string(s); }
};
// Handles compared by what they point to; every handle hashes alike, so
// that equal and unequal keys share buckets.
using Handle = std::shared_ptr<const std::string>;
struct Handle_key {
  // Dereferences both handles, so keys given to this table must never be null.
  static bool equal(const Handle& a, const Handle& b) { return *a == *b; }
  static std::int64_t hash(const Handle&) { return 7; }
};

using Tbl = orvanex::api::HashtblCache::Make<std::string, Str_key>;
using Weak = orvanex::api::WeakHashtblCache::Make<Handle, Handle_key>;

TEST(Memo, CachedRunsTheFunctionOncePerKey) {
  auto tbl = Tbl::create<int>();
  int calls = 0;
  auto f = [&calls](const std::string& k) {
    ++calls;
    return static_cast<int>(k.size());
  };
  EXPECT_EQ(Tbl::cached(tbl, f, "abc"), 3);
  // A separately built but equal string hits the same entry, so calls stays at 1.
  EXPECT_EQ(Tbl::cached(tbl, f, std::string("ab") + "c"), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Tbl::cached(tbl, f, "de"), 2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(tbl.length(), 2u);
  // A stored value wins over what f would say now.
  tbl.replace("abc", 42);
  EXPECT_EQ(Tbl::cached(tbl, f, "abc"), 42);
  EXPECT_EQ(calls, 2);
}

TEST(Memo, FailuresAreNotRemembered) {
  auto tbl = Tbl::create<int>();
  int calls = 0;
  auto failing = [&calls](const std::string&) -> int {
    ++calls;
    throw std::runtime_error("no");
  };
  // The exception leaves cached and no binding is kept, so the second call runs the failing
  // function again.
  EXPECT_THROW(Tbl::cached(tbl, failing, "k"), std::runtime_error);
  EXPECT_FALSE(tbl.mem("k"));
  EXPECT_EQ(tbl.length(), 0u);
  EXPECT_THROW(Tbl::cached(tbl, failing, "k"), std::runtime_error);
  EXPECT_EQ(calls, 2);
  // After the failures, a function that succeeds still fills the key.
  EXPECT_EQ(Tbl::cached(tbl, [](const std::string&) { return 5; }, "k"), 5);
}

TEST(Memo, TableOperations) {
  auto tbl = Tbl::create<int>();
  tbl.add("k", 1);
  tbl.add("k", 2);  // hides 1
  tbl.add("j", 9);
  EXPECT_EQ(tbl.find("k"), 2);
  // find_all lists the newest binding first; length counts hidden bindings too, which gives three.
  EXPECT_EQ(tbl.find_all("k"), (std::vector<int>{2, 1}));
  EXPECT_EQ(tbl.length(), 3u);
  // fold visits every binding, including the hidden one: 2 + 1 + 9 = 12.
  int sum = tbl.fold([](const std::string&, int v, int acc) { return acc + v; }, 0);
  EXPECT_EQ(sum, 12);
  tbl.replace("k", 3);  // the latest binding only
  EXPECT_EQ(tbl.find_all("k"), (std::vector<int>{3, 1}));
  tbl.remove("k");  // uncovers the older one
  EXPECT_EQ(tbl.find_opt("k"), 1);
  tbl.remove("k");
  EXPECT_EQ(tbl.find_opt("k"), std::nullopt);
  EXPECT_THROW(tbl.find("k"), orvanekit::common::Not_found);
  // Removing an absent key changes nothing.
  tbl.remove("absent");
  EXPECT_EQ(tbl.length(), 1u);
  tbl.clear();
  EXPECT_EQ(tbl.length(), 0u);
  EXPECT_FALSE(tbl.mem("j"));
}

TEST(Memo, WeakTableForgetsReclaimedKeys) {
  auto tbl = Weak::create<int>();
  int calls = 0;
  auto f = [&calls](const Handle& k) {
    ++calls;
    return static_cast<int>(k->size());
  };
  Handle a = std::make_shared<const std::string>("abc");
  Handle b = std::make_shared<const std::string>("xy");
  EXPECT_EQ(Weak::cached(tbl, f, a), 3);
  EXPECT_EQ(Weak::cached(tbl, f, b), 2);
  // An equal key finds the entry while the first one lives.
  Handle a2 = std::make_shared<const std::string>("abc");
  EXPECT_EQ(Weak::cached(tbl, f, a2), 3);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(tbl.length(), 2u);

  // The table holds its key weakly: once a, the key stored on the first call, is gone, the entry
  // goes too, even though the equal a2 is still alive.
  a.reset();  // the only reference to the stored key
  EXPECT_FALSE(tbl.mem(a2));
  EXPECT_EQ(tbl.length(), 1u);
  // The miss runs f again and stores a fresh entry under a2.
  EXPECT_EQ(Weak::cached(tbl, f, a2), 3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(tbl.mem(a2));
  EXPECT_EQ(tbl.find(b), 2);

  b.reset();
  // clean drops the binding left by the reclaimed b, so only a2's binding remains.
  tbl.clean();
  EXPECT_EQ(tbl.stats().num_bindings, 1u);
  EXPECT_EQ(tbl.length(), 1u);
}

TEST(Memo, WeakTableOperations) {
  auto tbl = Weak::create<int>();
  Handle k = std::make_shared<const std::string>("k");
  tbl.add(k, 1);
  tbl.add(k, 2);
  EXPECT_EQ(tbl.find_all(k), (std::vector<int>{2, 1}));
  tbl.replace(k, 3);
  EXPECT_EQ(tbl.find(k), 3);
  tbl.remove(k);
  EXPECT_EQ(tbl.find_opt(k), 1);
  tbl.remove(k);
  EXPECT_THROW(tbl.find(k), orvanekit::common::Not_found);
  // Many short-lived keys do not pile up.
  for (int i = 0; i < 10000; ++i) tbl.add(std::make_shared<const std::string>(std::to_string(i)), i);
  EXPECT_EQ(tbl.length(), 0u);
  EXPECT_LT(tbl.stats().num_bindings, 200u);
}

}  // namespace
