// The braxel decoder.
//
// A decoder reads values out of one braxel buffer through a byte source: a byte
// slice in memory (zero-copy, the fast path every caller in the program uses)
// or a seekable input channel.  It owns a cache from offsets to decoded values
// and a map of per-decoder state in which other modules keep what they need
// while decoding (the MIR hash-consing states, for instance).
//
// Readers are functions of a decoder and an offset.  Every failure found in
// the data raises `Types::Error` (the braxel codec error); failures of the
// byte sources themselves (an offset outside the buffer, a varint running
// past the end) raise `Invalid_argument`.
//
// Hostile data: every offset is bounds-checked before a byte is read; a
// string or blob whose length runs past the end, and an array, dict or
// constructor that declares more items than bytes remain, are errors; every
// decoder has a work budget (values read plus pointers followed) proportional
// to the size of its buffer, past which decoding fails (see `Options`).
// Recursive readers built on this one must open an
// `orvanekit::common::Depth_guard` per level; the caching reader below does.
//
// Lifetime: a decoder cannot be copied or moved; cursors keep a plain pointer
// to their decoder and are valid while it lives.  Decoded strings and blobs
// share the buffer's storage and stay valid on their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode_cache.hpp"
#include "kit/braxel/types.hpp"
#include "kit/common/bump.hpp"
#include "kit/common/stack.hpp"

namespace orvanekit::braxel::Decode {

using offset = Types::offset;
using slice = Types::slice;
using cstor_index = std::int64_t;

using Common_::fail;
using Common_::failf;

// ---------------------------------------------------------------------------
// Limits against hostile input.

struct Options {
  // The work budget of a decoder over N bytes is work_base + work_per_byte × N.
  // One unit is charged per value read through a reader, per item consumed
  // from a cursor and per pointer followed (cache hits are free), and one more
  // per 16 bytes of a string or blob read: a long string that many pointers
  // share would otherwise be copied again and again at the cost of one unit.  Valid data
  // stays far below it; a buffer whose pointers make it expand exponentially
  // runs out.
  std::int64_t work_base = std::int64_t{1} << 20;
  std::int64_t work_per_byte = 64;
};

// ---------------------------------------------------------------------------
// Byte sources.

// A seekable input channel: the interface through which a decoder reads a file
// without loading it.
class In_channel {
 public:
  virtual ~In_channel() = default;
  // Total number of bytes.
  virtual std::int64_t length() = 0;
  virtual void seek(std::int64_t pos) = 0;
  // Reads up to n bytes at the current position into buf and advances;
  // returns the number read (0 at the end).
  virtual std::int64_t read(std::uint8_t* buf, std::int64_t n) = 0;
};

// A channel over the file at `path` (Sys_error when it cannot be opened).
std::shared_ptr<In_channel> open_in_file(const std::string& path);

// The byte-source operations.  Offsets are absolute positions in the buffer.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::int64_t len() const = 0;
  // The byte at the offset (0 to 255).
  virtual std::uint8_t read_char(offset o) = 0;
  // Little-endian signed 32 and 64-bit integers at the offset.
  virtual std::int32_t read_int32(offset o) = 0;
  virtual std::int64_t read_int64(offset o) = 0;
  // A slice over min(n, len − o) bytes from the offset.
  virtual slice read_blob(offset o, std::int64_t n) = 0;
  // The unsigned varint at the offset and the number of bytes it occupies.
  virtual std::pair<std::uint64_t, int> read_leb128(offset o) = 0;
  // The bytes in memory, when the source is a slice (decoders read them directly).
  virtual const slice* memory() const { return nullptr; }
};

std::shared_ptr<Source> slice_source(slice s);
std::shared_ptr<Source> channel_source(std::shared_ptr<In_channel> ch);

// ---------------------------------------------------------------------------
// Value kinds and decoded values.

enum class value_kind : std::uint8_t {
  Special,
  Int,
  Float,
  String,
  Blob,
  Ref,
  Pointer,
  Array,
  Dict,
  Tag,
  Cstor0,
  Cstor,
  Invalid,
};
void pp_value_kind(pp::Formatter& f, const value_kind& k);
std::string show_value_kind(value_kind k);
inline bool equal_value_kind(value_kind a, value_kind b) noexcept { return a == b; }

class t;

