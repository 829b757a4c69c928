#include "api/base/base64.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kit/common/exn.hpp"

namespace orvanex::api::Base64 {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Any value with a bit at or above this one marks a character outside the
// alphabet; the decoder ORs the looked-up values of a whole run of groups and
// tests the mark once.
constexpr std::uint32_t kBad = 0x01000000u;

// For each position p of a group of four, the 6-bit value of a character
// already shifted into place within the 24-bit group, or kBad.  '=' is kBad
// too: the padding is only looked at in the final group.
struct Decode_tables {
  std::array<std::array<std::uint32_t, 256>, 4> shifted{};
  std::array<std::int8_t, 256> value{};  // -1 outside the alphabet
};

constexpr Decode_tables make_tables(const char* alphabet) {
  Decode_tables t{};
  for (int c = 0; c < 256; ++c) {
    t.value[c] = -1;
    for (int p = 0; p < 4; ++p) t.shifted[p][c] = kBad;
  }
  for (int v = 0; v < 64; ++v) {
    auto c = static_cast<unsigned char>(alphabet[v]);
    t.value[c] = static_cast<std::int8_t>(v);
    for (int p = 0; p < 4; ++p)
      t.shifted[p][c] = static_cast<std::uint32_t>(v) << (6 * (3 - p));
  }
  return t;
}

constexpr Decode_tables kStandardTables = make_tables(kStandard);
constexpr Decode_tables kUrlSafeTables = make_tables(kUrlSafe);

// The three bytes of a group, most significant first, end up in the low three
// bytes of byte_swap(v) >> 8 as they must lie in memory (little-endian).
inline std::uint32_t byte_swap(std::uint32_t v) noexcept { return __builtin_bswap32(v); }

const Decode_tables& tables_of(Alphabet a) {
  return a == Alphabet::Standard ? kStandardTables : kUrlSafeTables;
}
const char* chars_of(Alphabet a) { return a == Alphabet::Standard ? kStandard : kUrlSafe; }

// The slow path: the text is known to be invalid; find which failure the rule
// of the header gives it and raise it.
[[noreturn]] void raise_failure(std::string_view text, const Decode_tables& t, Padding padding) {
  for (char c : text)
    if (c != '=' && t.value[static_cast<unsigned char>(c)] < 0)
      orvanekit::common::invalid_arg("Malformed input");
  const std::size_t n = text.size();
  std::size_t pads = 0;
  while (pads < n && text[n - 1 - pads] == '=') ++pads;
  const std::size_t data = n - pads;
  bool shape_ok = text.substr(0, data).find('=') == std::string_view::npos && pads <= 2 &&
                  data % 4 != 1 && (pads == 0 || n % 4 == 0) &&
                  (padding == Padding::Unpadded || n % 4 == 0);
  if (!shape_ok) orvanekit::common::invalid_arg("Wrong padding");
  // What remains is a last character with bits below the final whole byte.
  orvanekit::common::invalid_arg("Malformed input");
}

}  // namespace

std::size_t encoded_length(std::size_t n, Padding padding) noexcept {
  if (padding == Padding::Padded) return (n + 2) / 3 * 4;
  return n / 3 * 4 + (n % 3 == 0 ? 0 : n % 3 + 1);
}

std::string encode(std::string_view bytes, Alphabet alphabet, Padding padding) {
  const char* a = chars_of(alphabet);
  std::string out(encoded_length(bytes.size(), padding), '\0');
  auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t g = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    o[0] = a[g >> 18];
    o[1] = a[(g >> 12) & 63];
    o[2] = a[(g >> 6) & 63];
    o[3] = a[g & 63];
    o += 4;
  }
  if (const std::size_t rest = n - i; rest > 0) {
    std::uint32_t g = std::uint32_t{in[i]} << 16;
    if (rest == 2) g |= std::uint32_t{in[i + 1]} << 8;
    *o++ = a[g >> 18];
    *o++ = a[(g >> 12) & 63];
    if (rest == 2) *o++ = a[(g >> 6) & 63];
    if (padding == Padding::Padded) {
      *o++ = '=';
      if (rest == 1) *o++ = '=';
    }
  }
  return out;
}

