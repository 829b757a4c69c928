/*
 * Tests a hash-consing table. hashcons returns the stored value equal to its argument; if there is
 * none, it stores the argument, gives it the next id through set_id and returns it. The table does
 * not keep values alive: entries nobody else holds leave both size and iteration. Ids keep
 * counting up across removals. Node_ops supplies equality, hash and set_id, and Colliding_ops
 * forces every value into one hash bucket.
 */
#include "kit/top/hashcons.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Node {
  std::string key;
  std::int64_t id = -1;
  // Counts set_id calls, so tests can check that ids go once, and only to the instance that
  // becomes canonical.
  int set_id_calls = 0;
};

struct Node_ops {
  using value = std::shared_ptr<Node>;
  static bool equal(const value& a, const value& b) { return a->key == b->key; }
  static std::int64_t hash(const value& v) { return static_cast<std::int64_t>(std::hash<std::string>()(v->key)); }
  static void set_id(const value& v, std::int64_t id) {
    v->id = id;
    ++v->set_id_calls;
  }
};

// Every value in one bucket: equality alone must tell them apart.
struct Colliding_ops : Node_ops {
  static std::int64_t hash(const value&) { return 42; }
};

using H = orvanekit::Hashcons::Make<Node_ops>;
using HC = orvanekit::Hashcons::Make<Colliding_ops>;

std::shared_ptr<Node> node(std::string k) { return std::make_shared<Node>(Node{std::move(k)}); }

}  // namespace

TEST(Hashcons, EqualValuesShareTheFirstInstance) {
  auto tbl = H::create();
  EXPECT_EQ(H::size(tbl), 0u);
  auto a = node("a");
  EXPECT_EQ(H::hashcons(tbl, a), a);
  EXPECT_EQ(a->id, 0);
  auto a2 = node("a");
  EXPECT_EQ(H::hashcons(tbl, a2), a);
  // The duplicate gets no id, and the first instance keeps id 0.
  EXPECT_EQ(a2->set_id_calls, 0);
  EXPECT_EQ(a->set_id_calls, 1);
  auto b = node("b");
  EXPECT_EQ(H::hashcons(tbl, b), b);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(H::size(tbl), 2u);
  // Passing the canonical instance itself keeps its id.
  EXPECT_EQ(H::hashcons(tbl, a), a);
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(a->set_id_calls, 1);
}

TEST(Hashcons, RemoveThenReinsertTakesTheNextId) {
  auto tbl = H::create();
  auto a = node("a");
  auto b = node("b");
  H::hashcons(tbl, a);
  H::hashcons(tbl, b);
  // Removal finds the entry by equality, so a fresh node equal to a removes a.
  H::remove(tbl, node("a"));
  EXPECT_EQ(H::size(tbl), 1u);
  H::remove(tbl, node("zzz"));  // absent: nothing happens
  EXPECT_EQ(H::size(tbl), 1u);
  auto a2 = node("a");
  EXPECT_EQ(H::hashcons(tbl, a2), a2);
  // Ids 0 and 1 are taken, so the reinserted a gets 2 instead of reusing 0.
  EXPECT_EQ(a2->id, 2);
}

TEST(Hashcons, ValuesNobodyHoldsDropOut) {
  auto tbl = H::create();
  auto kept = node("kept");
  H::hashcons(tbl, kept);
  H::hashcons(tbl, node("dropped"));  // nobody holds it after this line
  EXPECT_EQ(H::size(tbl), 1u);
  std::vector<std::string> seen;
  H::to_iter(tbl, [&](const std::shared_ptr<Node>& v) { seen.push_back(v->key); });
  EXPECT_EQ(seen, std::vector<std::string>{"kept"});
  // An equal value built anew is canonical again, with a fresh id.
  auto again = node("dropped");
  EXPECT_EQ(H::hashcons(tbl, again), again);
  // kept took id 0 and the dropped node id 1; that id is not reused, so the new node gets 2.
  EXPECT_EQ(again->id, 2);
}

TEST(Hashcons, TinyTablesGrowAndKeepEveryValue) {
  // Initial sizes 0 and 1 force many resizes over 5000 insertions; ids must still follow insertion
  // order.
  for (std::size_t initial : {0u, 1u}) {
    auto tbl = H::create(initial);
    std::vector<std::shared_ptr<Node>> held;
    for (int i = 0; i < 5000; ++i) held.push_back(H::hashcons(tbl, node(std::to_string(i))));
    EXPECT_EQ(H::size(tbl), 5000u);
    for (int i = 0; i < 5000; ++i) {
      auto x = H::hashcons(tbl, node(std::to_string(i)));
      ASSERT_EQ(x, held[static_cast<std::size_t>(i)]);
      ASSERT_EQ(x->id, i);
    }
    std::size_t visits = 0;
    H::to_iter(tbl, [&](const std::shared_ptr<Node>&) { ++visits; });
    EXPECT_EQ(visits, 5000u);
    held.resize(10);
    // Shrinking held to 10 releases the other nodes, and size counts only the values still held.
    EXPECT_EQ(H::size(tbl), 10u);
  }
}

TEST(Hashcons, CollidingHashesAreToldApartByEquality) {
  auto tbl = HC::create(4);
  std::vector<std::shared_ptr<Node>> held;
  for (int i = 0; i < 50; ++i) held.push_back(HC::hashcons(tbl, node(std::to_string(i))));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(HC::hashcons(tbl, node(std::to_string(i))), held[static_cast<std::size_t>(i)]);
  HC::remove(tbl, node("7"));
  EXPECT_EQ(HC::size(tbl), 49u);
  held.erase(held.begin(), held.begin() + 20);  // drops 0..19; "7" was among them
  EXPECT_EQ(HC::size(tbl), 30u);
}
