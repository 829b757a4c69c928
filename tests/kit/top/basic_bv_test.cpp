/*
 * Tests a byte-backed bit vector. In the cases shown, create reserves n/8 + 1 bytes, and get and
 * set check indexes against that whole byte length. of_list and all_ones build vectors from bit
 * indexes, and or_ unions two vectors. to_braxel and of_braxel store the bytes as one blob once
 * init has run. to_bytes and of_bytes share the vector's storage, so writes through one are seen
 * through the other.
 */
#include "kit/top/basic_bv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/top/startup.hpp"

namespace bv = orvanekit::Basic_bv;
namespace oc = orvanekit::common;

namespace {
// view exposes the raw bytes; copying them into a string lets them be compared with literals.
std::string bytes_of(const bv::t& v) { return std::string(v.view()); }
}  // namespace

TEST(BasicBv, SizesAndCapacity) {
  struct Case {
    std::int64_t n;
    std::int64_t bytes;
  };
  // For example, n=8 gives 2 bytes and a length of 16 bits: in every case the length is eight
  // times the byte count, not n.
  for (auto c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{8, 2}, Case{9, 2}, Case{16, 3}}) {
    auto v = bv::create(c.n);
    EXPECT_EQ(v.size(), c.bytes) << c.n;
    EXPECT_EQ(bv::length(v), 8 * c.bytes) << c.n;
    EXPECT_EQ(bytes_of(v), std::string(static_cast<std::size_t>(c.bytes), '\0'));
  }
  EXPECT_EQ(bv::show(bv::create(8)), "<bitvec len=16>");
  EXPECT_THROW(bv::create(-1), oc::Invalid_argument);
  EXPECT_THROW(bv::all_ones(-3), oc::Invalid_argument);
}

TEST(BasicBv, GetAndSetBounds) {
  auto v = bv::create(8);
  EXPECT_FALSE(bv::get(v, 15));
  EXPECT_THROW(bv::get(v, 16), oc::Invalid_argument);
  EXPECT_THROW(bv::get(v, -1), oc::Invalid_argument);
  EXPECT_THROW(bv::set(v, 16), oc::Invalid_argument);
  EXPECT_THROW(bv::set(v, -8), oc::Invalid_argument);
  EXPECT_EQ(bytes_of(v), std::string(2, '\0'));
  bv::set(v, 15);
  bv::set(v, 0);
  EXPECT_TRUE(bv::get(v, 15));
  EXPECT_TRUE(bv::get(v, 0));
  EXPECT_FALSE(bv::get(v, 1));
  // Bit 0 is the low bit of byte 0 and bit 15 the high bit of byte 1, hence the bytes 0x01 and
  // 0x80.
  EXPECT_EQ(bytes_of(v), std::string("\x01\x80", 2));
}

TEST(BasicBv, ListsAndBytes) {
  EXPECT_EQ(bytes_of(bv::of_list({})), std::string(1, '\0'));
  auto v = bv::of_list({0, 9});
  EXPECT_EQ(bytes_of(v), std::string("\x01\x02", 2));
  // to_list yields indexes from highest to lowest, while iter visits the lowest first.
  EXPECT_EQ(bv::to_list(v), (std::vector<std::int64_t>{9, 0}));
  std::vector<std::int64_t> order;
  bv::iter(v, [&](std::int64_t i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<std::int64_t>{0, 9}));
  // A multiple of 8 still gets its own byte.
  EXPECT_EQ(bv::of_list({8}).size(), 2);
  EXPECT_EQ(bytes_of(bv::all_ones(3)), "\x07");
  EXPECT_EQ(bytes_of(bv::all_ones(9)), std::string("\xff\x01", 2));
  try {
    bv::of_list({3, -1});
    FAIL();
  } catch (const oc::Assert_failure& e) {
    // A negative index in of_list trips an assertion rather than the Invalid_argument that get and
    // set raise.
    EXPECT_EQ(e.file(), "src/core/basic_bv");
    EXPECT_EQ(e.line(), 23);
  }
  // The vector is the byte array itself.
  auto b = bv::to_bytes(v);
  EXPECT_TRUE(b.same_storage(v));
  bv::set(bv::of_bytes(b), 1);
  EXPECT_TRUE(bv::get(v, 1));
}

TEST(BasicBv, UnionIsOneByteLongerAndLeavesItsInputs) {
  auto a = bv::of_list({1});
  auto b = bv::of_list({3, 12});
  auto u = bv::or_(a, b);
  // a has 1 byte and b has 2, yet the union has 3: one byte more than the larger input. The inputs
  // stay as they were.
  EXPECT_EQ(bv::length(u), 24);
  EXPECT_EQ(bv::to_list(u), (std::vector<std::int64_t>{12, 3, 1}));
  EXPECT_EQ(bv::to_list(a), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(bv::length(bv::or_(bv::create(0), bv::create(3))), 16);
}

namespace {
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
}  // namespace

// Runs before any test of this binary calls the start-up.
TEST(BasicBv, CodecCellsFailUntilStartUp) {
  // Skipped once start-up has run in this process, since the encoder no longer fails after that.
  if (orvanekit::started()) GTEST_SKIP() << "start-up already ran in this process";
  E::t e = E::create();
  EXPECT_THROW(bv::to_braxel(e, bv::create(1)), oc::Assert_failure);
}

TEST(BasicBv, Braxel) {
  bv::init();
  auto v = bv::of_list({0, 9});
  std::string bytes = E::encode_to_string(bv::to_braxel, v);
  // A blob (kind 5) of the two bytes 1 and 2, then the trailer.
  EXPECT_EQ(bytes, std::string("\x52\x01\x02\x02", 4));
  auto d = D::of_string(bytes);
  bv::t back = bv::of_braxel(d, D::get_entrypoint(d));
  EXPECT_EQ(back.view(), v.view());
  // The decoded vector owns its bytes instead of pointing into the decoder's buffer.
  EXPECT_FALSE(back.same_storage(d.mem_slice().bytes));
  EXPECT_EQ(bv::to_list(back), (std::vector<std::int64_t>{9, 0}));
  auto not_blob = E::encode_to_string([](E::t&, int) { return orvanekit::braxel::Immediate::string("ab"); }, 0);
  auto d2 = D::of_string(not_blob);
  try {
    bv::of_braxel(d2, D::get_entrypoint(d2));
    FAIL();
  } catch (const oc::Braxel_error& err) {
    // A value that is not a blob is rejected, and the error gives the entry point's offset.
    EXPECT_EQ(err.message(), "Braxel: decode: expected blob at offset=0x0");
  }
}
