/*
 * Tests the Base64 module: the standard vectors in both alphabets and padding modes, random round
 * trips at every length up to 199, the exact failure texts, and the bound on `decode_into` output.
 * It also checks agreement with a plain reference rule on every short text made from a small
 * character set. `failure_of` turns a decoding `Invalid_argument` into its message so the cases
 * compare texts.
 */
#include "api/base/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kit/common/exn.hpp"

namespace {

namespace B = orvanex::api::Base64;
using B::Alphabet;
using B::Padding;

// The decoder's failure text, or nullopt when it succeeds.
std::optional<std::string> failure_of(const std::string& text, Alphabet a, Padding p) {
  try {
    (void)B::decode(text, a, p);
    // nullopt means decoding succeeded; exceptions of any other type propagate and fail the test.
    return std::nullopt;
  } catch (const orvanekit::common::Invalid_argument& e) {
    return e.message();
  }
}

TEST(Base64, Rfc4648Vectors) {
  struct Case {
    const char* bytes;
    const char* padded;
    const char* unpadded;
  };
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (Alphabet a : {Alphabet::Standard, Alphabet::Url_safe}) {
      EXPECT_EQ(B::encode(c.bytes, a, Padding::Padded), c.padded);
      EXPECT_EQ(B::encode(c.bytes, a, Padding::Unpadded), c.unpadded);
      EXPECT_EQ(B::decode(c.padded, a, Padding::Padded), c.bytes);
      // Padding optional: both forms give the same bytes.
      EXPECT_EQ(B::decode(c.padded, a, Padding::Unpadded), c.bytes);
      EXPECT_EQ(B::decode(c.unpadded, a, Padding::Unpadded), c.bytes);
    }
  }
}

TEST(Base64, AlphabetsDifferOnlyInTheLastTwoCharacters) {
  const std::string bytes("\xfb\xff\xbf\xde\xad\xbe\xef", 7);
  EXPECT_EQ(B::encode(bytes, Alphabet::Standard), "+/+/3q2+7w==");
  EXPECT_EQ(B::encode(bytes, Alphabet::Url_safe), "-_-_3q2-7w==");
  EXPECT_EQ(B::encode(bytes.substr(3), Alphabet::Url_safe, Padding::Unpadded), "3q2-7w");
  EXPECT_EQ(B::decode("+/+/3q2+7w=="), bytes);
  EXPECT_EQ(B::decode("-_-_3q2-7w==", Alphabet::Url_safe), bytes);
  // Each alphabet refuses the other's two characters.
  EXPECT_EQ(failure_of("-_-_3q2-7w==", Alphabet::Standard, Padding::Padded), "Malformed input");
  EXPECT_EQ(failure_of("+/+/3q2+7w==", Alphabet::Url_safe, Padding::Padded), "Malformed input");
  // 32 bytes are ten whole groups of three plus two bytes, so 10 * 4 + 3 = 43 characters unpadded,
  // or 44 with the last group padded to four.
  EXPECT_EQ(B::encoded_length(32, Padding::Unpadded), 43u);
  EXPECT_EQ(B::encoded_length(32, Padding::Padded), 44u);
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  std::mt19937 rng(7);
  for (std::size_t n = 0; n < 200; ++n) {
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    // The last length replaces the random data with the bytes 0 to 198 in order.
    if (n == 199)
      for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
    for (Alphabet a : {Alphabet::Standard, Alphabet::Url_safe})
      for (Padding p : {Padding::Padded, Padding::Unpadded}) {
        std::string text = B::encode(bytes, a, p);
        // `encoded_length` must give the exact output size for every length and mode.
        ASSERT_EQ(text.size(), B::encoded_length(n, p));
        ASSERT_EQ(B::decode(text, a, p), bytes) << text;
      }
  }
}

TEST(Base64, FailureTextFollowsOneRule) {
  struct Case {
    std::string_view text;
    Padding padding;
    const char* expected;
  };
  // Cases are grouped by the rule that fires; a bad character outranks every padding error, as
  // "=!" and "Zg=\xc3" show.
  const Case cases[] = {
      // A character outside the alphabet anywhere, whatever else is wrong.
      {"Zm9v!", Padding::Padded, "Malformed input"},
      {"Zm 9v", Padding::Padded, "Malformed input"},
      {"Zm9v\n", Padding::Padded, "Malformed input"},
      {std::string_view("Zm9vYmFy\0", 9), Padding::Padded, "Malformed input"},
      {"=!", Padding::Padded, "Malformed input"},
      {"Zg=\xc3", Padding::Padded, "Malformed input"},
      {"Zm9-", Padding::Padded, "Malformed input"},
      // Length not a multiple of four with padding required.
      {"Zg", Padding::Padded, "Wrong padding"},
      {"Zm8", Padding::Padded, "Wrong padding"},
      {"Zm9vY", Padding::Padded, "Wrong padding"},
      {"Zg=", Padding::Padded, "Wrong padding"},
      {"Zg===", Padding::Padded, "Wrong padding"},
      // "=" out of place, or too many of them.
      {"Z===", Padding::Padded, "Wrong padding"},
      {"====", Padding::Padded, "Wrong padding"},
      {"Zm=v", Padding::Padded, "Wrong padding"},
      {"Zg==Zm9v", Padding::Padded, "Wrong padding"},
      {"=m9vYmFy", Padding::Padded, "Wrong padding"},
      {"Zm9vYm=y", Padding::Padded, "Wrong padding"},
      // A final group of one character can stand for no byte.
      {"Zm9vY", Padding::Unpadded, "Wrong padding"},
      {"Z", Padding::Unpadded, "Wrong padding"},
      {"Zg=", Padding::Unpadded, "Wrong padding"},
      {"Zm9vY===", Padding::Unpadded, "Wrong padding"},
      // Bits left over below the last whole byte must be zero.
      {"Zh==", Padding::Padded, "Malformed input"},
      {"Zm9=", Padding::Padded, "Malformed input"},
      {"Zm9vYh", Padding::Unpadded, "Malformed input"},
      {"Zm9vYm9", Padding::Unpadded, "Malformed input"},
  };
  for (const auto& c : cases) {
    std::string text(c.text);
    SCOPED_TRACE(text);
    EXPECT_EQ(failure_of(text, Alphabet::Standard, c.padding), c.expected);
  }
}

