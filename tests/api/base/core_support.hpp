// Helpers shared by the core vocabulary's tests: hand-made braxel bytes,
// codec round trips, captured failures and committed fixtures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "api/base/builtin_data.hpp"
#include "api/base/chash.hpp"
#include "api/base/cname.hpp"
#include "api/base/error_kinds.hpp"
#include "api/base/util_braxel.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/error.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/support/support.hpp"

namespace core_support {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;

// Start-up of the modules under test, once.
inline void init() {
  orvanekit::typereg::init();
  orvanex::api::Error_kinds::init();
  orvanex::api::Util_braxel::init();
  orvanex::api::Chash::init_module();
  orvanex::api::Cname::init();
  orvanex::api::Builtin_data::init();
}

inline std::string bytes(std::initializer_list<int> bs) {
  std::string s;
  for (int b : bs) s.push_back(static_cast<char>(b));
  return s;
}

// The values, then the trailer naming `top` as the top offset.
inline std::string doc(std::string body, std::int64_t top) {
  auto n = static_cast<std::int64_t>(body.size());
  body.push_back(static_cast<char>(n - top - 1));
  return body;
}

// A Blob of the 8 little-endian bytes of v.
inline std::string blob8(std::uint64_t v) {
  std::string s(1, static_cast<char>(0x58));
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

using orvanex_test::encode;

using orvanex_test::decode;

using orvanex_test::codec_error;

// (kind, message) of the structured error raised by f.
template <class F>
std::pair<std::string, std::string> structured_error(F&& f) {
  try {
    f();
  } catch (const orvanekit::error::Error_core::E& e) {
    return {e.err().kind.name, e.err().msg.msg};
  }
  return {"<no error>", ""};
}

inline std::string hex(const std::string& s) { return orvanex_test::hex(s, orvanex_test::Hex_case::lower); }

using orvanex_test::unhex;

// A committed fixture of tests/fixtures/api/.
inline std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/api/" + name); }

}  // namespace core_support
