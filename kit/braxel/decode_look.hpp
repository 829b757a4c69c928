// Looking at braxel data without reading it.
//
// A reader that chooses its path by the shape of the data (a long chain of
// list cells is read in a loop, anything else recursively) looks first and
// reads afterwards the ordinary way.  A look charges no work and never fails:
// whatever a reader would refuse (a kind it does not accept, a count past
// the end, a pointer that does not point back, bytes cut short) is "nothing
// there", left to the reader that follows, which reports it in its own
// order.  A look accepts exactly what the typed readers of decode.hpp accept
// (work aside), so a reader that looked can read the same offsets without a
// failure the look did not foresee.
//
// Looks see the bytes of a decoder over memory; over a channel they see
// nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "kit/braxel/decode.hpp"

namespace orvanekit::braxel::Decode::Look {

// A compound as its typed reader gives it: where it lies (after pointers,
// when they are followed), its header's number (an array's item count, a
// constructor's index) and a cursor over its items.
struct Compound {
  offset at;
  std::int64_t number;
  cursor items;
};

// The array at o, as `array` reads it (pointers followed only when `follow`).
std::optional<Compound> array(t& d, offset o, bool follow) noexcept;
// The constructor with arguments (one, or a count of them) at o, as `cstor`
// reads one.
std::optional<Compound> cstor_with_args(t& d, offset o, bool follow) noexcept;
// Steps past the cursor's current item as `consume` would; false (and the
// cursor unchanged) where `consume` would fail.
bool step(cursor& c) noexcept;

}  // namespace orvanekit::braxel::Decode::Look
