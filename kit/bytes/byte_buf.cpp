/*
 * Implements the growable byte buffer. Growth copies the written bytes into a larger array,
 * appends check their source range before growing, and reset returns to the array made at
 * creation.
 */
#include "kit/bytes/byte_buf.hpp"

#include <algorithm>
#include <cstring>

#include "kit/common/exn.hpp"

namespace orvanekit::bytes::Byte_buf {

namespace detail {
void bad_get() { common::invalid_arg("Byte_buf.get"); }
void bad_set() { common::invalid_arg("Byte_buf.set"); }
}  // namespace detail

namespace {
Bytes alloc(std::int64_t n) {
  if (n < 0 || n > max_capacity) common::invalid_arg("Bytes.create");
  return Bytes::create(n);
}
[[noreturn]] void bad_blit() { common::invalid_arg("Bytes.blit"); }
}  // namespace

t create(std::int64_t cap) {
  Bytes st = alloc(cap);
  // The fresh array is both the current storage and the initial one, so reset can return to it.
  return t{st, 0, st};
}

void clear(t& b) noexcept { b.len = 0; }

void reset(t& b) noexcept {
  b.len = 0;
  // This drops any grown storage as well as the contents.
  b.bytes = b.initial;
}

std::int64_t grow_cap_(const t& b) noexcept {
  std::int64_t c = capacity(b);
  // Saturating here keeps 3 × c + 5 from passing max_capacity. E.g. capacities grow 0 → 5 → 20 →
  // 65.
  if (c >= (max_capacity - 5) / 3) return max_capacity;
  return std::min(max_capacity, 3 * c + 5);
}

void grow_to_(t& b, std::int64_t m) {
  // An equal size means no growth is possible, as when grow_cap_ has already saturated at
  // max_capacity.
  if (m == capacity(b)) common::invalid_arg("byte_buf: cannot grow further");
  if (m < b.len) common::invalid_arg("Bytes.create");
  Bytes st = alloc(m);
  // Only the len written bytes move; the rest of the new storage is left as allocated.
  if (b.len > 0) std::memcpy(st.data(), b.bytes.data(), static_cast<std::size_t>(b.len));
  b.bytes = std::move(st);
}

void grow_(t& b) { grow_to_(b, grow_cap_(b)); }

void ensure_cap(t& b, std::int64_t n) {
  // Growing to at least the usual factor keeps a series of small requests at amortised cost.
  if (n > capacity(b)) grow_to_(b, std::max(n, grow_cap_(b)));
}

void shrink_to(t& b, std::int64_t n) noexcept {
  // This only ever shortens, and a negative n empties the buffer.
  if (n < b.len) b.len = std::max<std::int64_t>(n, 0);
}

Byte_slice::t to_slice(const t& b) { return Byte_slice::t{b.bytes, 0, b.len}; }

namespace {
void append_raw(t& b, const std::uint8_t* src, std::int64_t size, std::int64_t i, std::int64_t n) {
  // Writing the test as n > size - i avoids overflow in i + n.
  if (i < 0 || n < 0 || i > size || n > size - i) bad_blit();
  if (n == 0) return;
  // The buffer grows before the copy, to the larger of the exact need and the usual factor.
  if (b.len + n > capacity(b)) grow_to_(b, std::max(b.len + n, grow_cap_(b)));
  std::memmove(b.bytes.data() + b.len, src + i, static_cast<std::size_t>(n));
  b.len += n;
}
}  // namespace

void append_subbytes(t& b, const Bytes& s, std::int64_t i, std::int64_t n) {
  append_raw(b, s.data(), s.size(), i, n);
}
void append_bytes(t& b, const Bytes& s) { append_raw(b, s.data(), s.size(), 0, s.size()); }
void append_substring(t& b, std::string_view s, std::int64_t i, std::int64_t n) {
  append_raw(b, reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<std::int64_t>(s.size()), i, n);
}
void append_string(t& b, std::string_view s) { append_substring(b, s, 0, static_cast<std::int64_t>(s.size())); }
void append_buf(t& b, const std::string& text) { append_string(b, text); }

t copy(const t& b) {
  t r;
  r.bytes = Bytes::copy_of(b.bytes.view());
  r.len = b.len;
  // When the storage never grew, the copy keeps one array for both fields, as a fresh buffer does.
  if (b.bytes.same_storage(b.initial))
    r.initial = r.bytes;
  else
    r.initial = Bytes::copy_of(b.initial.view());
  return r;
}

std::string contents(const t& b) {
  return std::string(reinterpret_cast<const char*>(b.bytes.data()), static_cast<std::size_t>(b.len));
}
std::string contents_bytes(const t& b) { return contents(b); }

// The sequence holds the storage and length of this moment, so later appends are not seen.
Seq to_seq(const t& b) { return Seq(b.bytes, b.len); }

}  // namespace orvanekit::bytes::Byte_buf
