#include "api/base/as_trigger.hpp"

#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::As_trigger {

namespace Dv = orvanekit::derive;

bool equal(const t& a, const t& b) { return Dv::equal(a, b); }

std::string to_string(const t& v) {
  switch (v.index()) {
    case 0:
      return "none";
    case 1:
      return "anon";
    case 2:
      return std::to_string(std::get<Trig_named>(v).n);
    default:
      return "rw";
  }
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