// An independent, character-by-character statement of the rule in the
// decoder's header, to check the table-driven decoder against.
std::optional<std::string> reference_failure(const std::string& s, Alphabet a, Padding p) {
  // Checks run in this order: any character outside the alphabet other than '=' is Malformed
  // input, and then the trailing '=' run is counted. Padded mode then needs a length divisible by
  // four. An '=' before the trailing run, more than two pads, pads on a length not divisible by
  // four, or one data character in the final group is Wrong padding. Last, the spare low bits of
  // the final character must be zero.
  const std::string chars = a == Alphabet::Standard
                                ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (char c : s)
    if (c != '=' && chars.find(c) == std::string::npos) return "Malformed input";
  std::size_t n = s.size(), pads = 0;
  while (pads < n && s[n - 1 - pads] == '=') ++pads;
  std::size_t data = n - pads;
  if (p == Padding::Padded && n % 4 != 0) return "Wrong padding";
  if (s.substr(0, data).find('=') != std::string::npos) return "Wrong padding";
  if (pads > 2 || (pads > 0 && n % 4 != 0) || data % 4 == 1) return "Wrong padding";
  if (data % 4 != 0) {
    // Two data characters in the last group carry 12 bits for one byte, leaving 4 spare low bits
    // in the last character; three carry 18 bits for two bytes, leaving 2 spare.
    auto v = chars.find(s[data - 1]);
    if ((data % 4 == 2 && (v & 15) != 0) || (data % 4 == 3 && (v & 3) != 0))
      return "Malformed input";
  }
  return std::nullopt;
}

TEST(Base64, AgreesWithCharacterByCharacterRuleOnAllShortTexts) {
  // 'A' = 0, 'Q' = 16 (low four bits clear), 'E' = 4 (low two bits clear),
  // 'B' = 1, and characters that are valid in only one alphabet or in none.
  const std::string alphabet = "AQEB=!-+";
  // Each length from 0 to 5 is tried alone and after an 8-character valid prefix, so both a first
  // and a later group are covered.
  const std::string prefixes[] = {"", "Zm9vYmFy"};
  for (const auto& prefix : prefixes)
    for (std::size_t len = 0; len <= 5; ++len) {
      std::vector<std::size_t> idx(len, 0);
      for (;;) {
        std::string s = prefix;
        for (auto i : idx) s += alphabet[i];
        for (Alphabet a : {Alphabet::Standard, Alphabet::Url_safe})
          for (Padding p : {Padding::Padded, Padding::Unpadded})
            ASSERT_EQ(failure_of(s, a, p), reference_failure(s, a, p))
                << s << " alphabet " << int(a) << " padding " << int(p);
        // Advances `idx` like an odometer over the eight characters; once every digit has wrapped,
        // k reaches len and all 8^len texts have been tried, the empty text exactly once for len
        // 0.
        std::size_t k = 0;
        while (k < len && ++idx[k] == alphabet.size()) idx[k++] = 0;
        if (k == len) break;
      }
    }
}

TEST(Base64, BadCharacterDeepInsideALongTextIsFound) {
  // 30000 bytes encode to 40000 characters with no padding, so even position size - 5 lies inside
  // the data and an '=' there is out of place.
  std::string text = B::encode(std::string(30000, 'x'));
  for (std::size_t pos : {std::size_t{0}, std::size_t{17}, text.size() / 2, text.size() - 5}) {
    std::string bad = text;
    bad[pos] = '*';
    EXPECT_EQ(failure_of(bad, Alphabet::Standard, Padding::Padded), "Malformed input") << pos;
    bad[pos] = '=';
    EXPECT_EQ(failure_of(bad, Alphabet::Standard, Padding::Padded), "Wrong padding") << pos;
  }
}

TEST(Base64, DecodeIntoWritesWithinTheBound) {
  const std::string text = "Zm9vYmE=";
  // The one sentinel byte past `decoded_length_bound` must stay untouched, and the return value
  // counts the bytes written: five for "Zm9vYmE=".
  std::vector<unsigned char> out(B::decoded_length_bound(text.size()) + 1, 0xAA);
  std::size_t n = B::decode_into(text, out.data());
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "fooba");
  EXPECT_EQ(out.back(), 0xAA);
}

}  // namespace
