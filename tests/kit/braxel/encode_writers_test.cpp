// Immediates and the encoder's header and immediate writers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/braxel/encode.hpp"
#include "tests/kit/braxel/encode_test_support.hpp"

namespace {

using namespace encode_support;
namespace Bb = orvanekit::bytes::Byte_buf;

// Writes one immediate into a fresh encoder and returns only the bytes it holds, with no trailer,
// so each expected string is exactly that immediate's encoding.
std::string written(const I::t& v) {
  E::t e = E::create();
  E::write_immediate(e, v);
  return hex(held(e));
}

// The table shows the byte layout. The high nibble of the first byte names the kind and the low
// nibble holds a small number. A low nibble of 15 means a varint follows, holding the number minus
// 15: 143 gives 1f, then 143 - 15 = 128 as the varint 80 01. A negative integer stores -1 - v, so
// -1 is 20 and -16 gives 15, hence 2f 00. Floats are 31 or 30 followed by 8 or 4 little-endian
// bytes. Strings, blobs and argument-less constructors use the same small-or-varint rule for their
// length or index.
TEST(EncodeImmediates, BytesOfEveryImmediate) {
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  struct Case {
    I::t v;
    std::string want;
  };
  const std::vector<Case> cases = {
      {I::null, "02"},
      {I::bool_(true), "01"},
      {I::bool_(false), "00"},
      {I::int_(0), "10"},
      {I::int_(14), "1e"},
      {I::int_(15), "1f 00"},
      {I::int_(16), "1f 01"},
      {I::int_(142), "1f 7f"},
      {I::int_(143), "1f 80 01"},
      {I::int_(300), "1f 9d 02"},
      {I::int_(i64max), "1f f0 ff ff ff ff ff ff ff 7f"},
      {I::int_(-1), "20"},
      {I::int_(-15), "2e"},
      {I::int_(-16), "2f 00"},
      {I::int_(-17), "2f 01"},
      {I::int_(i64min), "2f f0 ff ff ff ff ff ff ff 7f"},
      {I::float_(1.5), "31 00 00 00 00 00 00 f8 3f"},
      {I::float32(1.5), "30 00 00 c0 3f"},
      {I::float_(-0.0), "31 00 00 00 00 00 00 00 80"},
      {I::float_(std::numeric_limits<double>::infinity()), "31 00 00 00 00 00 00 f0 7f"},
      // A value that is not a single-precision number is rounded to one.
      {I::float32(0.1), "30 cd cc cc 3d"},
      {I::string(""), "40"},
      {I::string("hi"), "42 68 69"},
      {I::string(std::string(14, 'a')), "4e" + rep(" 61", 14)},
      {I::string(std::string(20, 'a')), "4f 05" + rep(" 61", 20)},
      {I::blob(std::string("\x01\x02\x03")), "53 01 02 03"},
      {I::blob(std::string()), "50"},
      {I::cstor0(2), "a2"},
      {I::cstor0(15), "af 00"},
      {I::cstor0(300), "af 9d 02"},
  };
  // The value is printed alongside a failing check so that the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(written(c.v), c.want) << I::show(c.v);
}

TEST(EncodeImmediates, ConstructorsAndPrinting) {
  EXPECT_TRUE(std::holds_alternative<I::False>(I::bool_(false)));
  EXPECT_EQ(std::get<I::Int>(I::int_(-1)).v, -1);
  EXPECT_EQ(std::get<I::Ref>(I::ref_for(orvanekit::braxel::Types::offset_for<int>{12})).off, 12);
  // A string immediate views the string's bytes; nothing is copied until written.
  I::t s = I::string("hello");
  EXPECT_EQ(std::get<I::String>(s).s.len, 5);

  EXPECT_EQ(I::show(I::null), "Null");
  EXPECT_EQ(I::show(I::bool_(true)), "True");
  EXPECT_EQ(I::show(I::int_(5)), "(Int 5L)");
  EXPECT_EQ(I::show(I::int_(-3)), "(Int -3L)");
  EXPECT_EQ(I::show(I::float_(1.0)), "(Float 1.)");
  EXPECT_EQ(I::show(I::float32(1.5)), "(Float32 1.5)");
  EXPECT_EQ(I::show(I::float_(-std::numeric_limits<double>::infinity())), "(Float neg_infinity)");
  EXPECT_EQ(I::show(I::string("hi")), "(String <slice len=2>)");
  EXPECT_EQ(I::show(I::blob(std::string("abc"))), "(Blob <slice len=3>)");
  EXPECT_EQ(I::show(I::ref_(4)), "(Ref 4)");
  EXPECT_EQ(I::show(I::pointer(12)), "(Pointer 12)");
  EXPECT_EQ(I::show(I::cstor0(2)), "(Cstor0 2)");

  // String and blob are distinct kinds even with identical bytes. Float equality is not IEEE ==:
  // 0.0 and -0.0 differ, and NaN equals NaN.
  EXPECT_TRUE(I::equal(I::string("ab"), I::string(std::string("ab"))));
  EXPECT_FALSE(I::equal(I::string("ab"), I::blob(std::string("ab"))));
  EXPECT_FALSE(I::equal(I::float_(0.0), I::float_(-0.0)));
  EXPECT_TRUE(I::equal(I::float_(std::nan("")), I::float_(std::nan(""))));
}

// write_immediate returns the offset of the value's first byte. The pointer at offset 3 to target
// 0 becomes f2, because its delta is 3 - 0 - 1 = 2.
TEST(EncodeWriters, OffsetsAndPointers) {
  E::t e = E::create();
  EXPECT_EQ(E::write_immediate(e, I::string("hi")), 0);
  EXPECT_EQ(hex(held(e)), "42 68 69");
  EXPECT_EQ(E::write_immediate(e, I::pointer(0)), 3);
  EXPECT_EQ(hex(held(e)), "42 68 69 f2");

  // A target one below the current offset has delta 0; the current offset
  // itself, or anything after it, is misuse and writes nothing.
  E::t p = E::create();
  // p now holds one byte at offset 0, so 0 is the only valid target. Targets 1, 7, a ref to 1 and
  // -1 all fail, and the buffer is left as "15".
  E::write_int64(p, 5);
  EXPECT_TRUE(asserts([&] { E::write_pointer(p, 1); }));
  EXPECT_TRUE(asserts([&] { E::write_ref(p, 7); }));
  EXPECT_TRUE(asserts([&] { E::write_immediate(p, I::ref_(1)); }));
  EXPECT_TRUE(asserts([&] { E::write_pointer(p, -1); }));
  EXPECT_EQ(hex(held(p)), "15");
  // A pointer at offset 1 to 0 has delta 0 (f0). The ref then at offset 2 to 0 has delta 1 (e1),
  // with e as the ref kind nibble.
  EXPECT_EQ(E::write_pointer(p, 0), 1);
  EXPECT_EQ(E::write_ref(p, 0), 2);
  EXPECT_EQ(hex(held(p)), "15 f0 e1");
}

// Negative numbers have no form in the nibble-and-varint header, so every header writer rejects
// them before writing a byte; internal_size staying 0 checks that.
TEST(EncodeWriters, NegativeHeaderNumbersAreMisuse) {
  E::t e = E::create();
  EXPECT_TRUE(asserts([&] { E::write_first_byte_and_int(e, orvanekit::braxel::Header_kind::Array, -1); }));
  EXPECT_TRUE(asserts([&] { E::write_cstor0(e, -2); }));
  EXPECT_TRUE(asserts([&] { E::write_immediate(e, I::cstor0(-1)); }));
  EXPECT_EQ(E::internal_size(e), 0);
  // The message is the one of an assertion, located in the encoder.
  try {
    E::write_cstor0(e, -2);
    FAIL();
  } catch (const orvanekit::common::Assert_failure& a) {
    // The recorded file is the encoder's source path, which shows that the check fires inside the
    // encoder and not in this test.
    EXPECT_EQ(a.file(), "src/braxel/encode");
  }
}

// Each writer returns the offset of its first byte, so the offsets step by the sizes written: null
// 1, bool 1, int 300 three bytes (1f 9d 02), float32 five, float nine, the one-byte string two.
TEST(EncodeWriters, HeaderWritersReturnPositions) {
  E::t e = E::create();
  EXPECT_EQ(E::write_null(e), 0);
  EXPECT_EQ(E::write_bool(e, true), 1);
  EXPECT_EQ(E::write_int64(e, 300), 2);
  EXPECT_EQ(E::write_float32(e, 1.5), 5);
  EXPECT_EQ(E::write_float(e, 1.5), 10);
  EXPECT_EQ(E::write_string_slice(e, orvanekit::bytes::Byte_slice::of_string("x")), 19);
  // 15 does not fit the low nibble, so it is written as escape 8f and varint 15 - 15 = 0.
  EXPECT_EQ(E::write_first_byte_and_int64(e, orvanekit::braxel::Header_kind::Tag, 15), 21);
  // With nothing flushed, base is 0 and a buffer position is its own offset.
  EXPECT_EQ(E::to_offset(e, 21), 21);
  EXPECT_EQ(hex(held(e)), "02 01 1f 9d 02 30 00 00 c0 3f 31 00 00 00 00 00 00 f8 3f 41 78 8f 00");
}

// A sink of the shape write_internal_data calls: output receives a byte buffer, a start and a
// length. The sink appends that range and counts the calls.
struct Collector {
  std::string got;
  int calls = 0;
  void output(const orvanekit::bytes::Bytes& b, std::int64_t start, std::int64_t len) {
    ++calls;
    got.append(b.view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len)));
  }
};

