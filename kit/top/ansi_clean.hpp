// Removing ANSI terminal escape sequences (colour and cursor codes) from text.
//
// A control sequence is ESC "[" then parameter and intermediate bytes
// (0x20-0x3F) and one final byte (0x40-0x7E).  `remove_escape_codes` drops
// every such sequence, and also a sequence cut short by a bad byte (with that
// byte) or by the end of the text; an ESC not followed by "[" stays.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace orvanekit::Ansi_clean {

inline constexpr char esc = '\x1b';

namespace Parser {

struct t {
  std::string_view s;
  std::size_t pos = 0;
};

struct End {};
struct Char {
  char c;
};
struct Escape {
  std::string_view text;  // from ESC through the final byte
};
struct Error {
  std::size_t pos;  // the scanner's position after the bytes read
  std::string msg;
};
using token = std::variant<End, Char, Escape, Error>;

// A scanner at position 0 (the text must outlive it).
inline t make(std::string_view s) noexcept { return t{s, 0}; }
token next(t& p);

}  // namespace Parser

// The text without its escape sequences; s itself when it holds no ESC byte.
std::string remove_escape_codes(const std::string& s);

}  // namespace orvanekit::Ansi_clean
