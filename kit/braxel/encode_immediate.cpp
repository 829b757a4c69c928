#include "kit/braxel/encode_immediate.hpp"

#include <cstring>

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
    case 4: return bits_of(std::get<Float32>(a).v) == bits_of(std::get<Float32>(b).v);
    case 5: return bits_of(std::get<Float>(a).v) == bits_of(std::get<Float>(b).v);
    case 6: return std::get<String>(a).s.view() == std::get<String>(b).s.view();
    case 7: return std::get<Blob>(a).s.view() == std::get<Blob>(b).s.view();
    case 8: return std::get<Ref>(a).off == std::get<Ref>(b).off;
    case 9: return std::get<Pointer>(a).off == std::get<Pointer>(b).off;
    case 10: return std::get<Cstor0>(a).idx == std::get<Cstor0>(b).idx;
    default: return true;  // Null, True, False
  }
}

void pp(fmt::Formatter& f, const t& v) {
  const auto pp_slice = [](fmt::Formatter& g, const slice& s) { g.string(bytes::Byte_slice::show(s)); };
  switch (v.index()) {
    case 0: f.string("Null"); break;
    case 1: f.string("True"); break;
    case 2: f.string("False"); break;
    case 3: f.printf("(@[<2>Int@ %LdL@])", std::get<Int>(v).v); break;
    case 4: f.printf("(@[<2>Float32@ %F@])", std::get<Float32>(v).v); break;
    case 5: f.printf("(@[<2>Float@ %F@])", std::get<Float>(v).v); break;
    case 6: f.printf("(@[<2>String@ %a@])", pp_slice, std::get<String>(v).s); break;
    case 7: f.printf("(@[<2>Blob@ %a@])", pp_slice, std::get<Blob>(v).s); break;
    case 8: f.printf("(@[<2>Ref@ %d@])", std::get<Ref>(v).off); break;
    case 9: f.printf("(@[<2>Pointer@ %d@])", std::get<Pointer>(v).off); break;
    default: f.printf("(@[<2>Cstor0@ %d@])", std::get<Cstor0>(v).idx); break;
  }
}

std::string show(const t& v) { return fmt::show(pp, v); }

}  // namespace orvanekit::braxel::Immediate
