#include "api/eval/ordinal.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/base/error_kinds.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/error/error.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/support.hpp"

namespace {

namespace Ord = orvanex::api::eval::Ordinal;
namespace Cv = orvanex::api::eval::Custom_value;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;

struct Ordinal_suite : ::testing::Test {
  static void SetUpTestSuite() { Ord::init(); }
};
using CustomValue = Ordinal_suite;
using Ordinal = Ordinal_suite;

Ord::t I(long n) { return Ord::t::int_(mpz_class(n)); }
Ord::t C(Ord::t e, long c, Ord::t r) { return Ord::t::cons(std::move(e), mpz_class(c), std::move(r)); }
Ord::t omega() { return C(I(1), 1, I(0)); }

std::string encode(const Ord::t& v) {
  return E::encode_to_string([](E::t& e, const Ord::t& x) { return Ord::to_braxel(e, x); }, v);
}
std::string encode_in_large_stack(const Ord::t& v) {
  std::string out;
  orvanekit::common::run_with_large_stack([&] { out = encode(v); });
  return out;
}
Ord::t decode(std::string bytes) {
  return D::decode_string([](D::t& d, D::offset o) { return Ord::of_braxel(d, o); }, std::move(bytes));
}

TEST_F(Ordinal, PrintsInOmegaNotation) {
  struct Case {
    Ord::t v;
    const char* text;
  };
  const Case cases[] = {
      {I(7), "7"},
      {I(-3), "-3"},
      {omega(), "\xCF\x89"},
      {C(I(1), 1, I(1)), "\xCF\x89 + 1"},
      {C(I(2), 3, I(5)), "3\xC2\xB7\xCF\x89^2 + 5"},
      {C(I(0), 5, I(0)), "5\xC2\xB7\xCF\x89^0"},
      {C(I(1), 0, I(0)), "0\xC2\xB7\xCF\x89"},
      {C(omega(), 1, C(I(1), 2, I(0))), "\xCF\x89^(\xCF\x89) + 2\xC2\xB7\xCF\x89"},
      {C(I(3), 1, C(I(2), 1, I(0))), "\xCF\x89^3 + \xCF\x89^2"},
  };
  // Inside a box, as every caller prints them (a break hint outside every box
  // of a fresh formatter is laid out at the final flush, where it breaks).
  for (const auto& c : cases) {
    std::string s = orvanekit::pp::spf("@[%a@]", [](orvanekit::pp::Formatter& f, const Ord::t& v) { Ord::pp(f, v); }, c.v);
    EXPECT_EQ(s, c.text);
  }
  EXPECT_EQ(Ord::show(C(I(2), 3, I(5))), "3\xC2\xB7\xCF\x89^2\n+ 5");
  EXPECT_EQ(Ord::show(omega()), "\xCF\x89");
}

TEST_F(Ordinal, OmegaAndDotCountAsOneColumn) {
  // 30 terms "ω^k + " of 6 columns each would pass the margin if the two-byte
  // letters counted twice; they break at the same places as one-column text.
  Ord::t v = I(0);
  for (int k = 1; k <= 30; ++k) v = C(I(k % 10), 1, v);
  std::string s = Ord::show(v);
  std::size_t line_cols = 0, widest = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    if (s[i] == '\n') {
      line_cols = 0;
      continue;
    }
    if ((ch & 0xC0) != 0x80) ++line_cols;  // count code points
    if (line_cols > widest) widest = line_cols;
  }
  EXPECT_LE(widest, 78u);
  EXPECT_NE(s.find('\n'), std::string::npos);
}

TEST_F(Ordinal, RoundTripAndLayout) {
  Ord::t v = C(omega(), 3, C(I(2), 1, I(9)));
  Ord::t back = decode(encode(v));
  EXPECT_TRUE(Ord::equal(v, back));
  EXPECT_FALSE(Ord::equal(v, C(omega(), 3, C(I(2), 1, I(8)))));
  EXPECT_FALSE(Ord::equal(I(1), omega()));
  // Int 0: constructor 0 (kind 11) holding the empty blob.
  std::string b = encode(I(0));
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xB0);
}

// The fixture of the independent writer (tests/tools/fixture_eval.py): our
// writer gives the same bytes, our reader the same values.
std::string eval_fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/eval/" + name + ".bin"); }

std::string hex(const std::string& b) { return orvanex_test::hex(b, orvanex_test::Hex_case::lower, " "); }

