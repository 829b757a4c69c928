// Fixed-size bit vectors over a shared byte array.
//
// Bit i lives in byte i / 8 at position i % 8, position 0 being the least
// significant bit.  The capacity (`length`) is 8 times the number of bytes; a
// vector made for n bits has n / 8 + 1 bytes.  The vector is the byte array
// itself: `to_bytes` and `of_bytes` copy nothing, and `set` changes the bytes in
// place for every holder of the array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/cells.hpp"
#include "kit/bytes/byte_slice.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::Basic_bv {

using t = bytes::Bytes;

// "<bitvec len=N>" with the capacity in bits.
std::string show(const t& v);
void pp(pp::Formatter& f, const t& v);

// n / 8 + 1 zero bytes.  Negative n: Invalid_argument.
t create(std::int64_t n);
// Bit i; an index outside the bytes (or negative): Invalid_argument.
bool get(const t& v, std::int64_t i);
// Sets bit i in place; bounds as `get`.
void set(const t& v, std::int64_t i);
// Capacity in bits.
inline std::int64_t length(const t& v) noexcept { return 8 * v.size(); }
// A vector made for the largest of 1 and the elements, with those bits set.
// A negative element is an assertion failure, before anything is built.
t of_list(const std::vector<std::int64_t>& l);
inline t to_bytes(const t& v) noexcept { return v; }
inline t of_bytes(const bytes::Bytes& b) noexcept { return b; }
// A new vector of capacity max(length a, length b) + 8 holding both sets.
t or_(const t& a, const t& b);
// `create n` with bits 0 to n - 1 set.
t all_ones(std::int64_t n);

// Calls `f` on each set index in increasing order.
template <class F>
void iter(const t& v, F&& f) {
  const std::uint8_t* p = v.data();
  for (std::int64_t b = 0, n = v.size(); b < n; ++b) {
    std::uint8_t byte = p[b];
    for (int pos = 0; pos < 8; ++pos) {
      if (byte & (1u << pos)) f(8 * b + pos);
    }
  }
}

// The set indices, highest first.
std::vector<std::int64_t> to_list(const t& v);

// ---- Braxel ----
//
// A vector is written as a blob of its bytes and read back into a fresh copy.
// The codec is reached through two replaceable cells that start-up fills; until
// then they fail with an assertion failure.

ORVANEKIT_DERIVE_CODEC_T(t)

// The blob writer and reader that start-up installs in the cells.
braxel::Encode::immediate blob_to_braxel(braxel::Encode::t& e, const t& v);
t blob_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);

// Start-up: fills the codec cells.  Idempotent.
void init();

}  // namespace orvanekit::Basic_bv
