// Small builders for decoder tests: buffers written as hexadecimal text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"

namespace decode_fixtures {

namespace D = orvanekit::braxel::Decode;

// "62 15 42" -> the three bytes; spaces are ignored.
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

inline std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

inline std::unique_ptr<D::t> dec(const std::string& hex, const D::Options& opts = {}) {
  return D::make(orvanekit::bytes::Byte_slice::of_string(unhex(hex)), opts);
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

inline std::string invalid_arg(const std::function<void()>& f) {
  try {
    f();
  } catch (const orvanekit::common::Invalid_argument& e) {
    return e.message();
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
  return "<no error>";
}

}  // namespace decode_fixtures
