#include "api/base/small_limbs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

namespace Small_limbs = orvanex::api::Small_limbs;

TEST(SmallLimbs, SlotsAreDistinctReusedAndKeepTheirBytesThroughRealloc) {
  // Many one-limb blocks: distinct, aligned, each keeps what is written in it.
  std::vector<std::uint64_t*> blocks;
  for (std::uint64_t i = 0; i < 100000; ++i) {
    auto* p = static_cast<std::uint64_t*>(Small_limbs::allocate(8));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::uint64_t), 0u);
    *p = i * 0x9e3779b97f4a7c15ULL;
    blocks.push_back(p);
  }
  EXPECT_EQ(std::set<std::uint64_t*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (std::uint64_t i = 0; i < blocks.size(); ++i) ASSERT_EQ(*blocks[i], i * 0x9e3779b97f4a7c15ULL);

  // A freed slot is handed out again.
  std::uint64_t* last = blocks.back();
  blocks.pop_back();
  Small_limbs::release(last, 8);
  EXPECT_EQ(Small_limbs::allocate(8), static_cast<void*>(last));
  blocks.push_back(last);

  // Growing out of a slot, within the heap, and back into a slot keeps the
  // bytes that fit.
  struct Case {
    std::size_t from, to;
  };
  for (Case c : {Case{8, 24}, Case{24, 64}, Case{64, 8}, Case{8, 8}, Case{16, 4}}) {
    auto* p = static_cast<unsigned char*>(Small_limbs::allocate(c.from));
    for (std::size_t k = 0; k < c.from; ++k) p[k] = static_cast<unsigned char>(k + 1);
    auto* q = static_cast<unsigned char*>(Small_limbs::reallocate(p, c.from, c.to));
    for (std::size_t k = 0; k < std::min(c.from, c.to); ++k) ASSERT_EQ(q[k], k + 1) << c.from << "->" << c.to;
    Small_limbs::release(q, c.to);
  }
  Small_limbs::release(nullptr, 8);
  for (std::uint64_t* p : blocks) Small_limbs::release(p, 8);
}

}  // namespace
