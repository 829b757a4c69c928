// The braxel encoder.
//
// An encoder writes values into a growable byte buffer, children first: a
// writer of an immediate writes nothing and returns the immediate; a writer of
// a compound (array, dict, tag, constructor with arguments) writes the
// compound's header and items at the end of the buffer and returns the
// `Pointer` to it, which its caller stores as an item of its own parent.
// `finalize` ends the buffer with the entry-point trailer.
//
// Offsets handed out are offsets in the whole output: bytes already flushed
// with `write_internal_data` count (`base`), so pointers written after a
// flush still reach values flushed before it.
//
// Misuse by the calling code (a negative number for a header, a pointer or ref
// whose target is not before it, finishing on a top value outside the buffer)
// is an assertion failure (`common::Assert_failure`).  A compound writer that
// fails leaves the buffer as it was.
//
// The sharing table (`cache`) lets cached writers (sharing.hpp) write each
// distinct value once per encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/braxel/encode_immediate.hpp"
#include "kit/braxel/types.hpp"
#include "kit/bytes/byte_buf.hpp"

namespace orvanekit::braxel::Encode {

using offset = Types::offset;
using slice = Types::slice;
using cstor_index = std::int64_t;
using immediate = Immediate::t;

// The sharing table: (cache key identity, value) -> the immediate that stands
// for the value in this encoder's output.  Values of every cached type live in
// one table; the key identity keeps them apart and restores their type.
class Sharing_table {
 public:
  Sharing_table() : map_(8) {}

  void clear() noexcept { map_.clear(); }
  std::size_t size() const noexcept { return map_.size(); }

  // The immediate stored for a value equal (by `eq`) to x under key `id`.
  template <class T, class Eq>
  std::optional<immediate> find(std::int64_t id, std::size_t hash, const T& x, const Eq& eq) const {
    auto [lo, hi] = map_.equal_range(hash);
    for (auto it = lo; it != hi; ++it) {
      const Entry& e = it->second;
      if (e.id == id && eq(*static_cast<const T*>(e.value.get()), x)) return e.imm;
    }
    return std::nullopt;
  }
  template <class T>
  void add(std::int64_t id, std::size_t hash, const T& x, immediate v) {
    map_.emplace(hash, Entry{id, std::make_shared<const T>(x), std::move(v)});
  }

 private:
  struct Entry {
    std::int64_t id;
    std::shared_ptr<const void> value;  // a T, T being the type of key `id`
    immediate imm;
  };
  std::unordered_multimap<std::size_t, Entry> map_;
};

// An encoder owns its buffer: it can be moved but not copied (a copy would
// share the buffer's storage).
struct t {
  bytes::Byte_buf::t buf;  // bytes written and not yet flushed
  offset base = 0;         // bytes already flushed: the offset of buf's byte 0
  Sharing_table cache;

