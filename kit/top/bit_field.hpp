// Named one-bit flags packed into one machine integer.
//
// Each `Make` object is its own allocator: fields are handed out as bits 0, 1,
// 2, ... in the order of `mk_field` calls (at most 63 of them, bits 0 to 62),
// after which the owner usually freezes it.  A field is an integer with exactly
// one bit set; a flag set is an integer whose set bits are the fields it holds.
#pragma once

#include <cstdint>
#include <string>

#include "kit/common/exn.hpp"

namespace orvanekit::Bit_field {

// A 64th field was asked for.
class TooManyFields : public common::Exn {
 public:
  std::string to_string() const override { return "Orvanekit__Bit_field.TooManyFields"; }
};

// A field was asked for after `freeze`.
class Frozen : public common::Exn {
 public:
  std::string to_string() const override { return "Orvanekit__Bit_field.Frozen"; }
};

// The highest bit index a field may take.
inline constexpr int max_width = 62;

class Make {
 public:
  // Fields and flag sets alike.
  using t = std::int64_t;

  static constexpr t empty = 0;

  static constexpr t lor(t a, t b) { return a | b; }
  static constexpr t land(t a, t b) { return a & b; }
  // Whether `field`'s bit is set in `x`.
  static constexpr bool get(t field, t x) { return (field & x) != 0; }
  // `x` with `field`'s bit set (`on`) or cleared, every other bit unchanged.
  static constexpr t set(t field, bool on, t x) { return on ? (x | field) : (x & ~field); }

  // The next field.  Throws `Frozen` after `freeze` (the count does not move)
  // and `TooManyFields` from the 64th call on (the count still advances).
  t mk_field();
  // Forbids further fields; cannot be undone.
  void freeze() { frozen_ = true; }
  // The number of fields requested so far.
  std::int64_t total_width() const { return width_; }
  static constexpr t unsafe_of_int(std::int64_t i) { return i; }

 private:
  std::int64_t width_ = 0;
  bool frozen_ = false;
};

// `acc` or-ed with the mask of the `w` lowest bits (0 <= w <= 64).
std::int64_t all_bits_(std::int64_t acc, int w);

// Returns the cell's value and stores the value plus one.
std::int64_t get_then_incr(std::int64_t& cell);

}  // namespace orvanekit::Bit_field
