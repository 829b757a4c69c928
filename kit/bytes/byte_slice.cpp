/*
 * Implements shared byte arrays and bounds-checked slices over them. A Bytes holds a data pointer,
 * a size and a shared owner that keeps the memory alive. A slice is such an array plus an offset
 * and a length, and consume and sub narrow it.
 */
#include "kit/bytes/byte_slice.hpp"

#include "kit/common/exn.hpp"

namespace orvanekit::bytes {

Bytes Bytes::create(std::int64_t n) {
  if (n < 0) common::invalid_arg("Bytes.create");
  Bytes b;
  // A size of zero allocates nothing and leaves the data pointer at its default.
  if (n > 0) {
    std::shared_ptr<std::uint8_t[]> p(new std::uint8_t[static_cast<std::size_t>(n)]);
    b.data_ = p.get();
    b.owner_ = std::move(p);
  }
  b.size_ = n;
  return b;
}

Bytes Bytes::of_string(std::string s) {
  Bytes b;
  if (s.empty()) return b;
  // The string is moved into shared ownership, so data_ points into memory that owner_ keeps
  // alive.
  auto p = std::make_shared<std::string>(std::move(s));
  b.data_ = reinterpret_cast<std::uint8_t*>(p->data());
  b.size_ = static_cast<std::int64_t>(p->size());
  b.owner_ = std::move(p);
  return b;
}

Bytes Bytes::copy_of(std::string_view s) {
  Bytes b = create(static_cast<std::int64_t>(s.size()));
  if (!s.empty()) std::memcpy(b.data(), s.data(), s.size());
  return b;
}

namespace Byte_slice {

namespace detail {
void out_of_bound() { common::invalid_arg("Bslice: out of bound access"); }
void invalid_length() { common::invalid_arg("Bslice: invalid length"); }
void consuming_too_many() { common::invalid_arg("Bslice: consuming too many bytes"); }
}  // namespace detail

void pp(pp::Formatter& f, const t& s) { f.printf("<slice len=%d>", s.len); }
std::string show(const t& s) { return "<slice len=" + std::to_string(s.len) + ">"; }

t create(Bytes bytes, std::int64_t off, std::optional<std::int64_t> len) {
  const std::int64_t size = bytes.size();
  // E.g. for size 10 and off 4 with no len, n is 6; a len of 7 fails because 7 > 6.
  if (off < 0 || off > size) detail::invalid_length();
  std::int64_t n;
  if (len) {
    n = *len;
    if (n < 0 || n > size - off) detail::invalid_length();
  } else {
    n = size - off;
  }
  return t{std::move(bytes), off, n};
}

void clear(t& s) noexcept {
  s.len = 0;
  // The underlying array is kept; only the window becomes empty.
  s.off = 0;
}

t of_string(std::string s) {
  Bytes b = Bytes::of_string(std::move(s));
  std::int64_t n = b.size();
  return t{std::move(b), 0, n};
}

void consume(t& s, std::int64_t n) {
  // Consuming advances the window's start and shortens it by the same amount.
  if (n < 0 || n > s.len) detail::consuming_too_many();
  s.off += n;
  s.len -= n;
}

std::string contents(const t& s) { return std::string(s.view()); }

t sub(const t& s, std::int64_t i, std::int64_t n) {
  // i is relative to the slice. E.g. for off 3 and len 5, sub(2, 3) gives off 5 and len 3.
  if (i < 0 || n < 0 || i > s.len || n > s.len - i) detail::invalid_length();
  return t{s.bytes, s.off + i, n};
}

}  // namespace Byte_slice
}  // namespace orvanekit::bytes
