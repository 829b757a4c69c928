#include "kit/top/ansi_clean.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using orvanekit::Ansi_clean::remove_escape_codes;
namespace Parser = orvanekit::Ansi_clean::Parser;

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
  Parser::t p = Parser::make(s);
  auto t1 = Parser::next(p);
  ASSERT_TRUE(std::holds_alternative<Parser::Char>(t1));
  EXPECT_EQ(std::get<Parser::Char>(t1).c, 'a');
  auto t2 = Parser::next(p);
  ASSERT_TRUE(std::holds_alternative<Parser::Escape>(t2));
  EXPECT_EQ(std::get<Parser::Escape>(t2).text, "\x1b[1m");
  EXPECT_EQ(std::get<Parser::Char>(Parser::next(p)).c, 'b');
  auto t4 = Parser::next(p);
  ASSERT_TRUE(std::holds_alternative<Parser::Error>(t4));
  EXPECT_EQ(std::get<Parser::Error>(t4).msg, "invalid char in escape sequence: '\\n'");
  EXPECT_EQ(std::get<Parser::Error>(t4).pos, s.size());
  EXPECT_TRUE(std::holds_alternative<Parser::End>(Parser::next(p)));

  std::string cut = "\x1b";
  Parser::t q = Parser::make(cut);
  auto e = Parser::next(q);
  ASSERT_TRUE(std::holds_alternative<Parser::Error>(e));
  EXPECT_EQ(std::get<Parser::Error>(e).msg, "unexpected end of input");

  std::string bad = "\x1b[\x01";
  Parser::t r = Parser::make(bad);
  EXPECT_EQ(std::get<Parser::Error>(Parser::next(r)).msg, "invalid char in escape sequence: '\\001'");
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
    Parser::t p = Parser::make(s);
    auto tok = Parser::next(p);
    if (c.error == nullptr) {
      ASSERT_TRUE(std::holds_alternative<Parser::Escape>(tok)) << int(c.b);
      EXPECT_EQ(std::get<Parser::Escape>(tok).text, s.substr(0, 4)) << int(c.b);
    } else {
      ASSERT_TRUE(std::holds_alternative<Parser::Error>(tok)) << int(c.b);
      EXPECT_EQ(std::get<Parser::Error>(tok).msg, c.error) << int(c.b);
      EXPECT_EQ(std::get<Parser::Error>(tok).pos, 4u) << int(c.b);
    }
    EXPECT_EQ(std::get<Parser::Char>(Parser::next(p)).c, 'z') << int(c.b);
  }
  // 0x3F continues the sequence up to the next final byte.
  std::string cont = "\x1b[?25h!";
  Parser::t q = Parser::make(cont);
  EXPECT_EQ(std::get<Parser::Escape>(Parser::next(q)).text, "\x1b[?25h");
}

}  // namespace
