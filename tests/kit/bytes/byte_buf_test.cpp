/*
 * Exercises Byte_buf, a growable byte buffer whose capacity steps by 3 x capacity + 5 on each
 * growth, such as 0 to 5, 5 to 20 and 32 to 101. ensure_free takes the larger of that step and
 * capacity + n. reset goes back to the storage the buffer was created with, even when the buffer
 * is a copy. Slices and sequences taken from a buffer keep the bytes they saw, even after the
 * buffer grows or changes.
 */
#include "kit/bytes/byte_buf.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace orvanekit::bytes;
using orvanekit::common::Invalid_argument;

// Yields the message of the Invalid_argument that f raises, as failure_text renders it, so tests
// can match the exact text.
std::string invalid_text(const std::function<void()>& f) {
  return orvanex_test::failure_text<Invalid_argument>(f);
}

TEST(ByteBuf, GrowthSequence) {
  auto b = Byte_buf::create();
  EXPECT_EQ(Byte_buf::capacity(b), 0);
  std::vector<std::int64_t> caps;
  for (int i = 0; i < 70; ++i) {
    Byte_buf::add_char(b, static_cast<char>('a' + i % 26));
    // A capacity is recorded only when it differs from the last one seen, so caps lists each
    // distinct capacity in the order it was reached.
    if (caps.empty() || caps.back() != Byte_buf::capacity(b)) caps.push_back(Byte_buf::capacity(b));
  }
  // Each step is 3 x old + 5: 0 goes to 5, then 20, then 65, then 200; 70 bytes do not fit in 65,
  // so a fourth growth happens.
  EXPECT_EQ(caps, (std::vector<std::int64_t>{5, 20, 65, 200}));
  EXPECT_EQ(Byte_buf::length(b), 70);
  EXPECT_EQ(Byte_buf::contents(b).substr(0, 3), "abc");

  auto c = Byte_buf::create(32);
  // 3 x 32 + 5 = 101.
  EXPECT_EQ(Byte_buf::grow_cap_(c), 101);
}

// `ensure_free` asks for capacity + n, not length + n: the two differ once n
// is large enough for the request to beat 3 x capacity + 5.
TEST(ByteBuf, EnsureFreeGrowsFromTheCapacity) {
  struct Case {
    std::int64_t cap, len, n, want;
  } cases[] = {
      {10, 8, 2, 10},    // room enough
      {10, 8, 3, 35},    // 13 < 35: the growth rule wins
      {10, 8, 30, 40},   // 40, not 38
      {10, 0, 11, 35},   // an empty buffer: 21 < 35
      {10, 0, 40, 50},   // 50, not 40
      {0, 0, 1, 5},
      {0, 0, 7, 7},
      {32, 31, 200, 232},  // 232, not 231
  };
  for (const auto& c : cases) {
    auto b = Byte_buf::create(c.cap);
    Byte_buf::append_string(b, std::string(static_cast<std::size_t>(c.len), 'x'));
    Byte_buf::ensure_free(b, c.n);
    EXPECT_EQ(Byte_buf::capacity(b), c.want) << c.cap << " " << c.len << " " << c.n;
    EXPECT_EQ(Byte_buf::length(b), c.len);
  }
}

TEST(ByteBuf, EnsureShrinkClearReset) {
  auto b = Byte_buf::create(10);
  Byte_buf::append_string(b, "12345678");
  Byte_buf::ensure_free(b, 2);
  EXPECT_EQ(Byte_buf::capacity(b), 10);
  Byte_buf::ensure_free(b, 3);
  EXPECT_EQ(Byte_buf::capacity(b), 35);
  // ensure_cap only ever raises capacity, so a target below the current 35 has no effect.
  Byte_buf::ensure_cap(b, 4);  // below len: nothing
  EXPECT_EQ(Byte_buf::capacity(b), 35);
  // A target above the length of 8 leaves the contents alone.
  Byte_buf::shrink_to(b, 9);
  EXPECT_EQ(Byte_buf::length(b), 8);
  Byte_buf::shrink_to(b, 3);
  EXPECT_EQ(Byte_buf::contents(b), "123");
  // shrink_to and clear shorten the contents but keep the grown storage.
  EXPECT_EQ(Byte_buf::capacity(b), 35);
  Byte_buf::clear(b);
  EXPECT_EQ(Byte_buf::capacity(b), 35);
  Byte_buf::reset(b);
  // reset drops the grown storage and returns to the capacity of 10 given at creation.
  EXPECT_EQ(Byte_buf::capacity(b), 10);
  EXPECT_EQ(Byte_buf::length(b), 0);
  EXPECT_EQ(Byte_buf::contents(Byte_buf::create()), "");
}

