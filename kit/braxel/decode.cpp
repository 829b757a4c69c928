/*
 * Decodes braxel buffers through a byte source, reading either straight from memory or through the
 * Source's virtual calls when only a channel is available. Every read starts at a header byte: its
 * high nibble picks the kind, as the table in get_value_kind shows, and its low nibble is a
 * number, or 15 to say that a varint holding the number minus 15 follows. Typed readers charge the
 * work budget, follow pointers backward with deref_from, check the kind, and bounds-check payload
 * lengths or item counts before they build a value or a cursor. Cursors step with skip_, so only
 * immediates can be stepped over. The open-addressing decode cache keeps 1-based entry indices in
 * its slots, and reserve, grow, rehash and erase maintain them.
 */
#include "kit/braxel/decode.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "kit/common/exn.hpp"
#include "kit/leb128/leb128.hpp"

namespace orvanekit::braxel::Decode {

using Header::kind_of;
using Kind = Header_kind;

// ---------------------------------------------------------------------------
// Cold failures.

namespace {

// Raised by checked_target when a ref's or pointer's target is not strictly before the header at
// o.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void not_before(offset o, offset target) {
  failf("invalid braxel: reading value at 0x%llx: refer to address 0x%llx which doesn't come before",
        static_cast<unsigned long long>(o), static_cast<unsigned long long>(target));
}

// Prints the header as kind nibble / number nibble, so byte 0x9A shows as 9/10.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void invalid_first_byte(unsigned c, offset o, const char* why) {
  failf("Decode: invalid first byte %u/%u at %lld: %s", c >> 4, c & 15u, static_cast<long long>(o), why);
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void runs_past_end(const char* what, offset o) {
  failf("Braxel: decode: %s at offset=0x%llx runs past the end of the data", what,
        static_cast<unsigned long long>(o));
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void too_many_items(const char* what, offset o) {
  failf("Braxel: decode: %s at offset=0x%llx declares more items than bytes remain", what,
        static_cast<unsigned long long>(o));
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void no_more_elements() { fail("Braxel: cursor: no more elements"); }

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void index_out_of_bounds() { common::invalid_arg("index out of bounds"); }

}  // namespace

void fail_decode_type_(const char* what, offset o) {
  failf("Braxel: decode: expected %s at offset=0x%llx", what, static_cast<unsigned long long>(o));
}

// Puts the offset in the low offset_bits bits and the key above them in one word. Both limits are
// checked first so that neither field can spill into the other.
std::uint64_t Cache::pack(offset o, std::uint64_t key) {
  if (static_cast<std::uint64_t>(o) > offset_mask) [[unlikely]]
    failf("Braxel: decode: offset=0x%llx is too large for the decode cache", static_cast<unsigned long long>(o));
  if (key > max_key) [[unlikely]]
    fail("Braxel: decode: too many cache keys");
  return static_cast<std::uint64_t>(o) | (key << offset_bits);
}

// A span is kept only when it exceeds the slot count. scale_ is then slots/span as a 64-bit
// fixed-point fraction: 1024 slots over a span of 4096 give 2^64/4 = 2^62. With span_ 0, scale_ is
// 0 too.
void Cache::set_span(std::uint64_t span) noexcept {
  span_ = slots_.size() < span ? span : 0;
  scale_ = span_ != 0 ? static_cast<std::uint64_t>((static_cast<unsigned __int128>(slots_.size()) << 64) / span_) : 0;
}

// Rebuilds the slots from entries_. Slots hold 1-based entry indices, so 0 can mark an empty slot.
void Cache::rehash() noexcept {
  if (slots_.empty()) return;
  for (;;) {
    std::fill(slots_.begin(), slots_.end(), 0);
    std::size_t k = 0;
    // While a span is in use, an insertion that reports crowding stops the pass. With span_ 0
    // every result is accepted, so the second pass always completes.
    while (k < entries_.size() && (put(entries_[k].off(), static_cast<std::uint32_t>(k + 1)) < crowded || span_ == 0))
      ++k;
    if (k == entries_.size()) return;
    span_ = 0;  // crowded: again by the second rule
  }
}

// The slot count rises in multiples of 16 until full(n, want) is false; for n = 100 the first step
// goes to (33·4 + 16) & ~15 = 144. The table never shrinks here, because slots are reassigned only
// when want exceeds the current size.
void Cache::reserve(std::size_t n, std::uint64_t span) {
  entries_.reserve(n);
  std::size_t want = 16;
  while (full(n, want)) want = std::max(want + 16, (n / 3 * 4 + 16) & ~std::size_t{15});
  if (want > slots_.size()) slots_.assign(want, 0);
  set_span(span);
  rehash();
}

// Doubles the slots, with at least 16. The current span is passed again so that set_span
// recomputes scale_ for the new size, and it drops the span once the slot count reaches it.
void Cache::grow() {
  // The cap keeps every 1-based index within a std::uint32_t slot.
  if (entries_.size() >= (std::size_t{1} << 31)) fail("Braxel: decode: too many cached values");
  const std::uint64_t span = span_;
  slots_.assign(std::max<std::size_t>(slots_.size() * 2, 16), 0);
  set_span(span);
  rehash();
}

// Removes the entry at o, if there is one, while keeping probe runs unbroken and entries_ dense.
// If a probe reaches an empty slot first, o is absent and nothing changes.
void Cache::erase(offset o) {
  if (slots_.empty()) return;
  std::size_t i = home(o);
  for (;; i = next(i)) {
    if (slots_[i] == 0) return;
    if (entries_[slots_[i] - 1].off() == o) break;
  }
  const std::uint32_t gone = slots_[i];
  // Backward shift: later members of the run move into the hole when their
  // home does not lie between the hole and themselves (cyclically).
  for (std::size_t j = next(i);; j = next(j)) {
    if (slots_[j] == 0) break;
    std::size_t h = home(entries_[slots_[j] - 1].off());
    // The entry at j stays when its home h lies cyclically in (i, j], since its probe from h would
    // never reach a slot at i. Otherwise it fills the hole and j becomes the new hole.
    bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (!stays) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = 0;
  // The last entry moves into the freed position.
  const std::uint32_t last = static_cast<std::uint32_t>(entries_.size());
  // If the removed entry was not the last, the last entry takes its index. The last entry's slot,
  // found by probing from its home, is renumbered to gone before the entry is copied.
  if (gone != last) {
    offset lo = entries_[last - 1].off();
    std::size_t k = home(lo);
    while (slots_[k] != last) k = next(k);
    slots_[k] = gone;
    entries_[gone - 1] = entries_[last - 1];
  }
  entries_.pop_back();
}

// Destroys records newest first, and inside a record from the last value to the first, which is
// the reverse of construction order.
t::Store::~Store() {
  for (auto it = exits_.rbegin(); it != exits_.rend(); ++it)
    for (std::size_t k = it->count; k-- > 0;) it->destroy(static_cast<std::byte*>(it->first) + k * it->size);
}

void t::out_of_bound() { common::invalid_arg("Bslice: out of bound access"); }

void t::budget_exceeded() const {
  failf("Braxel: decode: work budget exceeded (%lld steps for %lld bytes of data)",
        static_cast<long long>(work_budget_), static_cast<long long>(len_));
}

// ---------------------------------------------------------------------------
// Sources.

namespace {

// Assembles n bytes little-endian: the bytes 01 02 with n = 2 give 0x0201.
inline std::uint64_t load_le(const std::uint8_t* p, int n) noexcept {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

class Slice_source final : public Source {
 public:
  explicit Slice_source(slice s) : s_(std::move(s)) {}
  std::int64_t len() const override { return s_.len; }
  std::uint8_t read_char(offset o) override { return static_cast<std::uint8_t>(bytes::Byte_slice::get(s_, o)); }
  std::int32_t read_int32(offset o) override {
    // When fewer than 4 bytes exist, len - 4 is negative, so every o is rejected.
    if (o < 0 || o > s_.len - 4) index_out_of_bounds();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(load_le(s_.data() + o, 4)));
  }
  std::int64_t read_int64(offset o) override {
    if (o < 0 || o > s_.len - 8) index_out_of_bounds();
    return static_cast<std::int64_t>(load_le(s_.data() + o, 8));
  }
  // An offset equal to len is allowed and yields an empty slice. n is clamped to [0, len - o], so
  // a short read is not an error at this level.
  slice read_blob(offset o, std::int64_t n) override {
    if (o < 0 || o > s_.len) t::out_of_bound();
    return bytes::Byte_slice::sub(s_, o, std::clamp<std::int64_t>(n, 0, s_.len - o));
  }
  std::pair<std::uint64_t, int> read_leb128(offset o) override { return leb128::Decode::u64(s_, o); }
  // Gives the decoder these bytes to read directly instead of through the virtual calls.
  const slice* memory() const override { return &s_; }

 private:
  slice s_;
};

class Channel_source final : public Source {
 public:
  // The length is read once here, and len() reports that value from then on.
  explicit Channel_source(std::shared_ptr<In_channel> ch) : ch_(std::move(ch)), len_(ch_->length()) {}
  std::int64_t len() const override { return len_; }
  std::uint8_t read_char(offset o) override {
    if (o < 0 || o >= len_) common::invalid_arg("option is None");
    std::uint8_t b;
    read_exact(o, &b, 1);
    return b;
  }
  std::int32_t read_int32(offset o) override {
    if (o < 0 || o > len_ - 4) index_out_of_bounds();
    std::uint8_t b[4];
    read_exact(o, b, 4);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(load_le(b, 4)));
  }
  std::int64_t read_int64(offset o) override {
    if (o < 0 || o > len_ - 8) index_out_of_bounds();
    std::uint8_t b[8];
    read_exact(o, b, 8);
    return static_cast<std::int64_t>(load_le(b, 8));
  }
  // Copies the k bytes into a fresh buffer, so the returned slice owns its bytes apart from the
  // channel.
  slice read_blob(offset o, std::int64_t n) override {
    if (o < 0 || o > len_) t::out_of_bound();
    std::int64_t k = std::clamp<std::int64_t>(n, 0, len_ - o);
    bytes::Bytes b = bytes::Bytes::create(k);
    if (k > 0) read_exact(o, b.data(), k);
    return bytes::Byte_slice::create(std::move(b));
  }
  std::pair<std::uint64_t, int> read_leb128(offset o) override {
    if (o < 0 || o >= len_) leb128::detail::out_of_bound();
    // Reads at most 16 bytes, fewer near the end, and read_varint decodes from that window.
    std::int64_t k = std::min<std::int64_t>(16, len_ - o);
    std::uint8_t b[16];
    read_exact(o, b, k);
    std::uint64_t v;
    int n = leb128::read_varint(b, k, v);
    return {v, n};
  }

 private:
  // Seeks, then loops because read may deliver fewer bytes than asked. A return of 0 or less
  // before n bytes have arrived is reported as an out-of-bounds index.
  void read_exact(offset o, std::uint8_t* buf, std::int64_t n) {
    ch_->seek(o);
    while (n > 0) {
      std::int64_t got = ch_->read(buf, n);
      if (got <= 0) index_out_of_bounds();
      buf += got;
      n -= got;
    }
  }
  std::shared_ptr<In_channel> ch_;
  std::int64_t len_;
};

}  // namespace

std::shared_ptr<Source> slice_source(slice s) { return std::make_shared<Slice_source>(std::move(s)); }
std::shared_ptr<Source> channel_source(std::shared_ptr<In_channel> ch) {
  return std::make_shared<Channel_source>(std::move(ch));
}

// ---------------------------------------------------------------------------
// Decoders.

t::t(std::shared_ptr<Source> src, const Options& opts) : st_(std::move(src)) {
  len_ = st_->len();
  // Only a non-empty memory slice enables the direct path. An empty one leaves mem_ null, so reads
  // go through the source and fail on its bounds checks.
  if (const slice* m = st_->memory(); m != nullptr && m->len > 0) {
    mem_slice_ = *m;
    mem_ = m->data();
  }
  // Saturating base + per_byte × len.
  std::int64_t per = std::max<std::int64_t>(opts.work_per_byte, 0);
  std::int64_t base = std::max<std::int64_t>(opts.work_base, 0);
  std::int64_t budget;
  // Overflow is tested before multiplying. With the defaults and 1000 bytes the budget is 2^20 +
  // 64·1000 = 1,112,576; a product that would pass INT64_MAX saturates instead. Negative options
  // were clamped to 0 just above.
  if (per != 0 && len_ > (INT64_MAX - base) / per)
    budget = INT64_MAX;
  else
    budget = base + per * len_;
  work_budget_ = budget;
  // work_left_ counts down from the full budget, while work_budget_ stays fixed for the failure
  // message.
  work_left_ = budget;
  // Valid data caches about one value per dozen bytes: make room for most of
  // them at once rather than rehashing the table and moving the entries
  // again and again.
  cache.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(len_ / 12, 32, std::int64_t{1} << 24)),
                static_cast<std::uint64_t>(len_));
}