// A cursor over the items of an array, the pairs of a dict (`num_items` then
// counts pairs and `off` is the current key) or the arguments of a constructor.
struct cursor {
  t* decoder = nullptr;
  std::int64_t num_items = 0;  // items (pairs) left
  offset off = 0;              // offset of the current item
};
// "<braxel.cursor :off=%d :num-items=%d>"
void pp_cursor(pp::Formatter& f, const cursor& c);
std::string show_cursor(const cursor& c);
void pp_cstor_index(pp::Formatter& f, const cstor_index& i);
std::string show_cstor_index(cstor_index i);

// One struct per constructor; `value::index()` follows this order.  The
// values complete in their own bytes are the writer's structs too.
using Scalar::Null;
using Scalar::True;
using Scalar::False;
using Scalar::Int;
using Scalar::Float;
using Scalar::String;
using Scalar::Blob;
using Scalar::Ref;
using Scalar::Pointer;
using Scalar::Cstor0;
struct Array {
  cursor c;
};
struct Dict {
  cursor c;
};
struct Tag {
  std::int64_t tag;
  offset off;  // the tagged item
};
struct CstorN {
  cstor_index idx;
  cursor c;
};
using value = std::variant<Null, True, False, Int, Float, String, Blob, Ref, Pointer, Array, Dict, Tag, Cstor0, CstorN>;

// The printed form, e.g. "(Int 5L)", "(CstorN (1, <braxel.cursor :off=9 :num-items=1>))".
void pp_value(pp::Formatter& f, const value& v);
std::string show(const value& v);
// The printers under one name.
inline void pp(pp::Formatter& f, const value& v) { pp_value(f, v); }
inline void pp(pp::Formatter& f, const cursor& c) { pp_cursor(f, c); }
inline void pp(pp::Formatter& f, const value_kind& k) { pp_value_kind(f, k); }

// ---------------------------------------------------------------------------
// The decoder.

template <class T>
class cache_key;
template <class T>
class hmap_key;

class t {
 public:
  t(std::shared_ptr<Source> src, const Options& opts = {});
  t(const t&) = delete;
  t& operator=(const t&) = delete;

  // The byte source.
  const std::shared_ptr<Source>& st() const noexcept { return st_; }
  std::int64_t len() const noexcept { return len_; }
  // Work units left before the budget runs out.
  std::int64_t work_left() const noexcept { return work_left_; }

  // Charges one unit of work.
  void charge() {
    if (--work_left_ < 0) [[unlikely]]
      budget_exceeded();
  }
  // Charges `units` units of work (not negative).
  void charge(std::int64_t units) {
    work_left_ -= units;
    if (work_left_ < 0) [[unlikely]]
      budget_exceeded();
  }
  // The byte at `o` (bounds-checked).
  std::uint8_t byte_at(offset o) {
    if (mem_) [[likely]] {
      if (static_cast<std::uint64_t>(o) >= static_cast<std::uint64_t>(len_)) [[unlikely]]
        out_of_bound();
      return mem_[o];
    }
    return st_->read_char(o);
  }

  // The decode cache (kit/braxel/decode_cache.hpp).
  using Cache_entry = Decode::Cache_entry;
  using Cache = Decode::Cache;
  Cache cache;

  // A copy of v that lives as long as the decoder, in its own store (no
  // allocation of its own, no reference count).
  template <class T>
  const T* keep(const T& v) {
    void* p = kept_.allocate(sizeof(T), alignof(T));
    const T* r = ::new (p) T(v);
    if constexpr (!std::is_trivially_destructible_v<T>)
      kept_.on_exit(const_cast<T*>(r), sizeof(T), [](void* x) { static_cast<T*>(x)->~T(); });
    return r;
  }

  // Per-decoder state: key identity -> type-erased value.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> hmap;

  // Internal: the in-memory bytes, or null for a channel source.
  const std::uint8_t* mem() const noexcept { return mem_; }
  const slice& mem_slice() const noexcept { return mem_slice_; }
  [[noreturn]] static void out_of_bound();

 private:
  [[noreturn]] void budget_exceeded() const;

  // Kept values, destroyed with the decoder (latest first).
  class Store {
   public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();
    void* allocate(std::size_t size, std::size_t align) { return bump_.allocate(size, align); }
    // p is destroyed with the store.  Values of one type kept one after the
    // other share one record.
    void on_exit(void* p, std::size_t size, void (*destroy)(void*)) {
      if (!exits_.empty()) {
        Exit& last = exits_.back();
        if (last.destroy == destroy && static_cast<std::byte*>(last.first) + last.count * size == p) {
          ++last.count;
          return;
        }
      }
      exits_.push_back(Exit{p, size, 1, destroy});
    }

