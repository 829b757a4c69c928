/*
 * Holds the out-of-line half of the varint codec: the raising slow read, the slice decoders and
 * the buffer encoders. Each decoder checks its start offset, reads through read_varint and returns
 * the value with the number of bytes it took. The signed decoders zigzag-decode that same unsigned
 * read. Each encoder sizes the varint, makes room, stores it at the buffer's current length and
 * then advances the length.
 */
#include "kit/leb128/leb128.hpp"

#include "kit/common/exn.hpp"

namespace orvanekit::leb128 {

namespace detail {
void out_of_bound() { common::invalid_arg("out of bound"); }
void too_long() { common::invalid_arg("leb128 varint is too long"); }

// Reached whenever the inline one-byte case does not apply, including avail <= 0, where
// try_read_varint reports varint_truncated and this raises "out of bound".
int read_slow(const std::uint8_t* p, std::int64_t avail, std::uint64_t& out) {
  const int n = try_read_varint(p, avail, out);
  if (n == varint_too_long) [[unlikely]]
    too_long();
  if (n == varint_truncated) [[unlikely]]
    out_of_bound();
  return n;
}
}  // namespace detail

namespace Decode {

namespace {
inline int read_at(const bytes::Byte_slice::t& s, std::int64_t off, std::uint64_t& v) {
  // Checked before the pointer arithmetic, so the pointer never goes before the data or past its
  // end. For example, with len 5 and off 5 this raises at once.
  if (off < 0 || off >= s.len) detail::out_of_bound();
  return read_varint(s.data() + off, s.len - off, v);
}
}  // namespace

int skip(const bytes::Byte_slice::t& s, std::int64_t off) {
  std::uint64_t v;
  return read_at(s, off, v);
}

std::pair<std::uint64_t, int> u64(const bytes::Byte_slice::t& s, std::int64_t off) {
  std::uint64_t v;
  int n = read_at(s, off, v);
  return {v, n};
}

std::pair<std::int64_t, int> i64(const bytes::Byte_slice::t& s, std::int64_t off) {
  auto [u, n] = u64(s, off);
  return {decode_zigzag(u), n};
}

// The native integer is 64 bits wide: nothing is cut.
std::pair<std::int64_t, int> int_truncate(const bytes::Byte_slice::t& s, std::int64_t off) { return i64(s, off); }

// Values above the signed maximum come out negative: a decoded 2^63 gives the most negative int64.
std::pair<std::int64_t, int> uint_truncate(const bytes::Byte_slice::t& s, std::int64_t off) {
  auto [u, n] = u64(s, off);
  return {static_cast<std::int64_t>(u), n};
}

}  // namespace Decode

namespace Encode {

void u64(bytes::Byte_buf::t& b, std::uint64_t v) {
  int n = caml_ov_leb128_varint_size(v);
  bytes::Byte_buf::ensure_free(b, n);
  // Writes from offset b.len; ensure_free has made room for n bytes there. For example, v = 300
  // takes 2 bytes, 0xAC then 0x02.
  caml_ov_leb128_varint(b.bytes.data(), b.len, v);
  b.len += n;
}
void i64(bytes::Byte_buf::t& b, std::int64_t v) { u64(b, encode_zigzag(v)); }
// A negative i is written as its unsigned bit pattern, so -1 takes the full ten bytes.
void uint(bytes::Byte_buf::t& b, std::int64_t i) { u64(b, static_cast<std::uint64_t>(i)); }
// Zigzag keeps small magnitudes short: -1 becomes 1 and 1 becomes 2, each one byte.
void int_(bytes::Byte_buf::t& b, std::int64_t i) { u64(b, encode_zigzag(i)); }

}  // namespace Encode

}  // namespace orvanekit::leb128
