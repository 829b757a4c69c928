// Growable byte buffers.
//
// A buffer is a byte array used from its start, the count of bytes written and
// the array it was created with (to which `reset` returns).  It grows to
// 3 × capacity + 5, so appending byte by byte costs amortised constant time.
// Writers that know how many bytes they will store reserve once with
// `ensure_free` and then store with `add_char_unsafe_` or straight into
// `bytes.data() + len`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/bytes/byte_slice.hpp"

namespace orvanekit::bytes::Byte_buf {

// The largest capacity a buffer may reach.
inline constexpr std::int64_t max_capacity = (std::int64_t{1} << 57) - 9;

struct t {
  Bytes bytes;           // the storage; its size is the capacity
  std::int64_t len = 0;  // bytes 0 .. len - 1 are the contents
  Bytes initial;         // the storage made by `create`
};

namespace detail {
[[noreturn]] void bad_get();
[[noreturn]] void bad_set();
}  // namespace detail

t create(std::int64_t cap = 0);
inline std::int64_t length(const t& b) noexcept { return b.len; }
inline bool is_empty(const t& b) noexcept { return b.len == 0; }
inline std::int64_t capacity(const t& b) noexcept { return b.bytes.size(); }
inline std::int64_t free_space_(const t& b) noexcept { return b.bytes.size() - b.len; }
void clear(t& b) noexcept;
void reset(t& b) noexcept;

// min(max_capacity, 3 × capacity + 5)
std::int64_t grow_cap_(const t& b) noexcept;
// Moves the contents into a fresh storage of `m` bytes.
void grow_to_(t& b, std::int64_t m);
void grow_(t& b);

void ensure_cap(t& b, std::int64_t n);
inline void ensure_free(t& b, std::int64_t n) {
  if (free_space_(b) < n) ensure_cap(b, capacity(b) + n);
}
void shrink_to(t& b, std::int64_t n) noexcept;

inline void add_char_unsafe_(t& b, char c) noexcept {
  b.bytes.data()[b.len++] = static_cast<std::uint8_t>(c);
}
inline void add_char(t& b, char c) {
  if (b.len == capacity(b)) grow_(b);
  add_char_unsafe_(b, c);
}

// The written bytes as a slice over the current storage (no copy).
Byte_slice::t to_slice(const t& b);

void append_subbytes(t& b, const Bytes& s, std::int64_t i, std::int64_t n);
void append_bytes(t& b, const Bytes& s);
void append_substring(t& b, std::string_view s, std::int64_t i, std::int64_t n);
void append_string(t& b, std::string_view s);
// Appends the whole contents of a text buffer.
void append_buf(t& b, const std::string& text);
// `iter` is called with a consumer of chars.
template <class Iter>
void append_iter(t& b, Iter&& iter) {
  iter([&b](char c) { add_char(b, c); });
}
// Any range of chars, walked to its end.
template <class Seq>
void append_seq(t& b, Seq&& seq) {
  for (char c : seq) add_char(b, c);
}

inline char get(const t& b, std::int64_t i) {
  if (i < 0 || i >= b.len) detail::bad_get();
  return static_cast<char>(b.bytes.data()[i]);
}
inline char unsafe_get(const t& b, std::int64_t i) noexcept { return static_cast<char>(b.bytes.data()[i]); }
inline void set(t& b, std::int64_t i, char c) {
  if (i < 0 || i >= b.len) detail::bad_set();
  b.bytes.data()[i] = static_cast<std::uint8_t>(c);
}
inline void unsafe_set(t& b, std::int64_t i, char c) noexcept { b.bytes.data()[i] = static_cast<std::uint8_t>(c); }

t copy(const t& b);
std::string contents(const t& b);
std::string contents_bytes(const t& b);

// Visit the bytes written when the call starts, from the storage of that time.
template <class F>
void iter(F&& f, const t& b) {
  Bytes st = b.bytes;
  std::int64_t n = b.len;
  for (std::int64_t i = 0; i < n; ++i) f(static_cast<char>(st.data()[i]));
}
template <class A, class F>
A fold_left(F&& f, A a, const t& b) {
  Bytes st = b.bytes;
  std::int64_t n = b.len;
  for (std::int64_t i = 0; i < n; ++i) a = f(std::move(a), static_cast<char>(st.data()[i]));
  return a;
}
template <class K>
void to_iter(const t& b, K&& k) {
  iter(k, b);
}
template <class Iter>
t of_iter(Iter&& it) {
  t b = create(32);
  append_iter(b, it);
  return b;
}
template <class Seq>
t of_seq(Seq&& seq) {
  t b = create(32);
  append_seq(b, seq);
  return b;
}

// A lazy sequence over the bytes written at the time it was made, each read
// from that storage when reached.
class Seq {
 public:
  Seq(Bytes st, std::int64_t n) : st_(std::move(st)), n_(n) {}
  std::optional<char> next() {
    if (i_ >= n_) return std::nullopt;
    return static_cast<char>(st_.data()[i_++]);
  }

 private:
  Bytes st_;
  std::int64_t n_;
  std::int64_t i_ = 0;
};
Seq to_seq(const t& b);

}  // namespace orvanekit::bytes::Byte_buf
