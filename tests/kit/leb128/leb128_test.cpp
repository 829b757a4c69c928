/*
 * Tests the LEB128 varint codec: computing encoded sizes, writing unsigned and zigzag-signed
 * values into a growable byte buffer, and reading them back from byte slices at an offset. Encoded
 * bytes are compared as spaced uppercase hex. Decoders return the value with the number of bytes
 * consumed, and must reject truncated or over-long input with `Invalid_argument`. The last test
 * feeds the same raw bytes to the non-raising pointer reader and to the raising one. Both must
 * agree on size and value, and the first must return a failure code exactly where the second
 * raises the matching text.
 */
#include "kit/leb128/leb128.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace orvanekit;
using bytes::Byte_buf::t;
using orvanekit::common::Invalid_argument;

// Bytes are shown as uppercase pairs separated by one space, so 300 encoded reads "AC 02".
std::string hex(const std::string& s) { return orvanex_test::hex(s, orvanex_test::Hex_case::upper, " "); }

// Each int is narrowed to a single char, so only values 0..255 are meaningful here.
bytes::Byte_slice::t of_bytes(std::vector<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return bytes::Byte_slice::of_string(s);
}

// Yields the message of the `Invalid_argument` raised by f, so cases can be compared by text
// alone.
std::string invalid_text(const std::function<void()>& f) {
  return orvanex_test::failure_text<Invalid_argument>(f);
}

TEST(Leb128, VarintSize) {
  struct Case {
    std::uint64_t v;
    int size;
  } cases[] = {{0, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {(1ull << 63) - 1, 9}, {~0ull, 10}};
  for (auto c : cases) EXPECT_EQ(leb128::caml_ov_leb128_varint_size(c.v), c.size) << c.v;
}

TEST(Leb128, EncodeBytes) {
  auto enc = [](auto f) {
    t b = bytes::Byte_buf::create();
    f(b);
    return hex(bytes::Byte_buf::contents(b));
  };
  // 300 = 0b1_0010_1100: the low seven bits 0x2C with the continuation bit set give 0xAC, and 300
  // >> 7 = 2 gives the final 0x02.
  EXPECT_EQ(enc([](t& b) { leb128::Encode::u64(b, 300); }), "AC 02");
  EXPECT_EQ(enc([](t& b) { leb128::Encode::u64(b, 0); }), "00");
  EXPECT_EQ(enc([](t& b) { leb128::Encode::u64(b, ~0ull); }), "FF FF FF FF FF FF FF FF FF 01");
  // Zigzag maps -1 to 1, 1 to 2, -64 to 127 (one byte 0x7F) and 64 to 128, which already needs two
  // bytes "80 01".
  EXPECT_EQ(enc([](t& b) { leb128::Encode::i64(b, -1); }), "01");
  EXPECT_EQ(enc([](t& b) { leb128::Encode::i64(b, 1); }), "02");
  EXPECT_EQ(enc([](t& b) { leb128::Encode::i64(b, -64); }), "7F");
  EXPECT_EQ(enc([](t& b) { leb128::Encode::i64(b, 64); }), "80 01");
  // -5 is not zigzagged and takes the full ten bytes: 10 hex pairs plus 9 separating spaces make
  // 29 characters.
  EXPECT_EQ(enc([](t& b) { leb128::Encode::uint(b, -5); }).size(), 10u * 3 - 1);
}

TEST(Leb128, ZigzagRoundTrip) {
  const auto lo = std::numeric_limits<std::int64_t>::min();
  const auto hi = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t v : {lo, lo + 1, std::int64_t{-2}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, hi})
    EXPECT_EQ(leb128::Decode::decode_zigzag(leb128::Encode::encode_zigzag(v)), v);
  // Zigzag of the minimum int64 is (lo << 1) ^ (lo >> 63) = 0 ^ all-ones, the largest unsigned
  // value.
  EXPECT_EQ(leb128::Encode::encode_zigzag(lo), ~0ull);
}

TEST(Leb128, DecodeValuesAndCounts) {
  // The offset indexes into the slice, and the count covers only the varint's bytes: reading at 1
  // skips the leading 0x00 yet still reports 2.
  EXPECT_EQ(leb128::Decode::u64(of_bytes({0xAC, 0x02}), 0), (std::pair<std::uint64_t, int>{300, 2}));
  EXPECT_EQ(leb128::Decode::u64(of_bytes({0x00, 0xAC, 0x02}), 1), (std::pair<std::uint64_t, int>{300, 2}));
  EXPECT_EQ(leb128::Decode::skip(of_bytes({0x00, 0xAC, 0x02}), 1), 2);
  auto max = of_bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  EXPECT_EQ(leb128::Decode::u64(max, 0), (std::pair<std::uint64_t, int>{~0ull, 10}));
  EXPECT_EQ(leb128::Decode::i64(of_bytes({0x7F}), 0).first, -64);
  // The ten-byte maximum read as a signed result comes out as -1.
  EXPECT_EQ(leb128::Decode::uint_truncate(max, 0).first, -1);
  // A redundant tenth byte 0x00 is accepted.
  auto padded = of_bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
  EXPECT_EQ(leb128::Decode::u64(padded, 0), (std::pair<std::uint64_t, int>{1, 10}));
}