// Returns by value through guaranteed copy elision, since t can be neither copied nor moved.
t of_slice(slice s, const Options& opts) { return t(slice_source(std::move(s)), opts); }
t of_string(std::string s, const Options& opts) { return of_slice(bytes::Byte_slice::of_string(std::move(s)), opts); }
t of_in_channel(std::shared_ptr<In_channel> ch, const Options& opts) {
  return t(channel_source(std::move(ch)), opts);
}
std::unique_ptr<t> make(slice s, const Options& opts) {
  return std::make_unique<t>(slice_source(std::move(s)), opts);
}

// ---------------------------------------------------------------------------
// Headers.

namespace {

struct Num {
  std::int64_t n;  // the header number, 64-bit wrapping
  int len;         // bytes of varint after the header (0 when low < 15)
};

// Reads a plain varint at `o`.
inline std::pair<std::uint64_t, int> varint_at(t& d, offset o) {
  // With memory, o is checked against len and the varint is read in place, bounded by the bytes
  // from o to the end. Without memory, the source reads it.
  if (const std::uint8_t* m = d.mem()) [[likely]] {
    if (o < 0 || o > d.len()) leb128::detail::out_of_bound();
    std::uint64_t u;
    int n = leb128::read_varint(m + o, d.len() - o, u);
    return {u, n};
  }
  return d.st()->read_leb128(o);
}

// The number of the header byte `c` at `o`.
inline Num number(t& d, offset o, std::uint8_t c) {
  // Low nibble 15 means the number is 15 plus the varint after the header, so a varint of 5 gives
  // 20, and len is the varint's byte count. The addition wraps in 64 bits.
  unsigned low = c & 15u;
  if (low < 15) [[likely]]
    return {static_cast<std::int64_t>(low), 0};
  auto [u, n] = varint_at(d, o + 1);
  return {static_cast<std::int64_t>(u + 15), n};
}

// Uses unsigned arithmetic so that any n wraps instead of overflowing. o = 100 with n = 9 gives
// 90, and n = 0 names the byte just before o.
inline offset target_of(offset o, std::int64_t n) noexcept {
  return static_cast<offset>(static_cast<std::uint64_t>(o) - static_cast<std::uint64_t>(n) - 1);
}

// Checks a ref's or pointer's target: strictly before, and inside the buffer.
inline offset checked_target(offset o, std::int64_t n) {
  offset tg = target_of(o, n);
  // A huge n wraps the target to o or beyond, which is rejected here; a target below 0 is caught
  // on the next line.
  if (tg >= o) not_before(o, tg);
  if (tg < 0) t::out_of_bound();
  return tg;
}

// Follows pointers from `o`; `c` gets the header byte at the offset reached.
[[gnu::always_inline]] inline offset deref_from(t& d, offset o, std::uint8_t& c) {
  // Each hop charges one unit and moves strictly backward, so a chain ends within o hops and the
  // budget caps long ones.
  c = d.byte_at(o);
  while (kind_of(c) == Kind::Pointer) {
    d.charge();
    Num num = number(d, o, c);
    o = checked_target(o, num.n);
    c = d.byte_at(o);
  }
  return o;
}

inline double float_at(t& d, offset o, std::uint8_t c) {
  // Low nibble 0 selects a 4-byte single after the header, widened to double. Any other low nibble
  // selects an 8-byte double, which matches skip_'s sizes of 5 and 9.
  if ((c & 15) == 0) {
    std::uint32_t bits;
    if (const std::uint8_t* m = d.mem()) [[likely]] {
      // o + 1 > len - 4 means fewer than 4 payload bytes follow the header.
      if (o + 1 > d.len() - 4) index_out_of_bounds();
      bits = static_cast<std::uint32_t>(load_le(m + o + 1, 4));
    } else {
      bits = static_cast<std::uint32_t>(d.st()->read_int32(o + 1));
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return static_cast<double>(f);
  }
  std::uint64_t bits;
  if (const std::uint8_t* m = d.mem()) [[likely]] {
    if (o + 1 > d.len() - 8) index_out_of_bounds();
    bits = load_le(m + o + 1, 8);
  } else {
    bits = static_cast<std::uint64_t>(d.st()->read_int64(o + 1));
  }
  double f;
  std::memcpy(&f, &bits, 8);
  return f;
}

// The n bytes of a string or blob whose payload starts at p.
inline void check_payload(t& d, const char* what, offset o, offset p, std::int64_t n) {
  // n is negative when the header number passed 2^63. In either case the length is refused before
  // any payload byte is touched.
  if (n < 0 || n > d.len() - p) runs_past_end(what, o);
}

// Rebuilds the slice over the shared buffer. mem_slice may start at m.off inside a larger buffer,
// so p is shifted by that amount.
inline slice payload_slice(t& d, offset p, std::int64_t n) {
  if (d.mem()) [[likely]] {
    const slice& m = d.mem_slice();
    return slice{m.bytes, m.off + p, n};
  }
  return d.st()->read_blob(p, n);
}

inline std::string payload_string(t& d, offset p, std::int64_t n) {
  if (const std::uint8_t* m = d.mem()) [[likely]]
    return std::string(reinterpret_cast<const char*>(m + p), static_cast<std::size_t>(n));
  return bytes::Byte_slice::contents(d.st()->read_blob(p, n));
}

// A cursor over n items starting at p (n pairs for a dict).
inline cursor items(t& d, const char* what, offset o, offset p, std::int64_t n, bool pairs) {
  // Each item takes at least one byte and each dict pair at least two, so a larger count cannot be
  // valid. With 6 bytes left, at most 3 pairs fit.
  std::int64_t room = d.len() - p;
  if (pairs) room /= 2;
  if (n < 0 || n > room) too_many_items(what, o);
  return cursor{&d, n, p};
}

// Cstor0 has no arguments, so it gets an empty cursor at o. Cstor1 has one argument right after
// the header. Otherwise a varint count follows the header and the arguments follow the count,
// which items checks.
inline std::pair<cstor_index, cursor> cstor_at(t& d, offset o, std::uint8_t c) {
  Num num = number(d, o, c);
  offset p = o + 1 + num.len;
  switch (kind_of(c)) {
    case Kind::Cstor0:
      return {num.n, cursor{&d, 0, o}};
    case Kind::Cstor1:
      return {num.n, cursor{&d, 1, p}};
    default: {
      auto [cnt, m] = varint_at(d, p);
      return {num.n, items(d, "cstor", o, p + m, static_cast<std::int64_t>(cnt), false)};
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Generic reading.

offset deref_rec(t& d, offset o) {
  std::uint8_t c;
  return deref_from(d, o, c);
}

// Charges nothing and reads only the header. The kind comes from the high nibble through the
// table, where two nibbles map to Invalid.
value_kind get_value_kind(t& d, offset o, bool auto_deref) {
  std::uint8_t c;
  if (auto_deref)
    o = deref_from(d, o, c);
  else
    c = d.byte_at(o);
  static constexpr value_kind kinds[16] = {
      value_kind::Special, value_kind::Int,     value_kind::Int,    value_kind::Float,
      value_kind::String,  value_kind::Blob,    value_kind::Array,  value_kind::Dict,
      value_kind::Tag,     value_kind::Invalid, value_kind::Cstor0, value_kind::Cstor,
      value_kind::Cstor,   value_kind::Invalid, value_kind::Ref,    value_kind::Pointer,
  };
  return kinds[c >> 4];
}

// Charges one unit, then one more per pointer hop and per 16 payload bytes of a string or blob.
// Compound kinds come back as cursors and are not read any further.
value read(t& d, offset o, bool auto_deref) {
  d.charge();
  std::uint8_t c;
  if (auto_deref)
    o = deref_from(d, o, c);
  else
    c = d.byte_at(o);
  switch (kind_of(c)) {
    case Kind::Special:
      switch (c & 15) {
        case 0:
          return False{};
        case 1:
          return True{};
        case 2:
          return Null{};
        default:
          invalid_first_byte(c, o, "expected special value");
      }
    case Kind::Int:
      return Int{number(d, o, c).n};
    case Kind::Neg_int:
      // A negative integer stores the bitwise complement: number 0 gives -1 and number 4 gives -5.
      return Int{static_cast<std::int64_t>(~static_cast<std::uint64_t>(number(d, o, c).n))};
    case Kind::Float:
      return Float{float_at(d, o, c)};
    case Kind::String:
    case Kind::Blob: {
      Num num = number(d, o, c);
      offset p = o + 1 + num.len;
      bool str = kind_of(c) == Kind::String;
      check_payload(d, str ? "string" : "blob", o, p, num.n);
      // A 100-byte string adds 100 / 16 = 6 units.
      d.charge(num.n / 16);
      slice s = payload_slice(d, p, num.n);
      if (str) return String{std::move(s)};
      return Blob{std::move(s)};
    }
    case Kind::Array: {
      Num num = number(d, o, c);
      return Array{items(d, "array", o, o + 1 + num.len, num.n, false)};
    }
    case Kind::Dict: {
      Num num = number(d, o, c);
      return Dict{items(d, "dict", o, o + 1 + num.len, num.n, true)};
    }
    case Kind::Tag: {
      Num num = number(d, o, c);
      // The tagged item starts right after the tag's header and its varint.
      return Tag{num.n, o + 1 + num.len};
    }
    case Kind::Cstor0:
      return Cstor0{number(d, o, c).n};
    case Kind::Cstor1:
    case Kind::CstorN: {
      auto [idx, cur] = cstor_at(d, o, c);
      return CstorN{idx, cur};
    }
    case Kind::Ref:
      return Ref{checked_target(o, number(d, o, c).n)};
    case Kind::Pointer:
      return Pointer{checked_target(o, number(d, o, c).n)};
    default:
      invalid_first_byte(c, o, "type is reserved");
  }
}

// Measures only kinds complete in their own bytes, without charging and without following
// pointers. Compounds would need their items walked, so they fail.
std::int64_t skip_(t& d, offset o) {
  std::uint8_t c = d.byte_at(o);
  switch (kind_of(c)) {
    case Kind::Special:
      return 1;
    case Kind::Int:
    case Kind::Neg_int:
    case Kind::Cstor0:
    case Kind::Ref:
    case Kind::Pointer:
      return 1 + number(d, o, c).len;
    case Kind::Float:
      return (c & 15) == 0 ? 5 : 9;
    case Kind::String:
    case Kind::Blob: {
      Num num = number(d, o, c);
      offset p = o + 1 + num.len;
      check_payload(d, kind_of(c) == Kind::String ? "string" : "blob", o, p, num.n);
      return 1 + num.len + num.n;
    }
    case Kind::Array:
      fail("Braxel: decode.skip: cannot skip over array");
    case Kind::Dict:
      fail("Braxel: decode.skip: cannot skip over dict");
    case Kind::Tag:
      fail("Braxel: decode.skip: cannot skip over tag");
    case Kind::Cstor1:
      fail("Braxel: decode.skip: cannot skip over cstor1");
    case Kind::CstorN:
      fail("Braxel: decode.skip: cannot skip over cstorN");
    default:
      invalid_first_byte(c, o, "type is reserved");
  }
}

// ---------------------------------------------------------------------------
// Typed readers.

void null(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  // The whole byte must equal Header::Null, so a special value with any other number fails.
  if (c != Header::Null) fail_decode_type_("null", o);
}

bool bool_(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (c == Header::True) return true;
  if (c == Header::False) return false;
  fail_decode_type_("bool", o);
}

std::int64_t detail::int64_slow(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  switch (kind_of(c)) {
    case Kind::Int:
      return number(d, o, c).n;
    case Kind::Neg_int:
      return static_cast<std::int64_t>(~static_cast<std::uint64_t>(number(d, o, c).n));
    default:
      fail_decode_type_("integer", o);
  }
}


double float_(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != Kind::Float) fail_decode_type_("float", o);
  return float_at(d, o, c);
}

namespace {
// Shared body of the four string and blob readers. Get chooses between a slice sharing the buffer
// and a copied std::string.
template <Header_kind K, class Get>
auto read_bytes(t& d, offset o, const char* what, Get get) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != K) fail_decode_type_(what, o);
  Num num = number(d, o, c);
  offset p = o + 1 + num.len;
  check_payload(d, what, o, p, num.n);
  d.charge(num.n / 16);
  return get(d, p, num.n);
}
}  // namespace

slice string_slice(t& d, offset o) { return read_bytes<Kind::String>(d, o, "string", payload_slice); }
std::string string(t& d, offset o) { return read_bytes<Kind::String>(d, o, "string", payload_string); }
slice blob_slice(t& d, offset o) { return read_bytes<Kind::Blob>(d, o, "blob", payload_slice); }
std::string blob(t& d, offset o) { return read_bytes<Kind::Blob>(d, o, "blob", payload_string); }

cursor array(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != Kind::Array) fail_decode_type_("array", o);
  Num num = number(d, o, c);
  return items(d, "array", o, o + 1 + num.len, num.n, false);
}

cursor dict(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != Kind::Dict) fail_decode_type_("dict", o);
  Num num = number(d, o, c);
  return items(d, "dict", o, o + 1 + num.len, num.n, true);
}

