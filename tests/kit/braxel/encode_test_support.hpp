// Helpers shared by the encoder tests: bytes as hexadecimal text, the bytes
// an encoder holds, and catching the failures the encoder raises.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace encode_support {

namespace E = orvanekit::braxel::Encode;
namespace I = orvanekit::braxel::Immediate;

using orvanex_test::unhex;

// The bytes as lower-case hex pairs separated by spaces.
inline std::string hex(const std::string& bytes) { return orvanex_test::hex(bytes, orvanex_test::Hex_case::lower, " "); }

// The unflushed bytes of an encoder.
inline std::string held(const E::t& e) { return orvanekit::bytes::Byte_buf::contents(e.buf); }

using orvanex_test::rep;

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
  return orvanex_test::failure_or_other<orvanekit::common::Braxel_error>(f);
}

}  // namespace encode_support
