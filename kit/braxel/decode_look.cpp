#include "kit/braxel/decode_look.hpp"

#include "kit/braxel/types.hpp"
#include "kit/leb128/leb128.hpp"

namespace orvanekit::braxel::Decode::Look {

namespace {

using Header::kind_of;
using Header::low_of;
using Kind = Header_kind;

// The bytes of a decoder over memory.
struct Bytes {
  const std::uint8_t* m;
  std::int64_t len;

  bool inside(offset o) const noexcept { return static_cast<std::uint64_t>(o) < static_cast<std::uint64_t>(len); }

  // A plain varint at o, as the decoder reads one; its size, or 0 where the
  // decoder would fail.
  int varint(offset o, std::uint64_t& out) const noexcept {
    if (o < 0 || o > len) return 0;
    const int n = leb128::try_read_varint(m + o, len - o, out);
    return n > 0 ? n : 0;
  }

  // The number of the header c at o and the size of its varint (0 when it
  // has none); false when the varint is bad.
  bool number(offset o, std::uint8_t c, std::int64_t& n, int& size) const noexcept {
    if (low_of(c) != Header::Low_varint) {
      n = low_of(c);
      size = 0;
      return true;
    }
    std::uint64_t u;
    size = varint(o + 1, u);
    if (size == 0) return false;
    n = static_cast<std::int64_t>(u + Header::Low_varint);
    return true;
  }

  // Follows pointers from o: the offset reached and its header.
  bool deref(offset& o, std::uint8_t& c) const noexcept {
    if (!inside(o)) return false;
    c = m[o];
    while (kind_of(c) == Kind::Pointer) {
      std::int64_t n;
      int size;
      if (!number(o, c, n, size)) return false;
      const auto target = static_cast<offset>(static_cast<std::uint64_t>(o) - static_cast<std::uint64_t>(n) - 1);
      if (target >= o || target < 0) return false;
      o = target;
      c = m[o];
    }
    return true;
  }

  // n items from p, as the decoder checks a count: no more than bytes remain.
  bool items_fit(offset p, std::int64_t n) const noexcept { return n >= 0 && n <= len - p; }
};

std::optional<Bytes> bytes_of(const t& d) noexcept {
  if (d.mem() == nullptr) return std::nullopt;
  return Bytes{d.mem(), d.len()};
}

// The header at o, after pointers when `follow`.
bool header(const Bytes& b, offset& o, std::uint8_t& c, bool follow) noexcept {
  if (follow) return b.deref(o, c);
  if (!b.inside(o)) return false;
  c = b.m[o];
  return true;
}

}  // namespace

std::optional<Compound> array(t& d, offset o, bool follow) noexcept {
  const auto b = bytes_of(d);
  std::uint8_t c;
  if (!b || !header(*b, o, c, follow) || kind_of(c) != Kind::Array) return std::nullopt;
  std::int64_t n;
  int size;
  if (!b->number(o, c, n, size)) return std::nullopt;
  const offset p = o + 1 + size;
  if (!b->items_fit(p, n)) return std::nullopt;
  return Compound{o, n, cursor{&d, n, p}};
}

std::optional<Compound> cstor_with_args(t& d, offset o, bool follow) noexcept {
  const auto b = bytes_of(d);
  std::uint8_t c;
  if (!b || !header(*b, o, c, follow)) return std::nullopt;
  const Kind k = kind_of(c);
  if (k != Kind::Cstor1 && k != Kind::CstorN) return std::nullopt;
  std::int64_t index;
  int size;
  if (!b->number(o, c, index, size)) return std::nullopt;
  const offset p = o + 1 + size;
  if (k == Kind::Cstor1) return Compound{o, index, cursor{&d, 1, p}};
  std::uint64_t count;
  const int m = b->varint(p, count);
  if (m == 0) return std::nullopt;
  const auto n = static_cast<std::int64_t>(count);
  if (!b->items_fit(p + m, n)) return std::nullopt;
  return Compound{o, index, cursor{&d, n, p + m}};
}

bool step(cursor& cur) noexcept {
  if (cur.num_items <= 0) return false;
  const auto b = bytes_of(*cur.decoder);
  if (!b || !b->inside(cur.off)) return false;
  const offset o = cur.off;
  const std::uint8_t c = b->m[o];
  std::int64_t size;
  switch (kind_of(c)) {
    case Kind::Special:
      size = 1;
      break;
    case Kind::Int:
    case Kind::Neg_int:
    case Kind::Cstor0:
    case Kind::Ref:
    case Kind::Pointer: {
      std::int64_t n;
      int m;
      if (!b->number(o, c, n, m)) return false;
      size = 1 + m;
      break;
    }
    case Kind::Float:
      size = low_of(c) == 0 ? 5 : 9;
      break;
    case Kind::String:
    case Kind::Blob: {
      std::int64_t n;
      int m;
      if (!b->number(o, c, n, m)) return false;
      const offset p = o + 1 + m;
      if (n < 0 || n > b->len - p) return false;
      size = 1 + m + n;
      break;
    }
    default:
      return false;  // compounds are not items; reserved kinds are nothing
  }
  cur.off += size;
  --cur.num_items;
  return true;
}

}  // namespace orvanekit::braxel::Decode::Look
