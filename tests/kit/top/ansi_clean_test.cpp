#include "kit/top/ansi_clean.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using orvanekit::Ansi_clean::remove_escape_codes;
namespace P = orvanekit::Ansi_clean::Parser;

TEST(AnsiClean, RemovesSequences) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"\x1b[31mred\x1b[0m", "red"},
      {"\x1b[31;1mbold\x1b[0m and \x1b[2Kline", "bold and line"},
      {"\x1bxy", "\x1bxy"},                 // ESC not followed by "[" stays, with the next byte
      {"a\x1b[31\nb", "ab"},                // cut by a bad byte: both dropped, scanning goes on
      {"tail\x1b", "tail"},                 // a lone ESC at the end
      {"tail\x1b[3", "tail"},               // an incomplete sequence at the end
      {"\x1b[\x7f" "after", "after"},       // DEL is not a sequence byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(remove_escape_codes(c.in), c.out) << c.in;
}

TEST(AnsiClean, TextWithoutEscapeIsReturnedAsIs) {
  std::string s(1000, 'x');
  EXPECT_EQ(remove_escape_codes(s), s);
}

TEST(AnsiClean, ScannerTokens) {
  std::string s = "a\x1b[1mb\x1b[3\n";
  P::t p = P::make(s);
  auto t1 = P::next(p);
  ASSERT_TRUE(std::holds_alternative<P::Char>(t1));
  EXPECT_EQ(std::get<P::Char>(t1).c, 'a');
  auto t2 = P::next(p);
  ASSERT_TRUE(std::holds_alternative<P::Escape>(t2));
  EXPECT_EQ(std::get<P::Escape>(t2).text, "\x1b[1m");
  EXPECT_EQ(std::get<P::Char>(P::next(p)).c, 'b');
  auto t4 = P::next(p);
  ASSERT_TRUE(std::holds_alternative<P::Error>(t4));
  EXPECT_EQ(std::get<P::Error>(t4).msg, "invalid char in escape sequence: '\\n'");
  EXPECT_EQ(std::get<P::Error>(t4).pos, s.size());
  EXPECT_TRUE(std::holds_alternative<P::End>(P::next(p)));

  std::string cut = "\x1b";
  P::t q = P::make(cut);
  auto e = P::next(q);
  ASSERT_TRUE(std::holds_alternative<P::Error>(e));
  EXPECT_EQ(std::get<P::Error>(e).msg, "unexpected end of input");

  std::string bad = "\x1b[\x01";
  P::t r = P::make(bad);
  EXPECT_EQ(std::get<P::Error>(P::next(r)).msg, "invalid char in escape sequence: '\\001'");
}

// Where a control sequence ends: the bytes 0x40 to 0x7E are final bytes, 0x20
// to 0x3F continue it, anything else (0x7F included) breaks it.
TEST(AnsiClean, FinalAndInvalidBytesAtTheEdges) {
  struct Case {
    unsigned char b;
    const char* error;  // null: the byte ends the sequence
  } cases[] = {
      {0x40, nullptr},
      {0x7E, nullptr},
      {0x7F, "invalid char in escape sequence: '\\127'"},
      {0x80, "invalid char in escape sequence: '\\128'"},
      {0x1F, "invalid char in escape sequence: '\\031'"},
  };
  for (const auto& c : cases) {
    std::string s = std::string("\x1b[1") + static_cast<char>(c.b) + "z";
    P::t p = P::make(s);
    auto tok = P::next(p);
    if (c.error == nullptr) {
      ASSERT_TRUE(std::holds_alternative<P::Escape>(tok)) << int(c.b);
      EXPECT_EQ(std::get<P::Escape>(tok).text, s.substr(0, 4)) << int(c.b);
    } else {
      ASSERT_TRUE(std::holds_alternative<P::Error>(tok)) << int(c.b);
      EXPECT_EQ(std::get<P::Error>(tok).msg, c.error) << int(c.b);
      EXPECT_EQ(std::get<P::Error>(tok).pos, 4u) << int(c.b);
    }
    EXPECT_EQ(std::get<P::Char>(P::next(p)).c, 'z') << int(c.b);
  }
  // 0x3F continues the sequence up to the next final byte.
  std::string cont = "\x1b[?25h!";
  P::t q = P::make(cont);
  EXPECT_EQ(std::get<P::Escape>(P::next(q)).text, "\x1b[?25h");
}

}  // namespace