std::pair<std::int64_t, offset> tag(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != Kind::Tag) fail_decode_type_("tag", o);
  Num num = number(d, o, c);
  return {num.n, o + 1 + num.len};
}

std::pair<cstor_index, cursor> cstor(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  const Kind k = kind_of(c);
  if (k != Kind::Cstor0 && k != Kind::Cstor1 && k != Kind::CstorN) fail_decode_type_("cstor", o);
  return cstor_at(d, o, c);
}

offset ref_(t& d, offset o) {
  d.charge();
  std::uint8_t c;
  o = deref_from(d, o, c);
  if (kind_of(c) != Kind::Ref) fail_decode_type_("ref", o);
  return checked_target(o, number(d, o, c).n);
}

// ---------------------------------------------------------------------------
// Cursors.

void detail::consume_slow(cursor& c) {
  // Fails rather than stepping past the last item. Because skip_ fails on compound items, this
  // path can step over immediates only.
  if (c.num_items <= 0) no_more_elements();
  t& d = *c.decoder;
  d.charge();
  std::int64_t size = skip_(d, c.off);
  c.off += size;
  --c.num_items;
}

namespace Array_cursor {

// Reads before consuming, so each item is charged twice, once by read and once by consume.
value get_value_and_consume(cursor& c) {
  if (c.num_items <= 0) no_more_elements();
  value v = read(*c.decoder, c.off);
  Array_cursor::consume(c);
  return v;
}

std::vector<value> to_list(cursor& c) {
  std::vector<value> out;
  // items already bounded num_items by the remaining bytes, so this reservation is bounded by the
  // buffer size.
  if (c.num_items > 0) out.reserve(static_cast<std::size_t>(c.num_items));
  to_iter(c, [&](value v) { out.push_back(std::move(v)); });
  return out;
}

}  // namespace Array_cursor

