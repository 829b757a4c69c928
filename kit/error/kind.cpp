/*
 * Implements the operations on kinds, each of which works on the name alone: ordering, a bounded
 * hash, printing, braxel conversion, and the three predefined kinds held as function-local
 * statics. init builds those statics and registers the record declaration of t, only on its first
 * call.
 */
#include "kit/error/kind.hpp"

#include <algorithm>

#include "kit/typereg/typereg.hpp"

namespace orvanekit::error::Kind {

int compare(const t& a, const t& b) noexcept {
  int c = a.name.compare(b.name);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::int64_t hash(const t& k) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  std::size_t n = std::min<std::size_t>(k.name.size(), 129);
  for (std::size_t i = 0; i < n; ++i) {
    h *= 0x100000001b3ULL;
    h ^= static_cast<unsigned char>(k.name[i]);
  }
  // Clearing the top two bits keeps the result non-negative. Names that agree in their first 129
  // bytes always hash alike.
  return static_cast<std::int64_t>(h & ((std::uint64_t{1} << 62) - 1));
}

void pp(pp::Formatter& f, const t& k) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "Kind.name");
  f.printf("%S", k.name);
  f.printf("@]");
  f.printf("@ }@]");
}

std::string show(const t& k) { return pp::show(pp, k); }

braxel::Encode::immediate to_braxel(braxel::Encode::t&, const t& k) { return braxel::Immediate::string(k.name); }

t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) { return t{braxel::Decode::string(d, o)}; }

const t& generic_internal_error() {
  static const t k{"GenericInternalError"};
  return k;
}
const t& timeout() {
  static const t k{"Timeout"};
  return k;
}
const t& todo() {
  static const t k{"Todo"};
  return k;
}

void init() {
  static bool done = false;
  if (done) return;
  done = true;
  (void)generic_internal_error();
  (void)timeout();
  (void)todo();
  namespace Te = typereg::Ty_expr;
  typereg::declare(typereg::global(), "_none_",
                   {typereg::Ty_def::t{"Orvanekit_error__Kind",
                                       "t",
                                       {},
                                       typereg::Ty_def::Record{{{"name", Te::cstor("string", {})}}},
                                       true}});
}

}  // namespace orvanekit::error::Kind
