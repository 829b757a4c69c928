/*
 * Exercises the persistent maps and sets and the hashed tables in containers. Keys are ordered by
 * their bytes, and add, remove, update, map and filter each return a new container while leaving
 * the original as it was. Opt_box is a pointer-sized optional that copies its value when the box
 * is copied.
 */
#include "kit/common/containers.hpp"
#include "kit/common/opt_box.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace orvanekit::common;

TEST(Containers, StrMapIsOrderedByBytesAndPersistent) {
  Str_map<int> empty;
  EXPECT_TRUE(empty.is_empty());
  // Byte order puts "Z" (0x5a) before "a" (0x61) and "a" before "ab"; the key whose first byte is
  // above 0x7f sorts after every ASCII key.
  Str_map<int> m = empty.add("b", 2).add("a", 1).add("\xc3\xa9", 4).add("Z", 0).add("ab", 3);
  // add returns a new map, so empty still has no bindings.
  EXPECT_TRUE(empty.is_empty());
  EXPECT_EQ(m.cardinal(), 5u);
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"Z", "a", "ab", "b", "\xc3\xa9"}));
  // Adding an existing key replaces its value in the new map only; m still maps "a" to 1.
  Str_map<int> m2 = m.add("a", 10).remove("b");
  EXPECT_EQ(m.find("a"), 1);
  EXPECT_EQ(m2.find("a"), 10);
  EXPECT_TRUE(m.mem("b"));
  EXPECT_FALSE(m2.mem("b"));
  // find_opt gives a null pointer for a missing key, while find raises Not_found.
  EXPECT_EQ(m2.find_opt(std::string_view("zz")), nullptr);
  EXPECT_THROW(m2.find("b"), Not_found);
  // fold visits bindings in key order, so the accumulated text follows the order of keys().
  EXPECT_EQ(m.fold([](const std::string& k, int v, std::string acc) { return acc + k + std::to_string(v); },
                   std::string()),
            "Z0a1ab3b2\xc3\xa9" "4");
  EXPECT_EQ(m.map([](int v) { return v * 2; }).find("b"), 4);
  EXPECT_EQ(m.filter([](const std::string&, int v) { return v % 2 == 1; }).keys(),
            (std::vector<std::string>{"a", "ab"}));
  // The function receives a pointer to the current value, or null when the key is unbound; the
  // optional it returns becomes the new binding.
  auto bumped = m.update("a", [](const int* v) { return v ? std::optional<int>(*v + 1) : std::nullopt; });
  EXPECT_EQ(bumped.find("a"), 2);
  // Returning an empty optional removes the binding.
  auto dropped = m.update("a", [](const int*) { return std::optional<int>(); });
  EXPECT_FALSE(dropped.mem("a"));
  // Removing an absent key yields a map equal to the original.
  EXPECT_EQ(m.remove("nothing"), m);
}

TEST(Containers, OfSeqKeepsTheLaterBinding) {
  std::vector<std::pair<std::string, int>> bs{{"a", 1}, {"b", 5}, {"a", 2}};
  auto m = Str_map<int>::of_seq(bs);
  EXPECT_EQ(m.cardinal(), 2u);
  // When a key repeats, the later pair wins: "a" ends up with 2, not 1.
  EXPECT_EQ(m.find("a"), 2);
}

TEST(Containers, IntMapAndSets) {
  Int_map<std::string> m = Int_map<std::string>().add(10, "ten").add(-3, "minus").add(2, "two");
  std::vector<std::int64_t> order;
  m.iter([&](std::int64_t k, const std::string&) { order.push_back(k); });
  EXPECT_EQ(order, (std::vector<std::int64_t>{-3, 2, 10}));

  // Duplicates collapse and elements come back sorted.
  Int_set s = Int_set::of_seq(std::vector<int>{5, 1, 5, -2});
  EXPECT_EQ(s.elements(), (std::vector<std::int64_t>{-2, 1, 5}));
  EXPECT_EQ(s.min_elt(), -2);
  EXPECT_EQ(s.max_elt(), 5);
  EXPECT_THROW(Int_set().min_elt(), Not_found);
  Int_set t = Int_set::of_seq(std::vector<int>{1, 7});
  EXPECT_EQ(s.union_(t).elements(), (std::vector<std::int64_t>{-2, 1, 5, 7}));
  EXPECT_EQ(s.inter(t).elements(), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(s.diff(t).elements(), (std::vector<std::int64_t>{-2, 5}));
  EXPECT_TRUE(Int_set::singleton(1).subset(s));
  EXPECT_FALSE(t.subset(s));
  // Adding an element already present gives an equal set; remove gives a new set and leaves s
  // still holding 1.
  EXPECT_EQ(s.add(1), s);
  EXPECT_FALSE(s.remove(1).mem(1));
  EXPECT_TRUE(s.mem(1));

  Str_set ss = Str_set().add("b").add("a").add("B");
  // Uppercase "B" (0x42) sorts before lowercase "a" and "b".
  EXPECT_EQ(ss.elements(), (std::vector<std::string>{"B", "a", "b"}));
}

TEST(Containers, Tables) {
  Str_tbl<int> t;
  t["x"] = 1;
  t.emplace("y", 2);
  // Lookups accept a std::string_view key without building a std::string.
  EXPECT_EQ(t.find(std::string_view("x"))->second, 1);
  EXPECT_EQ(t.count(std::string_view("z")), 0u);
  Int_tbl<std::string> it;
  it[-1] = "m";
  EXPECT_EQ(it.at(-1), "m");
}

TEST(Containers, OptBoxReadsLikeAnOptionalAndCopiesItsValue) {
  using Box = Opt_box<std::vector<std::string>>;
  // The box is the size of one pointer.
  static_assert(sizeof(Box) == sizeof(void*));
  // A default box, one built from nullopt and one built from an empty optional are all empty and
  // behave alike.
  for (const Box& none : {Box{}, Box{std::nullopt}, Box{std::optional<std::vector<std::string>>{}}}) {
    EXPECT_FALSE(none.has_value());
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    EXPECT_EQ(static_cast<std::optional<std::vector<std::string>>>(none), std::nullopt);
  }
  Box some{std::vector<std::string>{"a", "b"}};
  Box copy = some;
  ASSERT_TRUE(copy.has_value());
  // Copying the box copies the vector, so the two values sit at different addresses but compare
  // equal.
  EXPECT_NE(&*copy, &*some);
  EXPECT_EQ(*copy, *some);
  EXPECT_EQ(copy->size(), 2u);
  // A box holding an empty vector still has a value, unlike an empty box.
  Box empty_list{std::optional<std::vector<std::string>>{std::vector<std::string>{}}};
  ASSERT_TRUE(empty_list.has_value());
  EXPECT_TRUE(empty_list.value().empty());
  copy = Box{};
  EXPECT_FALSE(copy.has_value());
  // Emptying the copy leaves the original value intact.
  EXPECT_EQ(some.value(), (std::vector<std::string>{"a", "b"}));
}