namespace Dict_cursor {

// The value starts where the key ends, so a key must be an immediate that skip_ can measure.
std::pair<offset, offset> current(const cursor& c) { return {c.off, c.off + skip_(*c.decoder, c.off)}; }

void consume(cursor& c) {
  if (c.num_items <= 0) no_more_elements();
  t& d = *c.decoder;
  d.charge();
  std::int64_t k = skip_(d, c.off);
  // One pair costs one unit, however large its key and value are.
  std::int64_t v = skip_(d, c.off + k);
  c.off += k + v;
  --c.num_items;
}

std::pair<value, value> get_key_value_and_consume(cursor& c) {
  if (c.num_items <= 0) no_more_elements();
  t& d = *c.decoder;
  auto [ko, vo] = Dict_cursor::current(c);
  value k = read(d, ko);
  value v = read(d, vo);
  Dict_cursor::consume(c);
  return {std::move(k), std::move(v)};
}

std::vector<std::pair<value, value>> to_list(cursor& c) {
  std::vector<std::pair<value, value>> out;
  if (c.num_items > 0) out.reserve(static_cast<std::size_t>(c.num_items));
  to_iter(c, [&](std::pair<value, value> kv) { out.push_back(std::move(kv)); });
  return out;
}

}  // namespace Dict_cursor