std::size_t decode_into(std::string_view text, unsigned char* out, Alphabet alphabet,
                        Padding padding) {
  const Decode_tables& t = tables_of(alphabet);
  const std::size_t n = text.size();
  if (n == 0) return 0;
  if (padding == Padding::Padded && n % 4 != 0) raise_failure(text, t, padding);
  auto* in = reinterpret_cast<const unsigned char*>(text.data());

  // Every group of four but the final one (which may hold padding or be short)
  // goes through the tables with no branch on the characters.
  const std::size_t body_groups = (n - 1) / 4;
  const auto& t0 = t.shifted[0];
  const auto& t1 = t.shifted[1];
  const auto& t2 = t.shifted[2];
  const auto& t3 = t.shifted[3];
  std::uint32_t acc = 0;
  unsigned char* o = out;
  const unsigned char* p = in;
  std::size_t g = 0;
  // Two groups at a time: their six bytes go out in one 8-byte store.  The two
  // bytes too many land in the room of the following group, which always
  // exists (at the latest the final group, whose room `decoded_length_bound`
  // counts as three bytes), and are overwritten by it.
  for (; g + 2 <= body_groups; g += 2) {
    std::uint32_t a = t0[p[0]] | t1[p[1]] | t2[p[2]] | t3[p[3]];
    std::uint32_t b = t0[p[4]] | t1[p[5]] | t2[p[6]] | t3[p[7]];
    acc |= a | b;
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t w = std::uint64_t{byte_swap(a) >> 8} | (std::uint64_t{byte_swap(b) >> 8} << 24);
      std::memcpy(o, &w, 8);
    } else {
      const unsigned char six[6] = {
          static_cast<unsigned char>(a >> 16), static_cast<unsigned char>(a >> 8), static_cast<unsigned char>(a),
          static_cast<unsigned char>(b >> 16), static_cast<unsigned char>(b >> 8), static_cast<unsigned char>(b)};
      std::memcpy(o, six, 6);
    }
    p += 8;
    o += 6;
  }
  for (; g < body_groups; ++g) {
    std::uint32_t v = t0[p[0]] | t1[p[1]] | t2[p[2]] | t3[p[3]];
    acc |= v;
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o[2] = static_cast<unsigned char>(v);
    p += 4;
    o += 3;
  }
  if (acc >= kBad) raise_failure(text, t, padding);

  // The final group: one to four characters, possibly ending in "=" padding.
  std::size_t len = n - body_groups * 4;
  if (len == 4 && p[3] == '=') {
    len = p[2] == '=' ? 2 : 3;
  }
  if (len == 1) raise_failure(text, t, padding);
  std::int32_t vals[4] = {0, 0, 0, 0};
  std::int32_t bad = 0;
  for (std::size_t k = 0; k < len; ++k) {
    vals[k] = t.value[p[k]];
    bad |= vals[k];
  }
  if (bad < 0) raise_failure(text, t, padding);
  std::uint32_t v = (std::uint32_t(vals[0]) << 18) | (std::uint32_t(vals[1]) << 12) |
                    (std::uint32_t(vals[2]) << 6) | std::uint32_t(vals[3]);
  o[0] = static_cast<unsigned char>(v >> 16);
  if (len == 2) {
    if (v & 0xFFFFu) raise_failure(text, t, padding);
    return static_cast<std::size_t>(o - out) + 1;
  }
  o[1] = static_cast<unsigned char>(v >> 8);
  if (len == 3) {
    if (v & 0xFFu) raise_failure(text, t, padding);
    return static_cast<std::size_t>(o - out) + 2;
  }
  o[2] = static_cast<unsigned char>(v);
  return static_cast<std::size_t>(o - out) + 3;
}

std::string decode(std::string_view text, Alphabet alphabet, Padding padding) {
  std::string out(decoded_length_bound(text.size()), '\0');
  std::size_t k =
      decode_into(text, reinterpret_cast<unsigned char*>(out.data()), alphabet, padding);
  out.resize(k);
  return out;
}

}  // namespace orvanex::api::Base64
