// Error kinds: a kind is nothing but its name.
//
// Modules make their kinds with `make`; kinds are neither registered nor
// interned, and two kinds with equal names are the same kind in every respect.
// In braxel a kind is the string of its name.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::error::Kind {

struct t {
  std::string name;

  friend bool operator==(const t&, const t&) = default;
  // Byte-wise on the names (unsigned bytes; a proper prefix first).
  friend std::strong_ordering operator<=>(const t& a, const t& b) noexcept {
    int c = a.name.compare(b.name);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
};

inline t make(std::string name) { return t{std::move(name)}; }
inline const std::string& name(const t& k) noexcept { return k.name; }
inline bool equal(const t& a, const t& b) noexcept { return a.name == b.name; }
// Negative, 0 or positive.
int compare(const t& a, const t& b) noexcept;
// 64-bit FNV-1 over at most the first 129 bytes of the name, masked to 62 bits.
std::int64_t hash(const t& k) noexcept;

// "{ Kind.name = \"Timeout\" }" on one line.
void pp(pp::Formatter& f, const t& k);
std::string show(const t& k);

// The `String` immediate of the name; nothing is written.
braxel::Encode::immediate to_braxel(braxel::Encode::t& e, const t& k);
// Any string, copied.
t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);

// The kit's predefined kinds.
const t& generic_internal_error();  // "GenericInternalError"
const t& timeout();                 // "Timeout"
const t& todo();                    // "Todo"

struct Hasher {
  std::size_t operator()(const t& k) const noexcept { return static_cast<std::size_t>(hash(k)); }
};
template <class V>
using Tbl = std::unordered_map<t, V, Hasher>;
template <class V>
using Map = std::map<t, V>;
using Set = std::set<t>;

// Start-up: registers the declaration of `t`.  Idempotent.
void init();

}  // namespace orvanekit::error::Kind
