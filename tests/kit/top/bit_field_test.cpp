/*
 * Tests a field allocator whose mk_field hands out successive single-bit masks until freeze or
 * until 63 fields exist, plus static helpers that combine those masks as flag sets.
 */
#include "kit/top/bit_field.hpp"

#include <gtest/gtest.h>

namespace bf = orvanekit::Bit_field;

TEST(BitField, FieldsAreSuccessiveBitsUntilFrozen) {
  bf::Make m;
  EXPECT_EQ(m.mk_field(), 1);
  EXPECT_EQ(m.mk_field(), 2);
  EXPECT_EQ(m.mk_field(), 4);
  EXPECT_EQ(m.total_width(), 3);
  m.freeze();
  EXPECT_THROW(m.mk_field(), bf::Frozen);
  // Each refused call after freezing leaves total_width unchanged.
  EXPECT_THROW(m.mk_field(), bf::Frozen);
  EXPECT_EQ(m.total_width(), 3);
}

TEST(BitField, InstancesAllocateIndependently) {
  bf::Make a, b;
  a.mk_field();
  a.mk_field();
  EXPECT_EQ(b.mk_field(), 1);
  EXPECT_EQ(a.mk_field(), 4);
}

TEST(BitField, SixtyThreeFieldsAtMost) {
  bf::Make m;
  for (int i = 0; i < 62; ++i) m.mk_field();
  EXPECT_EQ(m.mk_field(), std::int64_t{1} << 62);  // the 63rd
  EXPECT_THROW(m.mk_field(), bf::TooManyFields);   // the 64th
  EXPECT_EQ(m.total_width(), 64);
  EXPECT_THROW(m.mk_field(), bf::TooManyFields);
  // Unlike Frozen, a refused call for too many fields still raises total_width by one, so two
  // refusals take it from 63 to 65.
  EXPECT_EQ(m.total_width(), 65);
  EXPECT_EQ(bf::TooManyFields().to_string(), "Orvanekit__Bit_field.TooManyFields");
  EXPECT_EQ(bf::Frozen().to_string(), "Orvanekit__Bit_field.Frozen");
}

TEST(BitField, FlagSetOperations) {
  bf::Make m;
  auto f = m.mk_field();
  auto g = m.mk_field();
  auto both = bf::Make::lor(f, g);
  EXPECT_EQ(both, 3);
  EXPECT_EQ(bf::Make::land(both, g), g);
  EXPECT_TRUE(bf::Make::get(f, bf::Make::set(f, true, bf::Make::empty)));
  EXPECT_FALSE(bf::Make::get(f, bf::Make::empty));
  // Clearing one flag leaves every other bit alone, also bits no field owns.
  EXPECT_EQ(bf::Make::set(f, false, bf::Make::unsafe_of_int(0b1011)), 0b1010);
  EXPECT_EQ(bf::Make::set(g, false, both), f);
}

TEST(BitField, Helpers) {
  EXPECT_EQ(bf::all_bits_(0, 0), 0);
  EXPECT_EQ(bf::all_bits_(8, 0), 8);
  EXPECT_EQ(bf::all_bits_(0, 3), 7);
  // all_bits_(k, n) joins k with the low n bits; for 16 and 2 that is 16 with 3, giving 19.
  EXPECT_EQ(bf::all_bits_(16, 2), 19);
  EXPECT_EQ(bf::all_bits_(0, 62), (std::int64_t{1} << 62) - 1);
  std::int64_t cell = 5;
  EXPECT_EQ(bf::get_then_incr(cell), 5);
  EXPECT_EQ(cell, 6);
}