// The 100 one-byte integers are handed over in one output call, the last being 9 (0x19). The
// buffer then empties but base becomes 100, so later writes return offsets in the whole output and
// pointer deltas are measured against them.
TEST(EncodeWriters, FlushKeepsOffsetsOfTheWholeOutput) {
  E::t e = E::create();
  for (int i = 0; i < 100; ++i) E::write_int64(e, i % 10);
  Collector out;
  E::write_internal_data(e, out);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.got.size(), 100u);
  EXPECT_EQ(out.got[99], '\x19');
  EXPECT_EQ(E::internal_size(e), 0);
  EXPECT_EQ(e.base, 100);
  EXPECT_EQ(E::write_immediate(e, I::pointer(40)), 100);
  EXPECT_EQ(hex(held(e)), "ff 2c");  // 100 - 40 - 1 = 59 = 15 + 44
  // The pointer took two bytes (ff 2c), so the next value starts at 102, and 103 bytes exist in
  // all.
  EXPECT_EQ(E::write_immediate(e, I::int_(1)), 102);
  // Flushing an empty buffer hands over nothing and changes nothing.
  E::write_internal_data(e, out);
  E::write_internal_data(e, out);
  EXPECT_EQ(out.got.size(), 103u);
  EXPECT_EQ(e.base, 103);
}