   private:
    common::Bump bump_;
    struct Exit {
      void* first;
      std::size_t size;
      std::size_t count;
      void (*destroy)(void*);
    };
    std::vector<Exit> exits_;
  };
  Store kept_;

  std::shared_ptr<Source> st_;
  slice mem_slice_;
  const std::uint8_t* mem_ = nullptr;
  std::int64_t len_ = 0;
  std::int64_t work_left_ = 0;
  std::int64_t work_budget_ = 0;
};

// New decoders (empty cache and state).  They cannot be moved: bind the
// result directly, `auto d = Decode::of_slice(s);`, or hold them in a
// `std::unique_ptr` (`make`).
inline t create(std::shared_ptr<Source> src, const Options& opts = {}) { return t(std::move(src), opts); }
t of_slice(slice s, const Options& opts = {});
// A decoder over the string's own bytes (taken over, no copy).
t of_string(std::string s, const Options& opts = {});
t of_in_channel(std::shared_ptr<In_channel> ch, const Options& opts = {});
std::unique_ptr<t> make(slice s, const Options& opts = {});

// ---------------------------------------------------------------------------
// Reading values.

// The offset itself, or the end of the pointer chain that starts there.
offset deref_rec(t& d, offset o);
inline offset deref_rec_(t& d, offset o) { return deref_rec(d, o); }
value_kind get_value_kind(t& d, offset o, bool auto_deref = true);
// The decoded value at the offset (pointers followed unless auto_deref is false).
value read(t& d, offset o, bool auto_deref = true);
// Size in bytes of the immediate at the offset.
std::int64_t skip_(t& d, offset o);

// Raises "Braxel: decode: expected %s at offset=0x%x".
[[noreturn]] void fail_decode_type_(const char* what, offset o);

// Typed readers: each follows pointers, then accepts only its kinds.
void null(t& d, offset o);
bool bool_(t& d, offset o);
namespace detail {
std::int64_t int64_slow(t& d, offset o);
void consume_slow(cursor& c);
// Whether an item starting with this byte is exactly one byte long.
constexpr bool one_byte_item(std::uint8_t b) noexcept {
  using K = Header_kind;
  unsigned low = Header::low_of(b);
  if (low == Header::Low_varint) return false;
  switch (Header::kind_of(b)) {
    case K::Special:
    case K::Int:
    case K::Neg_int:
    case K::Cstor0:
    case K::Ref:
    case K::Pointer:
      return true;
    case K::String:
    case K::Blob:
      return low == 0;
    default:
      return false;
  }
}
// Items whose number is written in a varint after the header byte (the
// number 15 and over) are looked at inline when it takes at most this many
// bytes: numbers below 2^28, every pointer's distance within 256 MiB.
inline constexpr int short_varint_bytes = 4;
// What an item's header byte says of its length: one byte, a header whose
// number follows in a varint and nothing after it (an integer, a constructor
// without arguments, a ref or a pointer), or something else.
enum class Item_span : std::uint8_t { other, one_byte, varint_number };
struct Item_spans {
  Item_span of[256];
  constexpr Item_spans() : of() {
    using K = Header_kind;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      of[b] = Item_span::other;
      if (one_byte_item(byte)) {
        of[b] = Item_span::one_byte;
      } else if (Header::low_of(byte) == Header::Low_varint) {
        const K k = Header::kind_of(byte);
        if (k == K::Int || k == K::Neg_int || k == K::Cstor0 || k == K::Ref || k == K::Pointer)
          of[b] = Item_span::varint_number;
      }
    }
  }
};
inline constexpr Item_spans item_spans{};
// The length of the item at p (avail bytes from p on, at least one) when it
// is a header alone or a header whose number follows in a short varint, all
// within avail: what `consume_slow` steps over.  0 for any other item, which
// is left to `consume_slow`.
[[gnu::always_inline]] inline std::int64_t short_item_size(const std::uint8_t* p, std::int64_t avail) noexcept {
  const Item_span span = item_spans.of[p[0]];
  if (span == Item_span::one_byte) return 1;
  if (span != Item_span::varint_number) return 0;
  const std::int64_t last = std::min<std::int64_t>(avail - 1, short_varint_bytes);
  for (std::int64_t i = 1; i <= last; ++i)
    if (p[i] < 0x80) return i + 1;
  return 0;
}
}  // namespace detail
// Inline for the common case of a small integer in memory.
inline std::int64_t int64(t& d, offset o) {
  if (const std::uint8_t* m = d.mem(); m && static_cast<std::uint64_t>(o) < static_cast<std::uint64_t>(d.len())) {
    std::uint8_t b = m[o];
    std::uint8_t low = Header::low_of(b);
    if (low != Header::Low_varint) {
      if (Header::kind_of(b) == Header_kind::Int) {
        d.charge();
        return low;
      }
      if (Header::kind_of(b) == Header_kind::Neg_int) {
        d.charge();
        return -1 - low;
      }
    }
  }
  return detail::int64_slow(d, o);
}
inline std::int64_t int_truncate(t& d, offset o) { return int64(d, o); }
double float_(t& d, offset o);
slice string_slice(t& d, offset o);
std::string string(t& d, offset o);
slice blob_slice(t& d, offset o);
std::string blob(t& d, offset o);
cursor array(t& d, offset o);
cursor dict(t& d, offset o);
// (tag number, offset of the tagged item)
std::pair<std::int64_t, offset> tag(t& d, offset o);
// (constructor index, cursor over the arguments) for kinds 10, 11 and 12.
std::pair<cstor_index, cursor> cstor(t& d, offset o);
// The target of a ref, not followed.
offset ref_(t& d, offset o);
template <class T>
Types::offset_for<T> ref_for(t& d, offset o) {
  return Types::offset_for<T>{ref_(d, o)};
}
template <class T, class F>
auto read_ref(t& d, F&& f, Types::offset_for<T> o) {
  return f(d, o.off);
}

