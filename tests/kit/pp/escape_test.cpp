// One escaping rule for quoted strings, shared by "%S" and the exception texts.
#include "kit/pp/escape.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/common/exn.hpp"
#include "kit/pp/pp.hpp"

namespace oc = orvanekit::common;
namespace pp = orvanekit::pp;

// Each case is checked through five paths that must all apply the same escaping.
TEST(Escape, TrickyBytes) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", ""},
      {std::string("\0", 1), "\\000"},
      {"\a", "\\007"},
      {"\b", "\\b"},
      {"\t", "\\t"},
      {"\n", "\\n"},
      {"\v", "\\011"},
      {"\f", "\\012"},
      {"\r", "\\r"},
      {"\x1b", "\\027"},
      {"\x1f", "\\031"},
      {" ", " "},
      {"\"", "\\\""},
      {"'", "'"},
      {"\\", "\\\\"},
      {"%@~", "%@~"},
      {"\x7e", "~"},
      {"\x7f", "\\127"},
      {"\x80", "\\128"},
      {"\xff", "\\255"},
      {"\xc3\xa9t\xc3\xa9", "\\195\\169t\\195\\169"},
      {"a\\n", "a\\\\n"},
  };
  for (const auto& c : cases) {
    // Names the case in any failure message.
    SCOPED_TRACE(c.out);
    const std::string q = std::string("\"") + c.out + "\"";
    EXPECT_EQ(pp::escaped_string(c.in), c.out);
    EXPECT_EQ(pp::quoted_string(c.in), q);
    std::string appended = "x";
    // Appending keeps the existing "x" and adds the escaped text after it.
    pp::append_escaped(appended, c.in);
    EXPECT_EQ(appended, std::string("x") + c.out);
    EXPECT_EQ(pp::spf("%S", c.in), q);
    // The exception text embeds the same quoted form as %S.
    EXPECT_EQ(oc::Failure(c.in).to_string(), "Failure(" + q + ")");
  }
}

// Every byte: printable ASCII other than `"` and `\` stays, the rest is escaped the same way by both users.
TEST(Escape, EveryByteAgrees) {
  // Covers all 256 byte values, one byte at a time.
  for (int b = 0; b < 256; ++b) {
    const std::string in(1, static_cast<char>(b));
    const std::string e = pp::escaped_string(in);
    EXPECT_EQ(pp::spf("%S", in), "\"" + e + "\"") << b;
    EXPECT_EQ(oc::Invalid_argument(in).to_string(), "Invalid_argument(\"" + e + "\")") << b;
    // Only printable ASCII other than the double quote and backslash stays unchanged.
    const bool plain = b >= 32 && b <= 126 && b != '"' && b != '\\';
    EXPECT_EQ(e == in, plain) << b;
    if (!plain) {
      // Every escaped form starts with a backslash.
      EXPECT_EQ(e[0], '\\') << b;
    }
  }
}
