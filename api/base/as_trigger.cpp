/*
 * Gives the trigger annotation its text form, its printer and a braxel codec derived from the
 * `describe` table; `init` fills the codec cell and registers the type once.
 */
#include "api/base/as_trigger.hpp"

#include <mutex>

#include "kit/common/match.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::As_trigger {

namespace Dv = orvanekit::derive;

bool equal(const t& a, const t& b) { return Dv::equal(a, b); }

// `Trig_named{5}` gives "5"; the other cases give fixed words.
std::string to_string(const t& v) {
  return orvanekit::common::match(
      v, [](const Trig_none&) -> std::string { return "none"; },
      [](const Trig_anon&) -> std::string { return "anon"; },
      [](const Trig_named& x) { return std::to_string(x.n); },
      [](const Trig_rw&) -> std::string { return "rw"; });
}

void pp(Formatter& f, const t& v) { f.string(to_string(v)); }

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/as_trigger", 3)
Immediate to_braxel_impl(Encoder& e, const t& v) { return Dv::to_braxel(e, v); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::As_trigger
