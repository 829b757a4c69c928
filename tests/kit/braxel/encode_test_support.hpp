// Helpers shared by the encoder tests: bytes as hexadecimal text, the bytes
// an encoder holds, and catching the failures the encoder raises.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"

namespace encode_support {

namespace E = orvanekit::braxel::Encode;
namespace I = orvanekit::braxel::Immediate;

// "62 15 42" -> the three bytes; anything but hex digits is ignored.
inline std::string unhex(const std::string& text) {
  std::string out;
  int hi = -1;
  for (char ch : text) {
    int v;
    if (ch >= '0' && ch <= '9')
      v = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      v = ch - 'A' + 10;
    else
      continue;
    if (hi < 0) {
      hi = v;
    } else {
      out += static_cast<char>(hi * 16 + v);
      hi = -1;
    }
  }
  return out;
}

// The bytes as lower-case hex pairs separated by spaces.
inline std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02x" : " %02x", c);
    out += buf;
  }
  return out;
}

// The unflushed bytes of an encoder.
inline std::string held(const E::t& e) { return orvanekit::bytes::Byte_buf::contents(e.buf); }

inline std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Whether f raises the assertion failure of encoder misuse.
inline bool asserts(const std::function<void()>& f) {
  try {
    f();
  } catch (const orvanekit::common::Assert_failure&) {
    return true;
  }
  return false;
}

// The message of the braxel codec error raised by f, or a marker.
inline std::string braxel_error(const std::function<void()>& f) {
  try {
    f();
  } catch (const orvanekit::common::Braxel_error& e) {
    return e.message();
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
  return "<no error>";
}

}  // namespace encode_support
