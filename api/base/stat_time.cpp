/*
 * Gives Stat_time::t its printer, show and braxel codec by delegating to the derive kit, with the
 * kit's duration printer for time_s.
 */
#include "api/base/stat_time.hpp"

#include <mutex>

#include "kit/top/util.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Stat_time {

namespace Dv = orvanekit::derive;

void pp_duration_s(Formatter& f, const double& s) { orvanekit::Util::pp_duration_s(f, s); }

void pp(Formatter& f, const t& v) { Dv::pp(f, v); }
std::string show(const t& v) { return Dv::show(v); }

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/stat_time", 3)
Immediate to_braxel_impl(Encoder& e, const t& v) { return Dv::to_braxel(e, v); }
t of_braxel_impl(Decoder& d, Offset o) { return Dv::of_braxel<t>(d, o); }

void init() {
  static std::once_flag once;
  // call_once makes repeated or concurrent init calls fill the codec cell and declare t only once.
  std::call_once(once, [] {
    Dv::fill(codec_cell);
    Dv::declare_types<t>();
  });
}

}  // namespace orvanex::api::Stat_time
