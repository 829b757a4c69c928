/*
 * Compares and prints encoder immediates. equal first requires the same variant alternative. It
 * then compares floats by their bit patterns, so 0.0 and −0.0 differ and a NaN equals itself, and
 * strings and blobs by their bytes. pp prints Float32 itself and passes every other alternative to
 * the reader's Scalar printer.
 */
#include "kit/braxel/encode_immediate.hpp"

#include <cstring>
#include <type_traits>

#include "kit/pp/pp.hpp"

namespace orvanekit::braxel::Immediate {

namespace fmt = ::orvanekit::pp;

namespace {
std::uint64_t bits_of(double f) noexcept {
  std::uint64_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
}  // namespace

bool equal(const t& a, const t& b) noexcept {
  if (a.index() != b.index()) return false;
  switch (a.index()) {
    case 3: return std::get<Int>(a).v == std::get<Int>(b).v;
    // The stored double is compared here, not its single-precision rounding, so two values that
    // would encode to the same four bytes can still be unequal.
    case 4: return bits_of(std::get<Float32>(a).v) == bits_of(std::get<Float32>(b).v);
    case 5: return bits_of(std::get<Float>(a).v) == bits_of(std::get<Float>(b).v);
    case 6: return std::get<String>(a).s.view() == std::get<String>(b).s.view();
    case 7: return std::get<Blob>(a).s.view() == std::get<Blob>(b).s.view();
    case 8: return std::get<Ref>(a).off == std::get<Ref>(b).off;
    case 9: return std::get<Pointer>(a).off == std::get<Pointer>(b).off;
    case 10: return std::get<Cstor0>(a).idx == std::get<Cstor0>(b).idx;
    // The alternatives reaching this case carry no data, so matching indexes suffice.
    default: return true;  // Null, True, False
  }
}

void pp(fmt::Formatter& f, const t& v) {
  std::visit(
      [&f](const auto& x) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Float32>)
          f.printf("(@[<2>Float32@ %F@])", x.v);
        else
          Scalar::pp(f, x);
      },
      v);
}

std::string show(const t& v) { return fmt::show(pp, v); }

}  // namespace orvanekit::braxel::Immediate
