// LEB128 varints: unsigned 64-bit integers in groups of 7 bits, least
// significant first, bit 7 set on every byte but the last; signed values go
// through the zigzag mapping first.
//
// Reading is strict: a varint has at most ten bytes and the tenth is 0x00 or
// 0x01, anything else is "leb128 varint is too long"; a varint that runs past
// the end of its slice is "out of bound".
#pragma once

#include <cstdint>
#include <utility>

#include "kit/bytes/byte_buf.hpp"
#include "kit/bytes/byte_slice.hpp"

namespace orvanekit::leb128 {

// Number of bytes of the varint of `v` (1 to 10).
inline int caml_ov_leb128_varint_size(std::uint64_t v) noexcept {
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Stores the varint of `v` at `b + off`; the caller has made room for
// `caml_ov_leb128_varint_size(v)` bytes.
inline void caml_ov_leb128_varint(std::uint8_t* b, std::int64_t off, std::uint64_t v) noexcept {
  std::uint8_t* p = b + off;
  while (v >= 0x80) {
    *p++ = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p = static_cast<std::uint8_t>(v);
}

// What a non-raising read returns when there is no varint to read.
enum Read_failure : int {
  varint_truncated = 0,  // the bytes end before the varint does ("out of bound")
  varint_too_long = -1,  // more than ten bytes, or a tenth above 0x01 ("leb128 varint is too long")
};

// Reads the varint at `p`, of which `avail` bytes may be read (avail may be
// 0 or negative: then there is nothing to read), without raising.  Stores
// the value and returns the number of bytes it occupies (1 to 10), or
// returns a `Read_failure` (0 or negative) and leaves `out` unspecified.
// Always inlined whole: a reader that looks ahead without failing reads
// many varints in a row, and a call for each one costs it more than the
// loop's size.
[[gnu::always_inline]] inline int try_read_varint(const std::uint8_t* p, std::int64_t avail,
                                                  std::uint64_t& out) noexcept {
  std::uint64_t v = 0;
  for (int i = 0;; ++i) {
    if (i >= avail) return varint_truncated;
    const std::uint8_t byte = p[i];
    if (i == 9) {
      // Bit 63 is all that is left: the tenth byte is 0 or 1 and ends the varint.
      if (byte > 1) return varint_too_long;
      out = v | (static_cast<std::uint64_t>(byte) << 63);
      return 10;
    }
    v |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      out = v;
      return i + 1;
    }
  }
}

namespace detail {
[[noreturn]] void out_of_bound();
[[noreturn]] void too_long();
// `try_read_varint` out of line, raising on its failures.
int read_slow(const std::uint8_t* p, std::int64_t avail, std::uint64_t& out);
}  // namespace detail

// The same as `try_read_varint`, raising Invalid_argument "out of bound" or
// "leb128 varint is too long" where it returns a failure.  Only the one-byte
// case, the decoder's commonest read, is inlined: one test and one load.
inline int read_varint(const std::uint8_t* p, std::int64_t avail, std::uint64_t& out) {
  if (avail > 0 && p[0] < 0x80) [[likely]] {
    out = p[0];
    return 1;
  }
  return detail::read_slow(p, avail, out);
}

namespace Decode {

inline std::int64_t decode_zigzag(std::uint64_t u) noexcept {
  return static_cast<std::int64_t>((u >> 1) ^ (std::uint64_t{0} - (u & 1)));
}

// Position `off` counts from the slice's own start.
int skip(const bytes::Byte_slice::t& s, std::int64_t off);
std::pair<std::uint64_t, int> u64(const bytes::Byte_slice::t& s, std::int64_t off);
std::pair<std::int64_t, int> i64(const bytes::Byte_slice::t& s, std::int64_t off);
std::pair<std::int64_t, int> int_truncate(const bytes::Byte_slice::t& s, std::int64_t off);
std::pair<std::int64_t, int> uint_truncate(const bytes::Byte_slice::t& s, std::int64_t off);

}  // namespace Decode

namespace Encode {

inline std::uint64_t encode_zigzag(std::int64_t v) noexcept {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
void u64(bytes::Byte_buf::t& b, std::uint64_t v);
void i64(bytes::Byte_buf::t& b, std::int64_t v);
void uint(bytes::Byte_buf::t& b, std::int64_t i);
void int_(bytes::Byte_buf::t& b, std::int64_t i);

}  // namespace Encode

}  // namespace orvanekit::leb128
