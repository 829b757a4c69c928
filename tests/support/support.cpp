/*
 * Implements the test helpers declared in the header: reading a committed file from the source
 * tree, hex and Base64 conversion in both directions, and repeating or indenting text. Each
 * function builds and returns a fresh string. The Base64 pair shares one alphabet table, in which
 * a character's index is its 6-bit value.
 */
#include "tests/support/support.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvanex_test {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for a non-hex character, which unhex treats as a character to skip.
int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::string source_file(std::string_view relative) {
  const char* root = std::getenv("ORVANEX_SOURCE_DIR");
  // The environment variable, when set, takes precedence over the compiled-in ORVANEX_SOURCE_DIR
  // path.
  std::string path = std::string(root != nullptr ? root : ORVANEX_SOURCE_DIR) + "/" + std::string(relative);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing file " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

std::string hex(std::string_view bytes, Hex_case letters, std::string_view sep) {
  const char* digits = letters == Hex_case::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += sep;
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string unhex(std::string_view text) {
  std::string out;
  // hi holds the first digit of a pair, or -1 when no digit is pending, so "6 2:15" gives 0x62
  // 0x15 and a trailing unpaired digit is dropped.
  int hi = -1;
  for (char ch : text) {
    const int v = hex_digit(ch);
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out += static_cast<char>(hi * 16 + v);
      hi = -1;
    }
  }
  return out;
}

std::string rep(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string shifted(std::string_view block, int by) {
  std::string out;
  for (char ch : block) {
    out += ch;
    if (ch == '\n') out.append(static_cast<std::size_t>(by), ' ');
  }
  return out;
}

std::string base64_encode(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(in[k])); };
  // Each whole group of three bytes becomes four digits, taking the 24 bits six at a time from the
  // top.
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  // One leftover byte gives two digits and "==": "a" (0x61) gives indexes 24 and 16, which is
  // "YQ==".
  if (i + 1 == in.size()) {
    const unsigned v = byte(i) << 16;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64_decode(std::string_view in) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : in) {
    // Decoding stops at the first padding character.
    if (c == '=') break;
    const char* p = std::char_traits<char>::find(kBase64, 64, c);
    if (p == nullptr) continue;
    // Only the low bits of v are read, so its overflow past 32 bits is harmless. For "YQ", v
    // becomes 24*64+16 = 1552, bits drops from 12 to 4, and 1552>>4 = 97 gives 'a'. Fewer than 8
    // leftover bits are dropped.
    v = (v << 6) | static_cast<unsigned>(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace orvanex_test
