/*
 * Pins the Braxel form of arbitrary-precision integers and rationals. An integer travels as a blob
 * holding v = 2|z| + sign in little-endian bytes, and the tests check it byte for byte and by
 * round trip. A rational is a two-item array of such integers, normalised on reading. Further
 * tests cover rational equality and order with infinities and undef, the tag-6 and tag-7 wrappers,
 * and the type registry entries for the pair record and the tagged types.
 */
#include "api/base/util_braxel.hpp"

#include <gtest/gtest.h>

#include "tests/api/base/core_support.hpp"

namespace {

using namespace core_support;
namespace U = orvanex::api::Util_braxel;
namespace Z = orvanex::api::Util_braxel::Z;
namespace Q = orvanex::api::Util_braxel::Q;

class Util_braxel : public ::testing::Test {
 protected:
  void SetUp() override { core_support::init(); }
};

// Builds 2^n by shifting 1 left n bits, giving values just below and above 2^63 for the
// word-boundary cases.
mpz_class pow2(unsigned n) {
  mpz_class z = 1;
  z <<= n;
  return z;
}

TEST_F(Util_braxel, IntegersByteForByteAndBack) {
  struct Case {
    mpz_class z;
    std::string blob;  // the blob's bytes
  };
  // With v = 2|z| + sign, 1 gives v = 2 and -1 gives v = 3, while 2^63 needs v = 2^64, which
  // spills into a second 8-byte word. Zero is the empty blob, and an empty expected blob on a
  // nonzero value checks only the length.
  const Case cases[] = {
      {0, ""},
      {1, unhex("0200000000000000")},
      {-1, unhex("0300000000000000")},
      {pow2(62), unhex("0000000000000080")},
      {pow2(63) - 1, unhex("feffffffffffffff")},  // the largest magnitudes in one word
      {-(pow2(63) - 1), unhex("ffffffffffffffff")},
      {pow2(63), unhex("00000000000000000100000000000000")},
      {-pow2(63), unhex("01000000000000000100000000000000")},
      {mpz_class("-123456789012345678901234567890"), {}},
      {pow2(200) - 1, {}},
  };
  for (const auto& c : cases) {
    std::string s = encode(Z::to_braxel, c.z);
    if (!c.blob.empty() || c.z == 0) {
      // A top blob: header, bytes, trailer.
      std::string header = c.blob.size() < 15 ? bytes({0x50 | static_cast<int>(c.blob.size())})
                                              : bytes({0x5f, static_cast<int>(c.blob.size()) - 15});
      EXPECT_EQ(hex(s), hex(header + c.blob + bytes({static_cast<int>(header.size() + c.blob.size()) - 1})))
          << c.z.get_str();
    } else {
      // For the large values, removing three framing bytes must leave a payload of whole 8-byte
      // words.
      EXPECT_EQ((s.size() - 3) % 8, 0u) << c.z.get_str();  // whole words
    }
    EXPECT_EQ(decode(Z::of_braxel, s), c.z) << c.z.get_str();
  }
}

TEST_F(Util_braxel, IntegerReaderAcceptsAnyLength) {
  // Three bytes holding v = 5 give |z| = 2 with the sign bit set, so -2; a twelve-byte blob
  // holding v = 2 reads as 1.
  EXPECT_EQ(decode(Z::of_braxel, doc(bytes({0x53, 0x05, 0x00, 0x00}), 0)), -2);
  EXPECT_EQ(decode(Z::of_braxel, doc(bytes({0x51, 0x01}), 0)), 0);  // sign set, magnitude 0
  EXPECT_EQ(decode(Z::of_braxel, doc(bytes({0x5c, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0)), 1);
  EXPECT_EQ(codec_error([] { decode(Z::of_braxel, doc(bytes({0x11}), 0)); }),
            "Braxel: decode: expected blob at offset=0x0");
  EXPECT_EQ(Z::show(mpz_class(-42)), "-42");
}

// Setting extra raises the declared item count and appends one more element, which the rational
// reader must skip.
std::string pair_doc(std::uint64_t num_v, std::uint64_t den_v, int extra = 0) {
  // [Z; Z] with the blobs' raw v values (2|z| + sign).
  std::string s = bytes({0x62 + extra}) + blob8(num_v) + blob8(den_v);
  if (extra) s += bytes({0x11 + 98});
  return doc(s, 0);
}

TEST_F(Util_braxel, RationalsNormaliseOnReading) {
  struct Case {
    std::uint64_t num, den;  // as written: 2|z| + sign
    const char* shown;
  };
  // Reading moves the sign to the numerator and cancels common factors. A zero denominator yields
  // an infinity carrying the numerator's sign, and 0/0 yields undef.
  const Case cases[] = {
      {4, 8, "1/2"},     // [2; 4]
      {6, 13, "-1/2"},   // [3; -6]
      {10, 2, "5"},      // [5; 1]
      {2, 0, "+inf"},    // [1; 0]
      {15, 0, "-inf"},   // [-7; 0]
      {0, 0, "undef"},   // [0; 0]
      {0, 10, "0"},      // [0; 5]
  };
  for (const auto& c : cases) EXPECT_EQ(Q::show(decode(Q::of_braxel, pair_doc(c.num, c.den))), c.shown);
  EXPECT_EQ(Q::show(decode(Q::of_braxel, pair_doc(2, 4, 1))), "1/2");  // a third item is ignored
  // A one-item array runs out before the denominator is read.
  EXPECT_EQ(codec_error([] { decode(Q::of_braxel, doc(bytes({0x61, 0x50}), 0)); }), "Braxel: cursor: no more elements");
  EXPECT_EQ(codec_error([] { decode(Q::of_braxel, doc(bytes({0x50}), 0)); }),
            "Braxel: decode: expected array at offset=0x0");
}

TEST_F(Util_braxel, RationalsByteForByteAndBack) {
  Q::t half = Q::make(1, 2);
  // 1/2 is written as v values 2 and 4, followed by the trailer byte.
  EXPECT_EQ(hex(encode(Q::to_braxel, half)), hex(bytes({0x62}) + blob8(2) + blob8(4) + bytes({18})));
  Q::t zero = Q::make(0, 7);
  // 0/7 is stored normalised, with an empty blob for the zero numerator and a denominator of 1 (v
  // = 2).
  EXPECT_EQ(hex(encode(Q::to_braxel, zero)), hex(bytes({0x62, 0x50}) + blob8(2) + bytes({10})));
  for (const Q::t& q : {Q::make(-3, 4), Q::make(mpz_class("-98765432109876543210"), mpz_class("12345678901234567890123")),
                        Q::make(5, 0), Q::make(-5, 0), Q::of_z(pow2(100))}) {
    Q::t back = decode(Q::of_braxel, encode(Q::to_braxel, q));
    EXPECT_EQ(Q::compare(back, q), 0) << Q::show(q);
    EXPECT_EQ(Q::show(back), Q::show(q));
  }
  // undef is checked through its printed form because equal never holds for undef, not even
  // against itself.
  Q::t undef = Q::make(0, 0);
  EXPECT_EQ(Q::show(decode(Q::of_braxel, encode(Q::to_braxel, undef))), "undef");
}

TEST_F(Util_braxel, RationalEqualityAndOrder) {
  Q::t undef = Q::make(0, 0), ninf = Q::make(-2, 0), pinf = Q::make(3, 0);
  EXPECT_FALSE(Q::equal(undef, undef));
  EXPECT_TRUE(Q::equal(pinf, Q::make(1, 0)));
  EXPECT_TRUE(Q::equal(Q::make(2, 4), Q::make(-1, -2)));
  // undef sorts below -inf, and compare must return exactly -1, 0 or 1, including 0 for undef
  // against itself even though equal is false.
  const Q::t sorted[] = {undef, ninf, Q::make(-1000, 1), Q::make(-1, 3), Q::make(0, 1), Q::make(1, 3), Q::make(1, 2), pinf};
  for (std::size_t i = 0; i < std::size(sorted); ++i)
    for (std::size_t j = 0; j < std::size(sorted); ++j)
      EXPECT_EQ(Q::compare(sorted[i], sorted[j]), i < j ? -1 : (i > j ? 1 : 0)) << i << " " << j;
}

TEST_F(Util_braxel, TagsWrapTheElement) {
  auto w_str = [](Enc::t&, const std::string& s) { return orvanekit::braxel::Immediate::string(s); };
  auto r_str = [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); };
  // The tag wrapper takes the element writer as a parameter and applies it inside the tag.
  auto w6 = [&](Enc::t& e, const std::string& s) { return U::With_tag6::to_braxel(w_str, e, s); };
  std::string s6 = encode(w6, std::string("ab"));
  EXPECT_EQ(hex(s6), hex(bytes({0x86, 0x42, 'a', 'b', 0x03})));
  EXPECT_EQ(decode([&](Dec::t& d, Dec::offset o) { return U::With_tag6::of_braxel(r_str, d, o); }, s6), "ab");
  // A tag 6 read where a tag 7 is expected names the expected number.
  EXPECT_EQ(codec_error([&] { decode([&](Dec::t& d, Dec::offset o) { return U::With_tag7::of_braxel(r_str, d, o); }, s6); }),
            "expected a `tag(7, \xE2\x80\xA6)`");
  // An untagged string fails at offset 0, before the element reader runs.
  EXPECT_EQ(codec_error([&] { decode([&](Dec::t& d, Dec::offset o) { return U::With_tag7::of_braxel(r_str, d, o); },
                                     doc(bytes({0x41, 'x'}), 0)); }),
            "Braxel: decode: expected tag at offset=0x0");
  auto pp_s = [](orvanekit::pp::Formatter& f, const std::string& s) { f.printf("%S", s); };
  // The tagged printer prints only the element, with no trace of the tag.
  EXPECT_EQ(U::With_tag6::show_tagged(pp_s, std::string("q\"")), orvanekit::pp::show(pp_s, std::string("q\"")));
  auto eq = [](const std::string& a, const std::string& b) { return a == b; };
  // equal_tagged lifts an element equality to the tagged type.
  EXPECT_TRUE(U::With_tag7::equal_tagged(eq)("x", "x"));
}

TEST_F(Util_braxel, RegisteredDeclarations) {
  const auto& reg = orvanekit::typereg::global();
  // Looks up the pair record's registered declaration; its second field's type must print the same
  // as a bare Z.t.
  const auto* p = orvanekit::typereg::find(reg, "Orvanex_api__Util_braxel", "as_pair");
  ASSERT_NE(p, nullptr);
  const auto& rec = std::get<orvanekit::typereg::Ty_def::Record>(p->decl.def);
  ASSERT_EQ(rec.fields.size(), 2u);
  EXPECT_EQ(rec.fields[0].first, "num");
  EXPECT_EQ(orvanekit::typereg::Ty_expr::show(rec.fields[1].second),
            orvanekit::typereg::Ty_expr::show(orvanekit::typereg::Ty_expr::cstor("Z.t", {})));
  // Both tagged types are registered with exactly one type parameter.
  for (const char* n : {"With_tag7.t", "With_tag6.t"}) {
    const auto* e = orvanekit::typereg::find(reg, "Orvanex_api__Util_braxel", n);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->decl.params, std::vector<std::string>{"_tyreg_poly_a"});
  }
}

}  // namespace
