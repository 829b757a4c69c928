/*
 * Pins the hash helpers to exact values: strings, integers, the combiners, lists, options,
 * iterators and pairs, and the range of every result. The constants are fixed outputs, so any
 * change to the mixing fails here first.
 */
#include "api/base/hash.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orvanex::api::Hash;

TEST(Hash, StringsAndIntegers) {
  EXPECT_EQ(hash_string(""), 0x0bf29ce484222325);
  EXPECT_EQ(hash_string("a"), 0x2f63bd4c8601b7be);  // FNV-1 of "a", top two bits cleared
  EXPECT_EQ(hash_string("abc"), 0x18dcca186bafadcb);
  EXPECT_EQ(hash_int(0), 0x28c7f832281a39c5);
  EXPECT_EQ(hash_int(-1), 0x165de7467f38b9ed);  // seven 0xFF bytes, then 0x7F
  // Booleans hash as the integers 1 and 2, not 1 and 0.
  EXPECT_EQ(hash_bool(true), hash_int(1));
  EXPECT_EQ(hash_bool(false), hash_int(2));
  EXPECT_EQ(hash_int(1), 0x23757ca7d64666ea);
}

// Only the first 129 bytes feed the hash. Strings that agree up to there collide whatever follows,
// while a difference at index 128 still changes the result.
TEST(Hash, OnlyTheFirst129BytesCount) {
  std::string a(129, 'x'), b = a;
  a += "tail one";
  b += "other";
  EXPECT_EQ(hash_string(a), hash_string(b));
  std::string c(128, 'x'), d = c;
  c += 'y';
  d += 'z';
  EXPECT_NE(hash_string(c), hash_string(d));
}

TEST(Hash, CombinersInterleaveBytes) {
  EXPECT_EQ(combine2(1, 2), 0x2357e3ec7fecd978);
  EXPECT_EQ(combine2(2, 1), 0x02e42a8f28e46496);
  EXPECT_EQ(combine3(10, 20, 42), 0x176b32b42bb7dc61);
  EXPECT_EQ(combine4(1, 2, 3, 4), 0x19705f9d86f8d3c5);
}

TEST(Hash, Containers) {
  auto id = [](int x) { return static_cast<std::int64_t>(x); };
  // Empty containers yield fixed seeds: 66 for a list, 42 for an empty option and 67 for an
  // iterator that yields nothing.
  EXPECT_EQ(hash_list(id, std::vector<int>{}), 66);
  EXPECT_EQ(hash_list(id, std::vector<int>{1, 2, 3}), 0x35e12b0b49a1312b);
  EXPECT_EQ(hash_opt(id, std::optional<int>{}), 42);
  EXPECT_EQ(hash_opt(id, std::optional<int>{7}), 0x0e7c649e72498de3);
  EXPECT_EQ(hash_iter(id, [](auto&&) {}), 67);
  // A non-empty iterator folds combine2 over the yielded hashes, starting from the seed 67.
  EXPECT_EQ(hash_iter(id, [](auto&& yield) { for (int i = 1; i <= 3; ++i) yield(i); }) ,
            [&] {
              std::int64_t acc = 67;
              for (int i = 1; i <= 3; ++i) acc = combine2(acc, i);
              return acc;
            }());
  EXPECT_EQ(hash_pair(id, id, std::pair<int, int>{1, 2}), combine2(1, 2));
}

TEST(Hash, ResultsAreBelow2To62) {
  // Extremes included, each result lies in [0, 2^62).
  for (std::int64_t v : {INT64_MIN, INT64_MAX, std::int64_t{-12345}}) {
    EXPECT_GE(hash_int(v), 0);
    EXPECT_LT(hash_int(v), std::int64_t{1} << 62);
  }
}

}  // namespace