TEST(EncodeWriters, CreateClearReset) {
  // Requested capacities under 32 are raised to 32, the default is 256, and larger requests are
  // kept as given.
  EXPECT_EQ(Bb::capacity(E::create(0).buf), 32);
  EXPECT_EQ(Bb::capacity(E::create(10).buf), 32);
  EXPECT_EQ(Bb::capacity(E::create().buf), 256);
  EXPECT_EQ(Bb::capacity(E::create(1000).buf), 1000);

  E::t e = E::create(0);
  for (int i = 0; i < 40; ++i) E::write_int64(e, 1);
  // Forty one-byte integers exceed the initial 32 bytes, so the buffer has grown.
  EXPECT_GT(Bb::capacity(e.buf), 32);
  const auto grown = Bb::capacity(e.buf);
  Collector out;
  E::write_internal_data(e, out);
  E::write_int64(e, 1);
  // clear drops the held bytes and sets base back to 0 but keeps the grown capacity; reset on 449
  // also returns the capacity to the initial 32.
  E::clear(e);
  EXPECT_EQ(E::internal_size(e), 0);
  EXPECT_EQ(e.base, 0);
  EXPECT_EQ(Bb::capacity(e.buf), grown);
  E::write_int64(e, 1);
  E::reset(e);
  EXPECT_EQ(E::internal_size(e), 0);
  EXPECT_EQ(Bb::capacity(e.buf), 32);
}

TEST(EncodeWriters, OffsetsOfTheirOwn) {
  E::t e = E::create();
  // A pointer already names an offset, so write_or_ref_immediate returns 7 and writes nothing.
  EXPECT_EQ(E::write_or_ref_immediate(e, I::pointer(7)), 7);
  EXPECT_EQ(E::internal_size(e), 0);
  auto five = [](E::t&, int) { return I::int_(5); };
  EXPECT_EQ(E::write_offset_for(e, five, 0), 0);
  EXPECT_EQ(hex(held(e)), "15");
  auto arr = [](E::t& en, int) { return E::array(en, {I::int_(1)}); };
  // For a writer that returns an immediate, write_offset_for writes it and returns its offset (0
  // here). For a compound writer it returns the compound's own offset, 1, and adds no pointer byte
  // after it.
  EXPECT_EQ(E::write_offset_for(e, arr, 0), 1);
  EXPECT_EQ(hex(held(e)), "15 61 11");
}

}  // namespace
