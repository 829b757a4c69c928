// Reading single values: every header kind, numbers past the low nibble,
// pointers and refs, and the printed forms of decoded values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "tests/kit/braxel/decode_fixtures.hpp"

namespace {

using namespace decode_fixtures;

// Decodes the hex and prints the value at o; with auto_deref false, a pointer is shown as itself
// rather than as its target.
std::string read_show(const std::string& hex, D::offset o = 0, bool auto_deref = true) {
  auto d = dec(hex);
  return D::show(D::read(*d, o, auto_deref));
}

// Kinds 1 and 2 hold non-negative and negative integers. Low nibbles 0 to 14 are inline, and F
// escapes to a varint of n - 15. Kind 2 stores -value - 1, so 2F 01 is -(15 + 1) - 1 = -17. Kind 3
// reads four bytes after 30 and eight after 31 or 35.
TEST(DecodeValue, ImmediatesTable) {
  struct Case {
    const char* hex;
    const char* shown;
  } cases[] = {
      {"00", "False"},
      {"01", "True"},
      {"02", "Null"},
      {"10", "(Int 0L)"},
      {"1E", "(Int 14L)"},
      {"1F 00", "(Int 15L)"},
      {"1F 01", "(Int 16L)"},
      {"1F 9D 02", "(Int 300L)"},
      {"1F F0 FF FF FF FF FF FF FF 7F", "(Int 9223372036854775807L)"},
      {"20", "(Int -1L)"},
      {"2E", "(Int -15L)"},
      {"2F 00", "(Int -16L)"},
      {"2F 01", "(Int -17L)"},
      {"2F F0 FF FF FF FF FF FF FF 7F", "(Int -9223372036854775808L)"},
      {"31 00 00 00 00 00 00 F8 3F", "(Float 1.5)"},
      {"30 00 00 C0 3F", "(Float 1.5)"},
      {"35 00 00 00 00 00 00 F8 3F", "(Float 1.5)"},
      {"31 00 00 00 00 00 00 F0 3F", "(Float 1.)"},
      {"31 00 00 00 00 00 00 F0 7F", "(Float infinity)"},
      {"31 00 00 00 00 00 00 F0 FF", "(Float neg_infinity)"},
      {"31 01 00 00 00 00 00 F8 7F", "(Float nan)"},
      {"40", "(String <slice len=0>)"},
      {"53 01 02 03", "(Blob <slice len=3>)"},
      {"A2", "(Cstor0 2)"},
      {"AF 05", "(Cstor0 20)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_show(c.hex), c.shown) << c.hex;
}

// Offsets point inside the same buffers: in 62 15 42 68 69 04, offset 1 is the integer 5 and
// offset 2 the string "hi". C3 00 is a kind C header whose varint count is 0.
TEST(DecodeValue, CompoundsTable) {
  struct Case {
    const char* hex;
    D::offset at;
    const char* shown;
  } cases[] = {
      {"62 15 42 68 69 04", 0, "(Array <braxel.cursor :off=1 :num-items=2>)"},
      {"62 15 42 68 69 04", 1, "(Int 5L)"},
      {"62 15 42 68 69 04", 2, "(String <slice len=2>)"},
      {"72 41 61 11 41 62 00 06", 0, "(Dict <braxel.cursor :off=1 :num-items=2>)"},
      {"83 41 78 02", 0, "(Tag (3, 1))"},
      {"B1 17", 0, "(CstorN (1, <braxel.cursor :off=1 :num-items=1>))"},
      {"C0 02 01 02", 0, "(CstorN (0, <braxel.cursor :off=2 :num-items=2>))"},
      {"CF 05 02 11 12", 0, "(CstorN (20, <braxel.cursor :off=3 :num-items=2>))"},
      // Kind 12 with a count of 0 or 1 is accepted too.
      {"C3 00", 0, "(CstorN (3, <braxel.cursor :off=2 :num-items=0>))"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_show(c.hex, c.at), c.shown) << c.hex << " @" << c.at;
}

TEST(DecodeValue, StringSharesBufferBytes) {
  auto d = dec("62 15 42 68 69 04");
  auto v = D::read(*d, 2);
  auto& s = std::get<D::String>(v).s;
  EXPECT_EQ(s.view(), "hi");
  EXPECT_EQ(s.data(), d->mem() + 3);  // no copy
  // 4F 05 escapes the length to 15 + 5 = 20 bytes.
  auto big = dec("4F 05 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74");
  EXPECT_EQ(D::string(*big, 0), "abcdefghijklmnopqrst");
}

TEST(DecodeValue, PointersAndRefs) {
  // A chain: pointer at 2 -> pointer at 1 -> integer at 0.
  EXPECT_EQ(read_show("10 F0 F0", 2), "(Int 0L)");
  EXPECT_EQ(read_show("10 F0 F0", 2, false), "(Pointer 1)");
  // deref_rec returns the last offset reached after following pointers, so a non-pointer offset
  // comes back unchanged.
  auto d = dec("10 F0 F0");
  EXPECT_EQ(D::deref_rec(*d, 2), 0);
  EXPECT_EQ(D::deref_rec(*d, 0), 0);
  // A ref is a value of its own and is not followed.
  EXPECT_EQ(read_show("10 E0", 1), "(Ref 0)");
  // d is still 10 F0 F0. Without following, offset 2 reports Pointer; by default, the kind
  // reported is that of the final target.
  EXPECT_EQ(D::get_value_kind(*d, 2, false), D::value_kind::Pointer);
  EXPECT_EQ(D::get_value_kind(*d, 2), D::value_kind::Int);
}

// Kinds 9 and 13 are reserved and report Invalid. 05 reports Special even though read rejects it.
// Kinds B and C both report Cstor.
TEST(DecodeValue, ValueKinds) {
  struct Case {
    const char* hex;
    D::value_kind kind;
  } cases[] = {
      {"B1 17", D::value_kind::Cstor}, {"A2", D::value_kind::Cstor0},  {"93", D::value_kind::Invalid},
      {"D0", D::value_kind::Invalid},  {"21", D::value_kind::Int},     {"05", D::value_kind::Special},
      {"C0 00", D::value_kind::Cstor}, {"E0", D::value_kind::Ref},     {"83", D::value_kind::Tag},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(D::show_value_kind(D::get_value_kind(*d, 0, false)), D::show_value_kind(c.kind)) << c.hex;
  }
}

// skip_ returns the byte length of an item: header, any varint, then any payload. For example, 4F
// 05 plus 20 bytes gives 22. A pointer F5 is one byte and is not followed.
TEST(DecodeValue, SkipSizes) {
  struct Case {
    std::string hex;
    std::int64_t size;
  } cases[] = {
      {"1F 9D 02", 3},
      {"4F 05" + rep(" 00", 20), 22},
      {"30 00 00 00 00", 5},
      {"31 00 00 00 00 00 00 00 00", 9},
      {"F5", 1},
      {"05", 1},
      {"AF 80 01", 3},
  };
  for (const auto& c : cases) {
    auto d = dec(c.hex);
    EXPECT_EQ(D::skip_(*d, 0), c.size) << c.hex;
  }
  // Compound headers are refused whatever their count, and a reserved kind fails with the
  // decoder's first-byte error.
  struct Err {
    const char* hex;
    const char* msg;
  } errs[] = {
      {"62 10 10", "Braxel: decode.skip: cannot skip over array"},
      {"71 10 10", "Braxel: decode.skip: cannot skip over dict"},
      {"80 10", "Braxel: decode.skip: cannot skip over tag"},
      {"B0 10", "Braxel: decode.skip: cannot skip over cstor1"},
      {"C0 00", "Braxel: decode.skip: cannot skip over cstorN"},
      {"93", "Decode: invalid first byte 9/3 at 0: type is reserved"},
  };
  for (const auto& e : errs) {
    auto d = dec(e.hex);
    EXPECT_EQ(braxel_error([&] { D::skip_(*d, 0); }), e.msg) << e.hex;
  }
}

// Messages give the header's kind and low nibble in decimal, then the offset. 05 is kind 0 but is
// not accepted as a special value.
TEST(DecodeValue, InvalidBytes) {
  auto at10 = [](const char* b) { return dec("10 10 10 10 10 10 10 10 10 10 " + std::string(b)); };
  auto d1 = dec("05");
  EXPECT_EQ(braxel_error([&] { D::read(*d1, 0); }), "Decode: invalid first byte 0/5 at 0: expected special value");
  auto d2 = at10("93");
  EXPECT_EQ(braxel_error([&] { D::read(*d2, 10); }), "Decode: invalid first byte 9/3 at 10: type is reserved");
  auto d3 = at10("D0");
  EXPECT_EQ(braxel_error([&] { D::read(*d3, 10); }), "Decode: invalid first byte 13/0 at 10: type is reserved");
  // A pointer whose 64-bit delta wraps to -1 targets itself.
  auto d4 = dec("FF F0 FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(braxel_error([&] { D::read(*d4, 0); }),
            "invalid braxel: reading value at 0x0: refer to address 0x0 which doesn't come before");
  // At offset 17, the self-targeting pointer reports 0x11 both as the reading offset and as the
  // address.
  auto d5 = dec("10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 FF F0 FF FF FF FF FF FF FF FF 01");
  EXPECT_EQ(braxel_error([&] { D::read(*d5, 17); }),
            "invalid braxel: reading value at 0x11: refer to address 0x11 which doesn't come before");
}

// Printers need no decoder, so a cursor with a null decoder still prints; its fields are decoder,
// item count, then offset.
TEST(DecodeValue, Printers) {
  D::cursor c{nullptr, 1, 9};
  EXPECT_EQ(D::show(D::CstorN{1, c}), "(CstorN (1, <braxel.cursor :off=9 :num-items=1>))");
  EXPECT_EQ(D::show(D::Pointer{12}), "(Pointer 12)");
  EXPECT_EQ(D::show(D::Float{1e20}), "(Float 1e+20)");
  EXPECT_EQ(D::Array_cursor::show(D::cursor{nullptr, 2, 4}), "<braxel.cursor :off=4 :num-items=2>");
  EXPECT_EQ(D::show_value_kind(D::value_kind::Cstor0), "Cstor0");
  EXPECT_EQ(D::show_cstor_index(7), "7");
  EXPECT_EQ(orvanekit::braxel::Types::show_offset_for(orvanekit::braxel::Types::offset_for<int>{12}),
            "(Types.Offset_for 12)");
}

}  // namespace
