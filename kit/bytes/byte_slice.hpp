// Byte slices: a window onto a shared byte array.
//
// A slice is the storage, the offset of the window's first byte and the
// window's length.  `create`, `of_string` and `sub` copy nothing: every slice
// made from one storage sees the same bytes, and keeps that storage alive (the
// storage is reference-counted, so a slice can never dangle).  Only
// `contents` copies.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/pp/pp.hpp"

namespace orvanekit::bytes {

// A fixed-size, shared, mutable byte array: the storage of slices and buffers.
// Copies of a `Bytes` share the same bytes.
class Bytes {
 public:
  Bytes() = default;
  // `n` uninitialised bytes.
  static Bytes create(std::int64_t n);
  // Takes over the string's bytes without copying them.
  static Bytes of_string(std::string s);
  // A fresh copy of the given bytes.
  static Bytes copy_of(std::string_view s);

  std::uint8_t* data() const noexcept { return data_; }
  std::int64_t size() const noexcept { return size_; }
  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(data_), static_cast<std::size_t>(size_)};
  }
  // Whether both name the very same storage.
  bool same_storage(const Bytes& other) const noexcept { return data_ == other.data_ && owner_ == other.owner_; }

 private:
  std::shared_ptr<void> owner_;
  std::uint8_t* data_ = nullptr;
  std::int64_t size_ = 0;
};

namespace Byte_slice {

struct t {
  Bytes bytes;           // the storage; shared, never copied by the operations here
  std::int64_t off = 0;  // index in `bytes` of the window's first byte
  std::int64_t len = 0;  // number of bytes in the window

  // Unchecked access to the window's first byte.
  const std::uint8_t* data() const noexcept { return bytes.data() + off; }
  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(bytes.data() + off), static_cast<std::size_t>(len)};
  }
};

namespace detail {
[[noreturn]] void out_of_bound();
[[noreturn]] void invalid_length();
[[noreturn]] void consuming_too_many();
}  // namespace detail

// "<slice len=N>": the bytes themselves are never shown.
void pp(pp::Formatter& f, const t& s);
std::string show(const t& s);

// A slice over `bytes` from `off`, of `len` bytes (default: the rest of the array).
t create(Bytes bytes, std::int64_t off = 0, std::optional<std::int64_t> len = std::nullopt);
// Sets `len`, then `off`, to 0; the storage stays.
void clear(t& s) noexcept;
// A slice over the whole string, whose bytes are taken over without a copy.
t of_string(std::string s);
inline std::int64_t len(const t& s) noexcept { return s.len; }

inline char get(const t& s, std::int64_t i) {
  if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(s.len)) detail::out_of_bound();
  return static_cast<char>(s.bytes.data()[s.off + i]);
}
inline void set(t& s, std::int64_t i, char c) {
  if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(s.len)) detail::out_of_bound();
  s.bytes.data()[s.off + i] = static_cast<std::uint8_t>(c);
}
// Drops the first `n` bytes of the window.
void consume(t& s, std::int64_t n);
// A fresh copy of the window's bytes.
std::string contents(const t& s);
// The same storage, window [i, i + n) of the given one.
t sub(const t& s, std::int64_t i, std::int64_t n);

// Byte-wise equality of the windows.
inline bool equal_contents(const t& a, const t& b) noexcept { return a.view() == b.view(); }

}  // namespace Byte_slice
}  // namespace orvanekit::bytes