TEST(ByteBuf, CheckedAccess) {
  auto b = Byte_buf::create(16);
  Byte_buf::append_string(b, "xyz");
  EXPECT_EQ(Byte_buf::get(b, 2), 'z');
  // Valid indices run from 0 to length - 1, so index 3 of "xyz" and index -1 are both rejected.
  EXPECT_EQ(invalid_text([&] { Byte_buf::get(b, 3); }), "Byte_buf.get");
  EXPECT_EQ(invalid_text([&] { Byte_buf::get(b, -1); }), "Byte_buf.get");
  EXPECT_EQ(invalid_text([&] { Byte_buf::set(b, 3, 'q'); }), "Byte_buf.set");
  Byte_buf::set(b, 0, 'X');
  EXPECT_EQ(Byte_buf::contents(b), "Xyz");
  auto before = Byte_buf::length(b);
  // Offset 2 plus length 2 runs past the end of "abc", so the call fails before anything is
  // appended and the length stays as it was.
  EXPECT_THROW(Byte_buf::append_substring(b, "abc", 2, 2), Invalid_argument);
  EXPECT_EQ(Byte_buf::length(b), before);
}

TEST(ByteBuf, CannotGrowAtSameCapacity) {
  auto b = Byte_buf::create(4);
  // Growing to the current capacity is refused rather than treated as a no-op.
  EXPECT_EQ(invalid_text([&] { Byte_buf::grow_to_(b, 4); }), "byte_buf: cannot grow further");
  EXPECT_THROW(Byte_buf::create(-1), Invalid_argument);
}

TEST(ByteBuf, CopyAndSlices) {
  auto b = Byte_buf::create(8);
  Byte_buf::append_string(b, "abc");
  // The copy keeps its own initial storage, sized like b's, so growing and then resetting c brings
  // it back to capacity 8 and leaves b unchanged.
  auto c = Byte_buf::copy(b);
  Byte_buf::append_string(c, "defghijkl");  // c grows
  Byte_buf::reset(c);
  EXPECT_EQ(Byte_buf::capacity(c), 8);
  EXPECT_EQ(Byte_buf::contents(b), "abc");  // b untouched

  // A never-grown copy is its own initial storage.
  auto d = Byte_buf::copy(b);
  EXPECT_TRUE(d.bytes.same_storage(d.initial));

  // The slice views the storage b has now; 13 bytes overflow capacity 8, so b moves to new storage
  // and the later set of index 0 never reaches the slice.
  auto s = Byte_buf::to_slice(b);
  Byte_buf::append_string(b, "0123456789");  // grows: slice keeps the old storage
  Byte_buf::set(b, 0, 'Z');
  EXPECT_EQ(Byte_slice::contents(s), "abc");
}

TEST(ByteBuf, IterationSeesSnapshot) {
  auto b = Byte_buf::create(4);
  Byte_buf::append_string(b, "ab");
  std::string seen;
  // iter walks the contents as they stood when it was called, so the two bytes added from inside
  // the callback are not visited.
  Byte_buf::iter(
      [&](char ch) {
        seen += ch;
        Byte_buf::add_char(b, 'z');
      },
      b);
  EXPECT_EQ(seen, "ab");
  // By now the two callback adds have made the contents "abzz", four bytes.
  EXPECT_EQ(Byte_buf::fold_left([](int n, char) { return n + 1; }, 0, b), 4);
  auto seq = Byte_buf::to_seq(b);
  Byte_buf::append_string(b, "more");
  std::string got;
  while (auto ch = seq.next()) got += *ch;
  // The sequence reads the contents as they were at to_seq, so the appended "more" does not
  // appear.
  EXPECT_EQ(got, "abzz");
  auto o = Byte_buf::of_seq(std::string("hello"));
  // of_seq starts at capacity 32, which five bytes never exceed.
  EXPECT_EQ(Byte_buf::capacity(o), 32);
  EXPECT_EQ(Byte_buf::contents(o), "hello");
}

}  // namespace
