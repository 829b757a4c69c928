/*
 * Applies the escaping rule of the matching header byte by byte in `append_escaped`; the two
 * string-returning helpers reserve room, call it, and one adds the surrounding double quotes.
 */
#include "kit/pp/escape.hpp"

namespace orvanekit::pp {

void append_escaped(std::string& out, std::string_view s) {
  // The loop reads bytes as unsigned char, so bytes above 127 are not negative and reach the
  // decimal branch, e.g. 200 becomes \200.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      default:
        if (c >= 32 && c <= 126) {
          out += static_cast<char>(c);
        } else {
          out += '\\';
          // Hundreds, tens and units digits, so byte 7 gives \007.
          out += static_cast<char>('0' + c / 100);
          out += static_cast<char>('0' + (c / 10) % 10);
          out += static_cast<char>('0' + c % 10);
        }
    }
  }
}

std::string escaped_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  append_escaped(out, s);
  return out;
}

std::string quoted_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  append_escaped(out, s);
  out += '"';
  return out;
}

}  // namespace orvanekit::pp