TEST_F(Ordinal, MatchesTheIndependentWriter) {
  const std::vector<Ord::t> ords = {I(0),    I(7), I(-3), Ord::t::int_(mpz_class("18446744073709551616")),
                                    omega(), C(omega(), 3, C(I(2), 1, I(9))), C(I(0), 5, I(0))};
  const std::string fx = eval_fixture("ordinals");
  const std::string written = E::encode_to_string(
      [](E::t& e, const std::vector<Ord::t>& xs) { return E::list_of([](E::t& e2, const Ord::t& x) { return Ord::to_braxel(e2, x); }, e, xs); }, ords);
  EXPECT_EQ(hex(written), hex(fx));
  std::vector<Ord::t> back = D::decode_string([](D::t& d, D::offset o) { return D::list_of([](D::t& d2, D::offset io) { return Ord::of_braxel(d2, io); }, d, o); }, fx);
  ASSERT_EQ(back.size(), ords.size());
  for (std::size_t i = 0; i < ords.size(); ++i) EXPECT_TRUE(Ord::equal(back[i], ords[i])) << i;
  // One ordinal alone, byte by byte: the rest, then the exponent, then the
  // constructor [exponent; coefficient; rest].
  EXPECT_EQ(hex(encode(C(I(2), 3, I(5)))),
            hex(std::string("\xb0\x58\x0a\0\0\0\0\0\0\0\xb0\x58\x04\0\0\0\0\0\0\0"
                                      "\xc1\x03\xfb\x58\x06\0\0\0\0\0\0\0\xff\x10\x0d",
                                      35)));
}

TEST_F(Ordinal, ReaderFailures) {
  using mir_test::raw;
  namespace Z = orvanex::api::Util_braxel::Z;
  const std::string prefix =
      "Braxel: expected value of type t (defined in at File \"src/lib/eval/ordinal\", line 2, characters 0-101), got ";
  auto z = [](E::t& e) { return Z::to_braxel(e, mpz_class(1)); };
  const std::string bad[] = {
      raw([&](E::t& e) { return E::cstor(e, 1, {z(e), z(e)}); }),  // Cons with two arguments
      raw([&](E::t& e) { return E::cstor(e, 0, {}); }),             // a constant constructor
      raw([&](E::t& e) { return E::cstor(e, 2, {z(e)}); }),         // no third constructor
      raw([&](E::t& e) { return E::array(e, {z(e)}); }),
  };
  for (const auto& b : bad) {
    std::string m = mir_test::failure_of([&] { decode(b); });
    EXPECT_EQ(m.rfind(prefix, 0), 0u) << m;
  }
  // Extra arguments are ignored.
  Ord::t v = decode(raw([&](E::t& e) { return E::cstor(e, 0, {z(e), z(e)}); }));
  EXPECT_TRUE(Ord::equal(v, I(1)));
}

TEST_F(Ordinal, DeepChainsReadPrintAndRelease) {
  // A rest chain far deeper than the default stack would allow recursively.
  Ord::t v = I(0);
  for (int k = 0; k < 200000; ++k) v = C(I(1), 1, v);
  std::string bytes = encode_in_large_stack(v);
  orvanekit::common::run_with_large_stack([&] {
    Ord::t back = decode(bytes);
    EXPECT_TRUE(Ord::equal(v, back));
  });
  v = I(0);  // releasing the chain here must not recurse
}

TEST_F(CustomValue, NeverTravels) {
  Cv::t v = Cv::t::make(std::string("abc"), [](orvanekit::pp::Formatter& f, const std::string& s) { f.printf("<%s>", s); });
  EXPECT_EQ(orvanekit::pp::show([](orvanekit::pp::Formatter& f, const Cv::t& x) { Cv::pp(f, x); }, v), "<abc>");
  std::string w = mir_test::failure_of([&] {
    E::t e = E::create();
    Cv::to_braxel(e, v);
  });
  EXPECT_EQ(w.rfind("Error: SerializationError: Cannot convert custom value <abc>", 0), 0u) << w;
  EXPECT_NE(w.find("to braxel, typereg."), std::string::npos) << w;
  std::string r = mir_test::failure_of([&] {
    auto d = D::of_string(std::string());
    Cv::of_braxel(d, 12345);
  });
  EXPECT_EQ(r.rfind("Error: DeserializationError: Cannot deserialize custom value", 0), 0u) << r;
}

}  // namespace
