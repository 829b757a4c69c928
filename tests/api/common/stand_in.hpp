// Stand-in parameters for the record tests: integers as terms, strings as
// types, and helpers over braxel bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/pp/pp.hpp"
#include "tests/support/support.hpp"

namespace stand_in {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Imm = orvanekit::braxel::Immediate;
using orvanekit::pp::Formatter;

using term = std::int64_t;
using ty = std::string;

inline const auto pp_term = [](Formatter& f, const term& n) { f.printf("%d", n); };
inline const auto pp_ty = [](Formatter& f, const ty& s) { f.string(s); };
// Writers ignore the encoder and return an immediate value.
inline const auto w_term = [](Enc::t&, const term& n) { return Imm::int64(n); };
inline const auto w_ty = [](Enc::t&, const ty& s) { return Imm::string(s); };
inline const auto r_term = [](Dec::t& d, Dec::offset o) -> term { return Dec::int64(d, o); };
inline const auto r_ty = [](Dec::t& d, Dec::offset o) -> ty { return Dec::string(d, o); };
inline const auto eq_term = [](const term& a, const term& b) { return a == b; };
inline const auto eq_ty = [](const ty& a, const ty& b) { return a == b; };
// Three-way comparisons return -1, 0 or 1, in the shape the compare_t_poly functions take.
inline const auto cmp_term = [](const term& a, const term& b) { return a < b ? -1 : (a > b ? 1 : 0); };
// Strings compare in std::string lexicographic order.
inline const auto cmp_ty = [](const ty& a, const ty& b) { return a < b ? -1 : (a > b ? 1 : 0); };

// Bytes from byte values.
inline std::string bytes(std::initializer_list<int> bs) {
  std::string s;
  // Only the low byte of each value is kept.
  for (int b : bs) s.push_back(static_cast<char>(b));
  return s;
}

// A document: the values, then the one-byte trailer naming `top`.
inline std::string doc(std::string body, std::int64_t top) {
  auto n = static_cast<std::int64_t>(body.size());
  // The trailer byte is the distance back from the trailer to `top`. For example, a 5-byte body
  // with top 1 gets the trailer 5 - 1 - 1 = 3. This value is not range-checked.
  body.push_back(static_cast<char>(n - top - 1));
  return body;
}

// Appends a Pointer to `target` (a one-byte pointer: within 15 bytes).
inline void ptr(std::string& s, std::int64_t target) {
  // n counts the bytes between the target and the new pointer byte. For example, with s.size() 4
  // and target 1, n is 2 and the byte pushed is 0xf2.
  std::int64_t n = static_cast<std::int64_t>(s.size()) - target - 1;
  if (n < 15) {
    s.push_back(static_cast<char>(0xf0 | n));
    return;
  }
  // In the long form, 0xff is followed by n - 15 in 7-bit groups, low group first, with the high
  // bit set on every group but the last. For example, n = 200 gives u = 185, which writes 0xb9 and
  // then 0x01.
  s.push_back(static_cast<char>(0xff));
  for (std::uint64_t u = static_cast<std::uint64_t>(n - 15);; u >>= 7) {
    if (u < 0x80) {
      s.push_back(static_cast<char>(u));
      break;
    }
    s.push_back(static_cast<char>(0x80 | (u & 0x7f)));
  }
}

using orvanex_test::encode;

using orvanex_test::decode;

using orvanex_test::codec_error;

// Upper-case hex with single spaces between bytes, the form the expected strings in these tests
// are written in.
inline std::string hex(const std::string& s) { return orvanex_test::hex(s, orvanex_test::Hex_case::upper, " "); }

}  // namespace stand_in
