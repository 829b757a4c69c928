/*
 * Splits text into plain characters, complete escape sequences, errors and an end marker, and
 * rebuilds the text from the plain characters alone. `next` moves the scanner's position forward
 * by the bytes it consumes. `remove_escape_codes` calls it until End, so the bytes of escapes and
 * errors are both dropped.
 */
#include "kit/top/ansi_clean.hpp"

#include <cstdio>

namespace orvanekit::Ansi_clean {

namespace Parser {

namespace {

bool eof_(const t& p) noexcept { return p.pos >= p.s.size(); }
void junk_(t& p) noexcept { ++p.pos; }

// "%C": the byte as a quoted character literal.
std::string char_literal(unsigned char c) {
  switch (c) {
    case '\n': return "'\\n'";
    case '\t': return "'\\t'";
    case '\r': return "'\\r'";
    case '\b': return "'\\b'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    default: break;
  }
  // Other bytes print as a three-digit decimal escape; for example, 0x07 gives '\007'.
  if (c >= 0x20 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "'\\%03u'", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

token next(t& p) {
  if (eof_(p)) return End{};
  char c = p.s[p.pos];
  junk_(p);
  if (c != esc) return Char{c};
  // An ESC as the very last byte yields an Error, so `remove_escape_codes` drops it.
  if (eof_(p)) return Error{p.pos, "unexpected end of input"};
  // An ESC not followed by '[' comes back as a plain character. The byte after it is read on the
  // next call.
  if (p.s[p.pos] != '[') return Char{c};
  const std::size_t start = p.pos - 1;
  junk_(p);
  for (;;) {
    if (eof_(p)) return Error{p.pos, "unexpected end of input"};
    auto b = static_cast<unsigned char>(p.s[p.pos]);
    junk_(p);
    if (b >= 0x20 && b <= 0x3F) continue;
    if (b >= 0x40 && b <= 0x7E) return Escape{p.s.substr(start, p.pos - start)};
    return Error{p.pos, "invalid char in escape sequence: " + char_literal(b)};
  }
}

}  // namespace Parser

std::string remove_escape_codes(const std::string& s) {
  // With no ESC present there is nothing to strip, so the text is returned as it stands.
  if (s.find(esc) == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  Parser::t p = Parser::make(s);
  for (;;) {
    Parser::token tok = Parser::next(p);
    if (std::holds_alternative<Parser::End>(tok)) break;
    if (const auto* ch = std::get_if<Parser::Char>(&tok)) out += ch->c;
  }
  return out;
}

}  // namespace orvanekit::Ansi_clean
