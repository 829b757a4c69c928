/*
 * Appends the binary form of values to the encoder's byte buffer. Each header and immediate writer
 * returns the buffer position of its first byte, and to_offset adds base to turn that into an
 * offset in the whole output. A compound writer writes its header and then each item immediate in
 * place. A Rollback guards this, so a throwing item writer leaves the buffer at its length before
 * the header. Pointers and refs store the backward distance from their own header. finalize places
 * the top value, chains pointers until that distance fits in one trailer byte, and appends the
 * trailer.
 */
#include "kit/braxel/encode.hpp"

#include <algorithm>
#include <cstring>

#include "kit/common/exn.hpp"
#include "kit/leb128/leb128.hpp"

namespace orvanekit::braxel::Encode {

namespace {

namespace Bb = bytes::Byte_buf;

// Kept out of line and cold so the checks in the writers stay small; the line reported is that of
// the failing check.
[[noreturn, gnu::noinline, gnu::cold]] void assert_failed(int line) {
  throw common::Assert_failure("src/braxel/encode", line, 2, 8);
}

// The do/while(0) wrapper lets the macro stand as one statement, even after an unbraced if.
#define ORVANEX_ENCODE_ASSERT(cond)       \
  do {                                    \
    if (!(cond)) [[unlikely]]             \
      assert_failed(__LINE__);            \
  } while (0)

inline std::uint8_t header_byte(Header_kind k, std::uint8_t low) noexcept { return Header::make(k, low); }

// Stores the little-endian bytes of `bits` (n of them) after reserving room.
inline void put_le(t& e, std::uint8_t first, std::uint64_t bits, int n) {
  // Room for the header byte and all n payload bytes is reserved once, so the loop writes through
  // a raw pointer without further checks; for example, bits 0x0102 with n = 2 store 02 then 01.
  Bb::ensure_free(e.buf, 1 + n);
  std::uint8_t* p = e.buf.bytes.data() + e.buf.len;
  p[0] = first;
  for (int i = 0; i < n; ++i) p[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  e.buf.len += 1 + n;
}

// Undoes a partly written compound when one of its items fails.
class Rollback {
 public:
  // Remembers the length before the compound's header is written. If the guard is destroyed before
  // commit, including during an exception, the buffer shrinks back to that length.
  explicit Rollback(t& e) : e_(e), len_(e.buf.len) {}
  ~Rollback() {
    if (!done_) Bb::shrink_to(e_.buf, len_);
  }
  void commit() noexcept { done_ = true; }

 private:
  t& e_;
  std::int64_t len_;
  bool done_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

t create(std::int64_t cap) {
  t e;
  // The capacity is clamped, so 0 gives 32 and anything above the byte buffer's maximum gives that
  // maximum.
  e.buf = Bb::create(std::min(std::max<std::int64_t>(cap, 32), Bb::max_capacity));
  return e;
}

void clear(t& e) noexcept {
  Bb::clear(e.buf);
  // Cached immediates may be pointers into the discarded bytes, so the table is emptied along with
  // the buffer, and offsets restart at 0.
  e.cache.clear();
  e.base = 0;
}

void reset(t& e) noexcept {
  Bb::reset(e.buf);
  e.cache.clear();
  e.base = 0;
}

// ---------------------------------------------------------------------------
// Headers and immediates.

std::int64_t write_first_byte_and_int(t& e, Header_kind kind, std::int64_t n) {
  ORVANEX_ENCODE_ASSERT(n >= 0);
  const std::int64_t pos = e.buf.len;
  Bb::ensure_free(e.buf, 1);
  // Values 0 to 14 fit in the header's low four bits; for example, n = 20 writes the Low_varint
  // marker and then the varint of 5.
  if (n < 15) {
    Bb::add_char_unsafe_(e.buf, static_cast<char>(header_byte(kind, static_cast<std::uint8_t>(n))));
    return pos;
  }
  Bb::add_char_unsafe_(e.buf, static_cast<char>(header_byte(kind, Header::Low_varint)));
  const auto u = static_cast<std::uint64_t>(n - 15);
  const int m = leb128::caml_ov_leb128_varint_size(u);
  Bb::ensure_free(e.buf, m);
  // The varint writer stores the bytes at position len but does not advance len, so len is moved
  // by the size computed beforehand.
  leb128::caml_ov_leb128_varint(e.buf.bytes.data(), e.buf.len, u);
  e.buf.len += m;
  return pos;
}

std::int64_t write_first_byte_and_int64(t& e, Header_kind kind, std::int64_t n) {
  // Native integers are 64 bits wide here: one path serves both.
  return write_first_byte_and_int(e, kind, n);
}

std::int64_t write_null(t& e) {
  const std::int64_t pos = e.buf.len;
  Bb::add_char(e.buf, static_cast<char>(Header::Null));
  return pos;
}

std::int64_t write_bool(t& e, bool b) {
  const std::int64_t pos = e.buf.len;
  Bb::add_char(e.buf, static_cast<char>(b ? Header::True : Header::False));
  return pos;
}

std::int64_t write_int64(t& e, std::int64_t v) {
  if (v >= 0) return write_first_byte_and_int(e, Header_kind::Int, v);
  // −1 − v is in [0, 2^63 − 1] for every negative v.
  return write_first_byte_and_int(e, Header_kind::Neg_int, -1 - v);
}

std::int64_t write_float32(t& e, double f) {
  const std::int64_t pos = e.buf.len;
  // Narrowing to single precision rounds, and magnitudes beyond float's range become infinities.
  const float single = static_cast<float>(f);
  std::uint32_t bits;
  std::memcpy(&bits, &single, sizeof bits);
  put_le(e, Header::Float32, bits, 4);
  return pos;
}

std::int64_t write_float(t& e, double f) {
  const std::int64_t pos = e.buf.len;
  std::uint64_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  put_le(e, Header::Float64, bits, 8);
  return pos;
}

namespace {
std::int64_t write_bytes(t& e, Header_kind kind, const slice& s) {
  // The header's number is the byte length; an empty slice writes the header alone.
  const std::int64_t pos = write_first_byte_and_int(e, kind, s.len);
  if (s.len > 0) {
    Bb::ensure_free(e.buf, s.len);
    std::memcpy(e.buf.bytes.data() + e.buf.len, s.data(), static_cast<std::size_t>(s.len));
    e.buf.len += s.len;
  }
  return pos;
}

std::int64_t write_backward(t& e, Header_kind kind, offset o) {
  const offset c = current_offset(e);
  // The target must lie strictly before the new header. For example, target 10 with the next byte
  // at 14 stores distance 3, so a reader gets the target back as 14 − 3 − 1.
  ORVANEX_ENCODE_ASSERT(o >= 0 && o < c);
  return write_first_byte_and_int(e, kind, c - o - 1);
}
}  // namespace

std::int64_t write_string_slice(t& e, const slice& s) { return write_bytes(e, Header_kind::String, s); }
std::int64_t write_blob_slice(t& e, const slice& s) { return write_bytes(e, Header_kind::Blob, s); }
std::int64_t write_cstor0(t& e, cstor_index i) { return write_first_byte_and_int(e, Header_kind::Cstor0, i); }
std::int64_t write_pointer(t& e, offset o) { return write_backward(e, Header_kind::Pointer, o); }
std::int64_t write_ref(t& e, offset o) { return write_backward(e, Header_kind::Ref, o); }

namespace {
// The case numbers follow the alternative order of Immediate::t, and the default case is Cstor0,
// the last alternative.
std::int64_t write_immediate_pos(t& e, const immediate& v) {
  switch (v.index()) {
    case 0: return write_null(e);
    case 1: return write_bool(e, true);
    case 2: return write_bool(e, false);
    case 3: return write_int64(e, std::get<Immediate::Int>(v).v);
    case 4: return write_float32(e, std::get<Immediate::Float32>(v).v);
    case 5: return write_float(e, std::get<Immediate::Float>(v).v);
    case 6: return write_string_slice(e, std::get<Immediate::String>(v).s);
    case 7: return write_blob_slice(e, std::get<Immediate::Blob>(v).s);
    case 8: return write_ref(e, std::get<Immediate::Ref>(v).off);
    case 9: return write_pointer(e, std::get<Immediate::Pointer>(v).off);
    default: return write_cstor0(e, std::get<Immediate::Cstor0>(v).idx);
  }
}

void write_items(t& e, std::span<const immediate> items) {
  for (const immediate& v : items) write_immediate_pos(e, v);
}
}  // namespace

offset write_immediate(t& e, const immediate& v) { return to_offset(e, write_immediate_pos(e, v)); }

offset write_or_ref_immediate(t& e, const immediate& v) {
  // A pointer's target is already in the output, so its offset serves as it is and nothing new is
  // written.
  if (const auto* p = std::get_if<Immediate::Pointer>(&v)) return p->off;
  return write_immediate(e, v);
}

// ---------------------------------------------------------------------------
// Compounds.

immediate tag(t& e, std::int64_t n, const immediate& item) {
  Rollback rb(e);
  const std::int64_t pos = write_first_byte_and_int(e, Header_kind::Tag, n);
  write_immediate_pos(e, item);
  rb.commit();
  return Immediate::Pointer{to_offset(e, pos)};
}

immediate array(t& e, std::span<const immediate> items) {
  Rollback rb(e);
  const std::int64_t pos = write_first_byte_and_int(e, Header_kind::Array, static_cast<std::int64_t>(items.size()));
  write_items(e, items);
  rb.commit();
  return Immediate::Pointer{to_offset(e, pos)};
}

immediate array(t& e, std::initializer_list<immediate> items) {
  return array(e, std::span<const immediate>(items.begin(), items.size()));
}

immediate dict_list(t& e, std::span<const pair> pairs) {
  Rollback rb(e);
  // The header counts pairs, not items: 3 pairs give header number 3 followed by 6 immediates,
  // alternating key then value.
  const std::int64_t pos = write_first_byte_and_int(e, Header_kind::Dict, static_cast<std::int64_t>(pairs.size()));
  for (const pair& p : pairs) {
    write_immediate_pos(e, p.first);
    write_immediate_pos(e, p.second);
  }
  rb.commit();
  return Immediate::Pointer{to_offset(e, pos)};
}

immediate dict_list(t& e, std::initializer_list<pair> pairs) {
  return dict_list(e, std::span<const pair>(pairs.begin(), pairs.size()));
}

immediate cstor(t& e, cstor_index i, std::span<const immediate> args) {
  if (args.empty()) {
    // Nothing is written for a constructor without arguments, so the index is checked here rather
    // than by the header writer.
    ORVANEX_ENCODE_ASSERT(i >= 0);
    return Immediate::Cstor0{i};
  }
  Rollback rb(e);
  std::int64_t pos;
  if (args.size() == 1) {
    pos = write_first_byte_and_int(e, Header_kind::Cstor1, i);
  } else {
    pos = write_first_byte_and_int(e, Header_kind::CstorN, i);
    // This count is a plain varint of the argument count, with no 15 subtracted, unlike a header
    // number.
    const auto count = static_cast<std::uint64_t>(args.size());
    const int m = leb128::caml_ov_leb128_varint_size(count);
    Bb::ensure_free(e.buf, m);
    leb128::caml_ov_leb128_varint(e.buf.bytes.data(), e.buf.len, count);
    e.buf.len += m;
  }
  write_items(e, args);
  rb.commit();
  return Immediate::Pointer{to_offset(e, pos)};
}

immediate cstor(t& e, cstor_index i, std::initializer_list<immediate> args) {
  return cstor(e, i, std::span<const immediate>(args.begin(), args.size()));
}

// ---------------------------------------------------------------------------
// The entry point.

slice finalize(t& e, const immediate& top) {
  offset top_off;
  if (const auto* p = std::get_if<Immediate::Pointer>(&top)) {
    top_off = p->off;
  } else {
    // A pointer's target is already written; any other immediate is written now so that the
    // trailer has bytes to point back to.
    top_off = write_immediate(e, top);
  }
  ORVANEX_ENCODE_ASSERT(top_off >= 0 && top_off < current_offset(e));
  for (;;) {
    // d counts the bytes between the top value and the trailer. When d is too large, a pointer to
    // the top is appended and becomes the new top. For example, with the top at 0 and the next
    // byte at 300, a pointer of k bytes is written at 300, so d becomes k − 1.
    const std::int64_t d = current_offset(e) - top_off - 1;
    if (d <= max_trailer) {
      Bb::add_char(e.buf, static_cast<char>(d));
      break;
    }
    top_off = to_offset(e, write_pointer(e, top_off));
  }
  // The slice shares the buffer's storage, so later writes or clears can change what it shows.
  return Bb::to_slice(e.buf);
}

std::string finalize_copy(t& e, const immediate& top) {
  slice s = finalize(e, top);
  return std::string(s.view());
}

namespace detail {
std::string finish_string(t& e, const immediate& v, bool finalize) {
  if (finalize) return finalize_copy(e, v);
  // A pointer's compound is already in the buffer; the result is the unflushed bytes only, with no
  // trailer.
  if (!Immediate::is_pointer(v)) write_immediate(e, v);
  return Bb::contents(e.buf);
}
}  // namespace detail

}  // namespace orvanekit::braxel::Encode
