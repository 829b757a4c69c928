// Small builders for decoder tests: buffers written as hexadecimal text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace decode_fixtures {

namespace D = orvanekit::braxel::Decode;

using orvanex_test::unhex;

using orvanex_test::rep;

inline std::unique_ptr<D::t> dec(const std::string& hex, const D::Options& opts = {}) {
  return D::make(orvanekit::bytes::Byte_slice::of_string(unhex(hex)), opts);
}

// The message of the braxel codec error raised by f, or a marker.
inline std::string braxel_error(const std::function<void()>& f) {
  return orvanex_test::failure_or_other<orvanekit::common::Braxel_error>(f);
}

inline std::string invalid_arg(const std::function<void()>& f) {
  return orvanex_test::failure_or_other<orvanekit::common::Invalid_argument>(f);
}

}  // namespace decode_fixtures
