/*
 * Tests the constant variant, which holds a float, string, arbitrary integer, rational,
 * approximate real, uid or bool. It pins the exact text that show and pp give each case, and the
 * rules for equality, order and hash. It checks the Braxel layout against a vocab fixture,
 * including sharing of repeated values, the reader's acceptance of 32-bit floats, and the reader's
 * failure messages. The helpers flt, str, z and q each build one constructor from plain C++
 * values.
 */
#include "api/base/const.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace C = orvanex::api::Const;
namespace Q = orvanex::api::Util_braxel::Q;

class Const : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

C::t flt(double x) { return C::Const_float{x}; }
C::t str(std::string s) { return C::Const_string{std::move(s)}; }
C::t z(const char* dec) { return C::Const_z{mpz_class(dec)}; }
C::t q(long n, long d) { return C::Const_q{Q::make(mpz_class(n), mpz_class(d))}; }

TEST_F(Const, Show) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    C::t c;
    std::string text;
  };
  // Floats print with at most 12 significant digits and a trailing '.' when integral. Strings
  // escape quotes, backslashes and control characters, and write bytes outside printable ASCII as
  // three-digit decimals. Rationals are reduced and print as "(n.0 /. d.0)", or as "n.0" when d is
  // 1. A zero denominator keeps only the numerator's sign, so 5/0 prints as 1/0.
  std::vector<Case> cases = {
      {flt(1.0), "1."},
      {flt(100.0), "100."},
      {flt(-0.0), "-0."},
      {flt(0.1), "0.1"},
      {flt(1.0 / 3.0), "0.333333333333"},
      {flt(1e12), "1e+12"},
      {flt(1e-5), "1e-05"},
      {flt(-2.5), "-2.5"},
      {flt(inf), "inf"},
      {flt(-inf), "-inf"},
      {flt(std::nan("")), "nan"},
      {flt(-std::nan("")), "nan"},
      {str("a\"b"), "\"a\\\"b\""},
      {str("\\\n\t\r\b"), "\"\\\\\\n\\t\\r\\b\""},
      {str(std::string("\xc3\x01\x7f ~", 5)), "\"\\195\\001\\127 ~\""},
      {str(""), "\"\""},
      {z("-7"), "-7"},
      {z("123456789012345678901234567890"), "123456789012345678901234567890"},
      {z("0"), "0"},
      {q(1, 2), "(1.0 /. 2.0)"},
      {q(-1, 3), "(-1.0 /. 3.0)"},
      {q(4, 1), "4.0"},
      {q(-2, 1), "-2.0"},
      {q(0, 5), "0.0"},
      {q(6, 4), "(3.0 /. 2.0)"},
      {q(5, 0), "(1.0 /. 0.0)"},
      {q(-5, 0), "(-1.0 /. 0.0)"},
      {q(0, 0), "(0.0 /. 0.0)"},
      {C::Const_real_approx{"3.14"}, "3.14"},
      {C::Const_uid{pers("x")}, "{ name = \"x\"; view = Persistent }"},
      {C::Const_bool{true}, "true"},
      {C::Const_bool{false}, "false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(C::show(c.c), c.text);
    EXPECT_EQ(orvanekit::pp::show(C::pp, c.c), c.text);
  }
}

TEST_F(Const, EqualityAndOrder) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // NaN never equals itself, yet compare treats two NaNs as equal and places NaN below every other
  // float, even -inf.
  EXPECT_FALSE(C::equal(flt(nan), flt(nan)));
  EXPECT_EQ(C::compare(flt(nan), flt(nan)), 0);
  EXPECT_LT(C::compare(flt(nan), flt(-inf)), 0);
  // 0.0 and -0.0 are equal, compare as 0 and hash alike.
  EXPECT_TRUE(C::equal(flt(0.0), flt(-0.0)));
  EXPECT_EQ(C::compare(flt(0.0), flt(-0.0)), 0);
  EXPECT_EQ(C::hash(flt(0.0)), C::hash(flt(-0.0)));
  // Across constructors, order follows constructor position: a bool is above any string and any
  // float is below any string, whatever their values.
  EXPECT_GT(C::compare(C::Const_bool{true}, str("")), 0);
  EXPECT_LT(C::compare(flt(1e300), str("")), 0);
  EXPECT_LT(C::compare(C::Const_bool{false}, C::Const_bool{true}), 0);
  EXPECT_LT(C::compare(str("ab"), str("b")), 0);
  EXPECT_LT(C::compare(z("-10"), z("3")), 0);
  // Rationals compare by value and are kept reduced, so 2/4 equals 1/2 and hashes the same.
  EXPECT_LT(C::compare(q(1, 3), q(1, 2)), 0);
  // A local uid sorts before a persistent one with the same name.
  EXPECT_LT(C::compare(C::Const_uid{local("a", 9)}, C::Const_uid{pers("a")}), 0);
  EXPECT_TRUE(C::equal(q(2, 4), q(1, 2)));
  EXPECT_EQ(C::hash(q(2, 4)), C::hash(q(1, 2)));
  EXPECT_TRUE(C::equal(C::Const_uid{pers("x")}, C::Const_uid{pers("x")}));
  EXPECT_EQ(C::hash(C::Const_uid{pers("x")}), C::hash(C::Const_uid{pers("x")}));
  // A string and an approximate real with the same text differ.
  EXPECT_FALSE(C::equal(str("1.5"), C::Const_real_approx{"1.5"}));
  EXPECT_LT(C::compare(str("1.5"), C::Const_real_approx{"1.5"}), 0);
}