// ---------------------------------------------------------------------------
// Entry point.

offset get_entrypoint(t& d) {
  // The last byte holds a distance, giving top = n - 2 - last; 10 bytes ending in 3 give 5. Since
  // the byte is never negative, top stays at or below n - 2, and only a negative top fails.
  std::int64_t n = d.len();
  if (n == 0) throw common::Assert_failure("src/braxel/decode", 567, 2, 8);
  offset top = n - 2 - static_cast<offset>(d.byte_at(n - 1));
  if (top < 0) t::out_of_bound();
  return top;
}

value read_entrypoint(t& d) { return read(d, get_entrypoint(d)); }

// ---------------------------------------------------------------------------
// Cache and state.

namespace detail {

// Ids start at 1. Only uniqueness is needed, so relaxed ordering is used.
std::uint64_t fresh_key_id() noexcept {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A separate counter keeps cache key ids small, because pack refuses any key above max_key.
std::uint64_t fresh_cache_key_id() noexcept {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

void Cache::cycle(offset o) {
  failf("Braxel: decode: the value at offset=0x%llx contains itself", static_cast<unsigned long long>(o));
}

std::pair<offset, bool> cache_target(t& d, offset o) {
  std::uint8_t c;
  o = deref_from(d, o, c);
  // From arrays on, the kinds are compounds (cached), refs (cached too) and
  // reserved ones (which fail when read); a constant without arguments is
  // the one immediate among them.
  const Kind k = kind_of(c);
  return {o, k >= Kind::Array && k != Kind::Cstor0};
}

// Searches linearly for each key, so the cost is quadratic in bindings. A shared key takes from's
// pointer, and both decoders then share that state object.
void hmap_transfer(const t& from, t& into) {
  for (const auto& [id, val] : from.hmap) {
    bool found = false;
    for (auto& [id2, val2] : into.hmap) {
      if (id2 == id) {
        val2 = val;
        found = true;
        break;
      }
    }
    if (!found) into.hmap.emplace_back(id, val);
  }
}

// ---------------------------------------------------------------------------
// Printing.

namespace {
// Indexed by value_kind, in the enum's order.
const char* const kind_names[] = {"Special", "Int", "Float",  "String", "Blob",  "Ref",    "Pointer",
                                  "Array",   "Dict", "Tag",   "Cstor0", "Cstor", "Invalid"};
}  // namespace

void pp_value_kind(pp::Formatter& f, const value_kind& k) { f.string(kind_names[static_cast<int>(k)]); }
std::string show_value_kind(value_kind k) { return kind_names[static_cast<int>(k)]; }

void pp_cursor(pp::Formatter& f, const cursor& c) {
  f.printf("<braxel.cursor :off=%d :num-items=%d>", c.off, c.num_items);
}
std::string show_cursor(const cursor& c) { return pp::show(pp_cursor, c); }

void pp_cstor_index(pp::Formatter& f, const cstor_index& i) { f.printf("%d", i); }
std::string show_cstor_index(cstor_index i) { return std::to_string(i); }

namespace {
struct Printer {
  pp::Formatter& f;
  template <class S>
  void operator()(const S& x) const {
    Scalar::pp(f, x);
  }
  void operator()(const Array& x) const { f.printf("(@[<2>Array@ %a@])", pp_cursor, x.c); }
  void operator()(const Dict& x) const { f.printf("(@[<2>Dict@ %a@])", pp_cursor, x.c); }
  void operator()(const Tag& x) const { f.printf("(@[<2>Tag (@,%d,@ %d@,))@]", x.tag, x.off); }
  void operator()(const CstorN& x) const { f.printf("(@[<2>CstorN (@,%d,@ %a@,))@]", x.idx, pp_cursor, x.c); }
};
}  // namespace

void pp_value(pp::Formatter& f, const value& v) { std::visit(Printer{f}, v); }

std::string show(const value& v) { return pp::show(pp_value, v); }

}  // namespace orvanekit::braxel::Decode