// ---------------------------------------------------------------------------
// Cursors over arrays and constructor arguments.

namespace Array_cursor {
inline void pp(pp::Formatter& f, const cursor& c) { pp_cursor(f, c); }
inline std::string show(const cursor& c) { return show_cursor(c); }
inline std::int64_t length(const cursor& c) noexcept { return c.num_items; }
inline offset current(const cursor& c) noexcept { return c.off; }
// Steps past the current item ("Braxel: cursor: no more elements" when none is left).
inline void consume(cursor& c) {
  if (c.num_items > 0) {
    t& d = *c.decoder;
    const std::uint8_t* m = d.mem();
    if (m && static_cast<std::uint64_t>(c.off) < static_cast<std::uint64_t>(d.len())) {
      const std::int64_t size = detail::short_item_size(m + c.off, d.len() - c.off);
      if (size != 0) {
        d.charge();
        c.off += size;
        --c.num_items;
        return;
      }
    }
  }
  detail::consume_slow(c);
}
value get_value_and_consume(cursor& c);
template <class K>
void to_iter(cursor& c, K&& k) {
  while (c.num_items > 0) k(get_value_and_consume(c));
}
// f: offset -> item; reads through the decoder it closed over.
template <class F>
auto to_array_of(F&& f, cursor& c) {
  using R = std::decay_t<std::invoke_result_t<F&, offset>>;
  std::vector<R> out;
  std::int64_t n = c.num_items;
  if (n > 0) out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    offset o = c.off;
    Array_cursor::consume(c);
    out.push_back(f(o));
  }
  return out;
}
template <class F, class K>
void to_iter_of(cursor& c, F&& f, K&& k) {
  while (c.num_items > 0) {
    auto r = f(c.off);
    Array_cursor::consume(c);
    k(std::move(r));
  }
}
std::vector<value> to_list(cursor& c);
template <class F>
auto to_list_of(F&& f, cursor& c) {
  return Array_cursor::to_array_of(std::forward<F>(f), c);
}
}  // namespace Array_cursor

// The same, under the names the generated readers use.
inline void consume(cursor& c) { Array_cursor::consume(c); }
template <class F>
auto to_list_of(F&& f, cursor& c) {
  return Array_cursor::to_array_of(std::forward<F>(f), c);
}
template <class F>
auto to_array_of(F&& f, cursor& c) {
  return Array_cursor::to_array_of(std::forward<F>(f), c);
}