// The list includes a repeated 1.0, both signed zeros, an integer too large for 64 bits and a
// rational with a zero denominator.
std::vector<C::t> fixture_consts() {
  return {flt(1.0),  str("a\"b"),          z("-7"),
          q(1, 2),   C::Const_real_approx{"3.14"}, C::Const_uid{pers("p")},
          C::Const_bool{true}, flt(1.0), flt(-0.0),
          flt(0.0),  z("1180591620717411303424"), q(-1, 0)};
}

TEST_F(Const, LayoutMatchesFixtureAndShares) {
  std::string doc = vocab_fixture("consts");
  auto consts = fixture_consts();
  EXPECT_EQ(hex(encode_list(C::to_braxel, consts)), hex(doc));
  // A 64-bit float in a one-argument constructor; the second 1.0 points to the first.
  EXPECT_EQ(hex(doc.substr(0, 10)), "b031000000000000f03f");
  auto back = decode_list(C::of_braxel, doc);
  ASSERT_EQ(back.size(), consts.size());
  // Values are compared through show, which tells -0.0 from 0.0 where equal would not.
  for (std::size_t i = 0; i < consts.size(); ++i) EXPECT_EQ(C::show(back[i]), C::show(consts[i])) << i;
  // 0.0 and -0.0 are not merged by the writer.
  EXPECT_TRUE(std::signbit(std::get<C::Const_float>(back[8]).f));
  EXPECT_FALSE(std::signbit(std::get<C::Const_float>(back[9]).f));
}

TEST_F(Const, ReaderAcceptsBothFloatWidths) {
  std::string doc = vocab_fixture("const_float32");
  C::t c = decode(C::of_braxel, doc);
  // The fixture holds 0.1 as a 32-bit float; the reader widens it, so the value is 0.1f as a
  // double, not 0.1.
  EXPECT_EQ(std::get<C::Const_float>(c).f, static_cast<double>(0.1f));
  // Written back in 64 bits.
  EXPECT_EQ(hex(encode(C::to_braxel, c)).substr(0, 4), "b031");
}

TEST_F(Const, ReaderFailures) {
  const std::string loc = "File \"src/core/const\", line 1, characters 0-235";
  // Constructor-level reader failures share this prefix, which names type t and its source
  // location and is followed by the raw shape found.
  auto msg = [&](const std::string& got) { return "expected value of type t (defined in at " + loc + "), got " + got; };
  auto of = [](std::string s) { return decode(C::of_braxel, std::move(s)); };
  EXPECT_EQ(codec_error([&] { of(bytes({0xb7, 0x01, 0x01})); }),
            msg("(CstorN (7, <braxel.cursor :off=1 :num-items=1>))"));
  EXPECT_EQ(codec_error([&] { of(bytes({0xa6, 0x00})); }), msg("(Cstor0 6)"));
  EXPECT_EQ(codec_error([&] { of(bytes({0xc1, 0x00, 0x01})); }), msg("(CstorN (1, <braxel.cursor :off=2 :num-items=0>))"));
  // An item that is not a constructor at all is reported by its shape, here True.
  EXPECT_EQ(codec_error([&] { of(bytes({0x01, 0x00})); }), msg("True"));
  // A wrong argument kind fails in the argument's reader.
  EXPECT_EQ(codec_error([&] { of(bytes({0xb1, 0x11, 0x01})); }), "Braxel: decode: expected string at offset=0x1");
  EXPECT_EQ(codec_error([&] { of(bytes({0xb6, 0x11, 0x01})); }), "Braxel: decode: expected bool at offset=0x1");
  // An integer with an empty blob is 0; extra arguments are ignored.
  EXPECT_EQ(C::show(of(bytes({0xb2, 0x50, 0x01}))), "0");
  EXPECT_EQ(C::show(of(bytes({0xc6, 0x02, 0x00, 0x01, 0x03}))), "false");
}

}  // namespace
