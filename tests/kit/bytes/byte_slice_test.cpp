/*
 * Exercises Byte_slice, a window of offset and length over shared Bytes storage. Creation and sub
 * check that the window fits in the storage, and get and set check the index against the window.
 * sub shares storage with its parent, while contents copies the bytes out. consume moves the
 * window forward and clear empties it. A slice made by of_string keeps its storage alive for every
 * slice cut from it.
 */
#include "kit/bytes/byte_slice.hpp"

#include <gtest/gtest.h>

#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace orvanekit::bytes;
using orvanekit::common::Invalid_argument;

std::string invalid_text(const std::function<void()>& f) {
  return orvanex_test::failure_text<Invalid_argument>(f);
}

// Returns fresh storage on each call, so no test sees another's writes.
Bytes five() { return Bytes::copy_of("abcde"); }

TEST(ByteSlice, CreateBoundsAndShow) {
  auto empty = Byte_slice::create(Bytes::copy_of(""));
  EXPECT_EQ(Byte_slice::len(empty), 0);
  EXPECT_EQ(Byte_slice::show(empty), "<slice len=0>");

  // Without a length the window runs to the end: 5 - 2 = 3 bytes, starting at 'c'.
  auto s = Byte_slice::create(five(), 2);
  EXPECT_EQ(s.len, 3);
  EXPECT_EQ(Byte_slice::get(s, 0), 'c');
  EXPECT_EQ(Byte_slice::create(five(), 2, 3).len, 3);
  // Offset 2 plus length 4 is 6, one past the five bytes.
  EXPECT_EQ(invalid_text([] { Byte_slice::create(five(), 2, 4); }), "Bslice: invalid length");
  EXPECT_EQ(invalid_text([] { Byte_slice::create(five(), 2, -1); }), "Bslice: invalid length");
  EXPECT_EQ(invalid_text([] { Byte_slice::create(five(), 6); }), "Bslice: invalid length");
  EXPECT_EQ(invalid_text([] { Byte_slice::create(five(), -1); }), "Bslice: invalid length");
}

TEST(ByteSlice, GetSetBounds) {
  auto s = Byte_slice::create(five(), 1, 3);  // "bcd"
  EXPECT_EQ(Byte_slice::get(s, 2), 'd');
  // A very large index such as 2^62 must be rejected just as 3 and -1 are.
  for (std::int64_t i : {std::int64_t{3}, std::int64_t{-1}, std::int64_t{1} << 62}) {
    EXPECT_EQ(invalid_text([&] { Byte_slice::get(s, i); }), "Bslice: out of bound access") << i;
    EXPECT_EQ(invalid_text([&] { Byte_slice::set(s, i, 'x'); }), "Bslice: out of bound access") << i;
  }
  EXPECT_EQ(Byte_slice::contents(s), "bcd");
}

TEST(ByteSlice, SubSharesStorageAndContentsCopies) {
  auto s = Byte_slice::create(five());
  // The sub covers "bcd" of the same storage, so its index 1 is index 2 of s.
  auto sub = Byte_slice::sub(s, 1, 3);
  Byte_slice::set(sub, 1, 'X');
  EXPECT_EQ(Byte_slice::get(s, 2), 'X');
  // 2 + 3 = 5 ends exactly at the end of the storage, which is allowed.
  EXPECT_EQ(Byte_slice::sub(s, 2, 3).len, 3);
  auto e = Byte_slice::sub(s, 0, 0);
  EXPECT_EQ(e.len, 0);
  // An empty sub at offset 0 starts where its parent starts.
  EXPECT_EQ(e.off, s.off);
  // Offset 3 plus length 3 is 6, past the five bytes.
  EXPECT_EQ(invalid_text([&] { Byte_slice::sub(s, 3, 3); }), "Bslice: invalid length");
  EXPECT_EQ(invalid_text([&] { Byte_slice::sub(s, -1, 2); }), "Bslice: invalid length");

  // contents copies the bytes out, so the later set of 'Z' does not show in the copy.
  std::string copy = Byte_slice::contents(s);
  Byte_slice::set(s, 0, 'Z');
  EXPECT_EQ(copy, "abXde");
}

TEST(ByteSlice, ConsumeAndClear) {
  auto s = Byte_slice::create(five(), 1);
  // The window starts at offset 1 with 4 bytes; consuming all 4 leaves it empty at offset 5.
  Byte_slice::consume(s, 4);
  EXPECT_EQ(s.len, 0);
  EXPECT_EQ(s.off, 5);
  auto t = Byte_slice::create(five());
  EXPECT_EQ(invalid_text([&] { Byte_slice::consume(t, 6); }), "Bslice: consuming too many bytes");
  // A consume that asks for more bytes than the window holds fails and leaves both offset and
  // length as they were.
  EXPECT_EQ(t.len, 5);
  EXPECT_EQ(t.off, 0);
  Byte_slice::consume(t, 2);
  Byte_slice::clear(t);
  // clear resets the offset to 0 as well as the length, even after a consume.
  EXPECT_EQ(t.off, 0);
  EXPECT_EQ(t.len, 0);
  EXPECT_EQ(invalid_text([&] { Byte_slice::get(t, 0); }), "Bslice: out of bound access");
}

TEST(ByteSlice, OfStringKeepsStorageAlive) {
  Byte_slice::t s;
  {
    std::string text(100, 'q');
    s = Byte_slice::of_string(std::move(text));
  }
  auto sub = Byte_slice::sub(s, 50, 10);
  // Dropping both the source string and the parent slice still leaves sub readable, because the
  // slice's storage lives on while any slice refers to it.
  s = Byte_slice::t{};
  EXPECT_EQ(Byte_slice::contents(sub), std::string(10, 'q'));
}

}  // namespace