  t() = default;
  t(const t&) = delete;
  t& operator=(const t&) = delete;
  t(t&&) noexcept = default;
  t& operator=(t&&) noexcept = default;
};

// A writer of values of type T.
template <class T>
using writer = std::function<immediate(t&, const T&)>;

// ---------------------------------------------------------------------------
// Life cycle.

// A buffer of capacity min(max(cap, 32), maximum), base 0, empty sharing table.
t create(std::int64_t cap = 256);
// Length 0 (storage kept), sharing table emptied, base 0.
void clear(t& e) noexcept;
// As `clear`, and the storage goes back to the one made at creation.
void reset(t& e) noexcept;
// Bytes in the buffer, not yet flushed.
inline std::int64_t internal_size(const t& e) noexcept { return e.buf.len; }

// Hands the buffer's bytes to `out.output(storage, 0, length)`, where storage
// is the buffer's `bytes::Bytes`, then empties the buffer and adds the length
// to `base`.
template <class Output>
void write_internal_data(t& e, Output& out) {
  const std::int64_t n = e.buf.len;
  out.output(e.buf.bytes, std::int64_t{0}, n);
  bytes::Byte_buf::clear(e.buf);
  e.base += n;
}
inline void ignore_offset(offset) noexcept {}

// ---------------------------------------------------------------------------
// Header and immediate writers.  Each writes at the end of the buffer and
// returns the buffer position of its first byte; `to_offset` makes that an
// offset.

inline offset to_offset(const t& e, std::int64_t pos) noexcept { return e.base + pos; }
// The offset the next byte will have.
inline offset current_offset(const t& e) noexcept { return e.base + e.buf.len; }

// The header byte (kind << 4 | n) for n < 15, else (kind << 4 | 15) and the
// varint of n − 15.  n must not be negative.
std::int64_t write_first_byte_and_int(t& e, Header_kind kind, std::int64_t n);
std::int64_t write_first_byte_and_int64(t& e, Header_kind kind, std::int64_t n);
std::int64_t write_null(t& e);
std::int64_t write_bool(t& e, bool b);
std::int64_t write_int64(t& e, std::int64_t v);
inline std::int64_t write_int(t& e, std::int64_t v) { return write_int64(e, v); }
std::int64_t write_float32(t& e, double f);
std::int64_t write_float(t& e, double f);
std::int64_t write_string_slice(t& e, const slice& s);
std::int64_t write_blob_slice(t& e, const slice& s);
std::int64_t write_cstor0(t& e, cstor_index i);
std::int64_t write_pointer(t& e, offset o);
std::int64_t write_ref(t& e, offset o);
// Writes the immediate alone; returns its offset (not its position).
offset write_immediate(t& e, const immediate& v);
// The target of a `Pointer` (nothing written), else `write_immediate`.
offset write_or_ref_immediate(t& e, const immediate& v);
// An offset of its own for the value x written by f.
template <class F, class X>
offset write_offset_for(t& e, F&& f, const X& x) {
  return write_or_ref_immediate(e, f(e, x));
}

// ---------------------------------------------------------------------------
// Compound writers.  Items are immediates, written right after the header;
// each writer returns the `Pointer` to the header it wrote (P).

// Kind 8 with n, then the item.
immediate tag(t& e, std::int64_t n, const immediate& item);
// Kind 6 with the count, then the items.
immediate array(t& e, std::span<const immediate> items);
immediate array(t& e, std::initializer_list<immediate> items);
// Lists are written as arrays.
inline immediate list(t& e, std::span<const immediate> items) { return array(e, items); }
inline immediate list(t& e, std::initializer_list<immediate> items) { return array(e, items); }
// Builds the n items first (f: index -> immediate, may write compounds), then `array`.
template <class F>
immediate array_init(t& e, std::int64_t n, F&& f) {
  std::vector<immediate> items;
  if (n > 0) items.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) items.push_back(f(i));
  return array(e, items);
}
// iter is called with a consumer of immediates; the items collected, then `list`.
template <class Iter>
immediate array_iter(t& e, Iter&& iter) {
  std::vector<immediate> items;
  iter([&items](immediate v) { items.push_back(std::move(v)); });
  return array(e, items);
}
// Writes each element with f (in order), then the array of the results.
template <class F, class Range>
immediate list_of(F&& f, t& e, const Range& xs) {
  std::vector<immediate> items;
  for (const auto& x : xs) items.push_back(f(e, x));
  return array(e, items);
}

using pair = std::pair<immediate, immediate>;
// Kind 7 with the pair count, then key and value of each pair.
immediate dict_list(t& e, std::span<const pair> pairs);
immediate dict_list(t& e, std::initializer_list<pair> pairs);
// Builds the n pairs first (f: index -> pair), then `dict_list`.
template <class F>
immediate dict(t& e, std::int64_t n, F&& f) {
  std::vector<pair> pairs;
  if (n > 0) pairs.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) pairs.push_back(f(i));
  return dict_list(e, pairs);
}
template <class Iter>
immediate dict_iter(t& e, Iter&& iter) {
  std::vector<pair> pairs;
  iter([&pairs](pair p) { pairs.push_back(std::move(p)); });
  return dict_list(e, pairs);
}

// No argument: `Cstor0` i, nothing written.  One: kind 11 with i, then the
// argument.  More: kind 12 with i, the count as a varint, then the arguments.
immediate cstor(t& e, cstor_index i, std::span<const immediate> args);
immediate cstor(t& e, cstor_index i, std::initializer_list<immediate> args);

// ---------------------------------------------------------------------------
// The entry point.

// Writes the top value when it is not a pointer, then the trailer (with
// pointers in between while the distance would exceed 250).  Returns a slice
// over the buffer's unflushed bytes, sharing its storage.
slice finalize(t& e, const immediate& top);
// As `finalize`, returning a copy of those bytes.
std::string finalize_copy(t& e, const immediate& top);

struct Encode_options {
  // End the buffer with the top value and the trailer.  Without it the top
  // value is still written when it is not a pointer, but no trailer follows.
  bool finalize = true;
  // The encoder to use (it is reset first); a fresh one of capacity 256 when null.
  t* encoder = nullptr;
};

// The bytes of x written by f (encoder, value -> immediate).
template <class F, class X>
std::string encode_to_string(F&& f, const X& x, const Encode_options& opts = {});

namespace detail {
std::string finish_string(t& e, const immediate& v, bool finalize);
}

template <class F, class X>
std::string encode_to_string(F&& f, const X& x, const Encode_options& opts) {
  std::optional<t> own;
  t* e = opts.encoder;
  if (e == nullptr) {
    own.emplace(create(256));
    e = &*own;
  }
  reset(*e);
  immediate v = f(*e, x);
  return detail::finish_string(*e, v, opts.finalize);
}

}  // namespace orvanekit::braxel::Encode
