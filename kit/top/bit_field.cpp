/*
 * Hands out one-bit fields from a per-object counter, and builds low-bit masks.
 */
#include "kit/top/bit_field.hpp"

namespace orvanekit::Bit_field {

Make::t Make::mk_field() {
  if (frozen_) throw Frozen();
  // The count moves before the limit check. The 64th call gets k = 63, throws, and still counts.
  std::int64_t k = get_then_incr(width_);
  if (k > max_width) throw TooManyFields();
  return std::int64_t{1} << k;
}

std::int64_t all_bits_(std::int64_t acc, int w) {
  if (w <= 0) return acc;
  std::uint64_t mask = w >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << w) - 1);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(acc) | mask);
}

std::int64_t get_then_incr(std::int64_t& cell) { return cell++; }

}  // namespace orvanekit::Bit_field