TEST(Leb128, MalformedInput) {
  struct Case {
    std::vector<int> bytes;
    std::int64_t off;
    const char* error;
  } cases[] = {
      {{}, 0, "out of bound"},
      {{0x80}, 0, "out of bound"},
      {{0x05}, 1, "out of bound"},
      {{0x05}, -1, "out of bound"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, 0, "leb128 varint is too long"},
      // The tenth byte may not continue either.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00}, 0, "leb128 varint is too long"},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, "leb128 varint is too long"},
  };
  // Every malformed case must fail identically through u64 and skip, so skipping validates as
  // strictly as decoding. Offsets past the end or negative are out of bound, as are an empty slice
  // and a lone continuation byte.
  for (const auto& c : cases) {
    auto s = of_bytes(c.bytes);
    EXPECT_EQ(invalid_text([&] { leb128::Decode::u64(s, c.off); }), c.error) << hex(bytes::Byte_slice::contents(s));
    EXPECT_EQ(invalid_text([&] { leb128::Decode::skip(s, c.off); }), c.error);
  }
  // The slice ends before its storage does: still out of bound.
  auto whole = of_bytes({0x05, 0xAC, 0x02});
  // The cut slice keeps only bytes 0..1, so at offset 1 the continuation bit of 0xAC points past
  // the slice even though 0x02 sits in the storage.
  auto cut = bytes::Byte_slice::sub(whole, 0, 2);
  EXPECT_EQ(invalid_text([&] { leb128::Decode::u64(cut, 1); }), "out of bound");
}

// The non-raising read against the raising one, on raw bytes of which only
// `avail` may be read: a size and value where both succeed, a failure code
// exactly where the raising read raises, with the matching text.
TEST(Leb128, TryReadAgreesWithRaisingRead) {
  // Sentinel meaning the whole byte string may be read; no case uses this value as a real limit.
  constexpr std::int64_t all = std::numeric_limits<std::int64_t>::min();
  // Nine 0xFF bytes carry 63 one bits, leaving room for just bit 63, so 0x01 is the only non-zero
  // tenth byte that may end the varint.
  const std::vector<int> nine_ff = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  auto with = [](std::vector<int> v, std::initializer_list<int> more) {
    v.insert(v.end(), more);
    return v;
  };
  struct Case {
    std::vector<int> bytes;
    std::int64_t avail;  // `all`: every byte
    int result;          // size, or a failure code
    std::uint64_t value;
  } cases[] = {
      {{0x00}, all, 1, 0},
      {{0x7F, 0xFF}, all, 1, 127},
      {{0xAC, 0x02}, all, 2, 300},
      // Redundant continuation bytes are not refused: 0 in two bytes, 1 in ten.
      {{0x80, 0x00}, all, 2, 0},
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, all, 10, 1},
      {with(nine_ff, {0x01}), all, 10, ~0ull},
      {with(nine_ff, {0x01, 0x05}), all, 10, ~0ull},
      // Truncated: nothing to read, or the bytes allowed end inside the varint.
      {{}, all, leb128::varint_truncated, 0},
      {{0x05}, 0, leb128::varint_truncated, 0},
      {{0x05}, -3, leb128::varint_truncated, 0},
      {{0x80}, all, leb128::varint_truncated, 0},
      {{0xAC, 0x02}, 1, leb128::varint_truncated, 0},
      {with(nine_ff, {0x01}), 9, leb128::varint_truncated, 0},
      // Too long: a tenth byte above 0x01, or one that continues.
      {with(nine_ff, {0x02}), all, leb128::varint_too_long, 0},
      {with(nine_ff, {0x80, 0x00}), all, leb128::varint_too_long, 0},
      {with(nine_ff, {0xFF, 0xFF, 0x00}), all, leb128::varint_too_long, 0},
  };
  for (const auto& c : cases) {
    std::string raw;
    for (int b : c.bytes) raw += static_cast<char>(b);
    SCOPED_TRACE(hex(raw) + (c.avail == all ? "" : ", avail " + std::to_string(c.avail)));
    const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
    // A limit such as 0 or -3 is passed through unchanged and must be reported as truncated, not
    // read.
    const std::int64_t avail = c.avail == all ? static_cast<std::int64_t>(raw.size()) : c.avail;
    std::uint64_t v = 0;
    // Success returns the positive byte count and sets v; failure codes fall in the else branch
    // below.
    EXPECT_EQ(leb128::try_read_varint(p, avail, v), c.result);
    if (c.result > 0) {
      EXPECT_EQ(v, c.value);
      std::uint64_t w = 0;
      EXPECT_EQ(leb128::read_varint(p, avail, w), c.result);
      EXPECT_EQ(w, c.value);
    } else {
      // Only `varint_too_long` maps to the "too long" text; every other failure code must raise
      // "out of bound".
      const char* error = c.result == leb128::varint_too_long ? "leb128 varint is too long" : "out of bound";
      EXPECT_EQ(invalid_text([&] { leb128::read_varint(p, avail, v); }), error);
    }
  }
}

}  // namespace