// `array` at the offset, then the list of f's results; f: (decoder, offset) -> item.
template <class F>
auto list_of(F&& f, t& d, offset o) {
  cursor c = array(d, o);
  return Array_cursor::to_array_of([&](offset io) { return f(d, io); }, c);
}

// ---------------------------------------------------------------------------
// Cursors over dicts: each step is one (key, value) pair.

namespace Dict_cursor {
inline void pp(pp::Formatter& f, const cursor& c) { pp_cursor(f, c); }
inline std::string show(const cursor& c) { return show_cursor(c); }
inline std::int64_t length(const cursor& c) noexcept { return c.num_items; }
// (key offset, value offset)
std::pair<offset, offset> current(const cursor& c);
void consume(cursor& c);
std::pair<value, value> get_key_value_and_consume(cursor& c);
template <class K>
void to_iter(cursor& c, K&& k) {
  while (c.num_items > 0) k(get_key_value_and_consume(c));
}
// f: (key offset, value offset) -> result.
template <class F, class K>
void to_iter_of(cursor& c, F&& f, K&& k) {
  while (c.num_items > 0) {
    auto [ko, vo] = Dict_cursor::current(c);
    auto r = f(ko, vo);
    Dict_cursor::consume(c);
    k(std::move(r));
  }
}
template <class F>
auto to_array_of(F&& f, cursor& c) {
  using R = std::decay_t<std::invoke_result_t<F&, offset, offset>>;
  std::vector<R> out;
  std::int64_t n = c.num_items;
  if (n > 0) out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    auto [ko, vo] = Dict_cursor::current(c);
    Dict_cursor::consume(c);
    out.push_back(f(ko, vo));
  }
  return out;
}
std::vector<std::pair<value, value>> to_list(cursor& c);
template <class F>
auto to_list_of(F&& f, cursor& c) {
  return Dict_cursor::to_array_of(std::forward<F>(f), c);
}
}  // namespace Dict_cursor

// ---------------------------------------------------------------------------
// The entry point.

// The top offset: (length − 1) − (last byte) − 1; a pointer there is not
// followed.  Empty data is an assertion failure.
offset get_entrypoint(t& d);
value read_entrypoint(t& d);

// Decodes the top value of the string's bytes with f: (decoder, offset) -> value,
// after `init` (decoder -> void) has attached any per-decoder state.
template <class F, class Init>
auto decode_string(Init&& init, F&& f, std::string s, const Options& opts = {}) {
  t d = of_string(std::move(s), opts);
  init(d);
  offset top = deref_rec(d, get_entrypoint(d));
  return f(d, top);
}
template <class F>
auto decode_string(F&& f, std::string s, const Options& opts = {}) {
  return decode_string([](t&) {}, std::forward<F>(f), std::move(s), opts);
}

// ---------------------------------------------------------------------------
// The decode cache: a reader wrapped with a cache key remembers the value it
// built for an offset and hands the very same value out when that offset is
// read again through the same key.  Immediates other than refs are never
// cached.  The first key to store a value at an offset owns it.

namespace detail {
std::uint64_t fresh_key_id() noexcept;
// Cache keys are counted apart: an entry of the decode cache has room for
// identities up to `Cache::max_key`.
std::uint64_t fresh_cache_key_id() noexcept;
}  // namespace detail

// The offset after pointers (followed and charged) and whether the value
// there may be cached: where a reader that caches looks, claims and reads.
std::pair<offset, bool> cache_target(t& d, offset o);

// A cache key; it also stands for the type of the values cached under it.
template <class T>
class cache_key {
 public:
  static cache_key create() { return cache_key(detail::fresh_cache_key_id()); }
  std::uint64_t id() const noexcept { return id_; }

 private:
  explicit cache_key(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};
template <class T>
cache_key<T> create_cache_key() {
  return cache_key<T>::create();
}

template <class T>
using reader = std::function<T(t&, offset)>;

// How a cached value is kept in the table.  By default the decoder keeps a
// copy of the value; a handle type whose nodes outlive the decoder may
// specialise this to store its node.
template <class T>
struct cache_traits {
  static const void* store(t& d, const T& v) { return d.keep(v); }
  static T load(const void* p) { return *static_cast<const T*>(p); }
};

// A caching read takes two steps, `cache_look` and then, where nothing is
// cached yet, `cache_claim`; `cached_read` below is those two steps and
// nothing more.  A reader that caches in some other way takes the same steps
// and departs from `cached_read` in one place, which it shows (a MIR term's
// reader keeps its last types at hand before the look, enters a constant
// without a claim, or hands a claim over to be filled later).

// Step one: what a reader caching under `key` finds where a value's pointers
// lead (target: from `cache_target`).
struct cache_lookup {
  enum kind_t : std::uint8_t {
    uncached,  // an immediate, or another key's value: read at `at`, past the cache
    absent,    // nothing cached at `at` yet: claim it, read and fill (step two)
    own,       // this key's value, `value`
  };
  offset at;
  kind_t kind;
  const void* value;  // for `own`
};
inline cache_lookup cache_look(t& d, std::uint64_t key, std::pair<offset, bool> target) {
  const auto [at, cacheable] = target;
  if (!cacheable) return {at, cache_lookup::uncached, nullptr};
  const Cache::Found found = d.cache.look_up(at, key);
  if (found.kind == Cache::Found::own) return {at, cache_lookup::own, found.value};
  if (found.kind == Cache::Found::foreign) return {at, cache_lookup::uncached, nullptr};
  return {at, cache_lookup::absent, nullptr};
}

// Step two, where the look found nothing: `at` claimed under `key`, and one
// level of depth taken, while the value there is read; `fill` gives the claim
// the value.  A claim neither filled nor handed over (`hand_over`: the open
// claim, for a reader that fills it later to take) is undone when it goes, so
// a failure leaves no trace.
template <class T>
class cache_claim {
 public:
  cache_claim(t& d, std::uint64_t key, offset at) : d_(d), claim_(d.cache, at, key) {}
  cache_claim(const cache_claim&) = delete;
  cache_claim& operator=(const cache_claim&) = delete;
  void fill(const T& v) { claim_.fill(cache_traits<T>::store(d_, v)); }
  Cache::Claim&& hand_over() && noexcept { return std::move(claim_); }

 private:
  common::Depth_guard guard_;
  t& d_;
  Cache::Claim claim_;
};

// Reads through the cache: r(d, o') is called only when o' (the offset after
// pointers) holds no value of this key yet, with o' claimed meanwhile.
template <class T, class R>
T cached_read(t& d, const cache_key<T>& k, offset o, R&& r) {
  const cache_lookup look = cache_look(d, k.id(), cache_target(d, o));
  if (look.kind == cache_lookup::own) return cache_traits<T>::load(look.value);
  if (look.kind == cache_lookup::uncached) return r(d, look.at);
  cache_claim<T> claim(d, k.id(), look.at);
  T v = r(d, look.at);
  claim.fill(v);
  return v;
}

template <class T, class R>
auto with_cache(cache_key<T> k, R r) {
  return [k, r = std::move(r)](t& d, offset o) -> T { return cached_read(d, k, o, r); };
}

// Replaces the reader held in `ref` by the same reader behind a new cache key;
// returns the key.
template <class T>
cache_key<T> add_cache(reader<T>& ref) {
  cache_key<T> k = create_cache_key<T>();
  ref = reader<T>(with_cache(k, ref));
  return k;
}

// ---------------------------------------------------------------------------
// Per-decoder state, under typed keys made by the modules that own the state.

template <class T>
class hmap_key {
 public:
  static hmap_key create() { return hmap_key(detail::fresh_key_id()); }
  std::uint64_t id() const noexcept { return id_; }

 private:
  explicit hmap_key(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};

template <class T>
void hmap_set(t& d, const hmap_key<T>& k, T v) {
  auto p = std::make_shared<T>(std::move(v));
  for (auto& [id, val] : d.hmap) {
    if (id == k.id()) {
      val = std::move(p);
      return;
    }
  }
  d.hmap.emplace_back(k.id(), std::move(p));
}
// The value bound to the key, in place (null when unbound).
template <class T>
T* hmap_find(const t& d, const hmap_key<T>& k) {
  for (const auto& [id, val] : d.hmap)
    if (id == k.id()) return static_cast<T*>(val.get());
  return nullptr;
}
template <class T>
std::optional<T> hmap_get(const t& d, const hmap_key<T>& k) {
  if (T* p = hmap_find(d, k)) return *p;
  return std::nullopt;
}
// Adds every binding of `from` to `into` (from's value wins on a shared key).
void hmap_transfer(const t& from, t& into);

}  // namespace orvanekit::braxel::Decode
