/*
 * Prints a duration given in seconds in a compact, human-readable form, and prints the record that
 * holds it as { time_s = ... }. It also wires up the record's Braxel codec. The writer and reader
 * cells start as placeholders, and init fills them with the generic codec and declares the type,
 * exactly once.
 */
#include "api/src/core/stat_time.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "kit/src/derive/derive.hpp"

namespace orvanex::api::Stat_time {

namespace D = orvanekit::derive;

// From one second upward, whole days, hours and minutes are printed only when non-zero, followed
// by the seconds. For example, 3725.37 gives total 3725: days 0 (omitted), hours 1, minutes 2,
// seconds 5, printed as 1h2m5.
void pp_duration_s(Formatter& f, const double& s) {
  char buf[64];
  if (s >= 1.0) {
    double whole = std::floor(s);
    double frac = s - whole;
    auto total = static_cast<std::int64_t>(whole);
    std::int64_t days = total / 86400, hours = (total % 86400) / 3600, minutes = (total % 3600) / 60,
                 seconds = total % 60;
    if (days != 0) f.printf("%dd", days);
    if (hours != 0) f.printf("%dh", hours);
    if (minutes != 0) f.printf("%dm", minutes);
    f.printf("%d", seconds);
    // A fraction below one hundredth adds nothing. Otherwise only the digits after the dot of
    // "%.1f" are printed, so frac 0.37 becomes "0.4" and then ".4", giving 1h2m5.4s.
    if (frac >= 0.01) {
      std::snprintf(buf, sizeof buf, "%.1f", frac);
      const char* dot = buf;
      while (*dot && *dot != '.') ++dot;
      f.printf(".%s", *dot ? dot + 1 : "");
    }
    f.string("s");
  } else if (s >= 0.01) {
    std::snprintf(buf, sizeof buf, "%.1fms", s * 1000.0);
    f.string(buf);
  } else {
    std::snprintf(buf, sizeof buf, "%.2fms", s * 1000.0);
    f.string(buf);
  }
}

void pp(Formatter& f, const t& v) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "time_s");
  pp_duration_s(f, v.time_s);
  f.printf("@]");
  f.printf("@ }@]");
}
std::string show(const t& v) { return orvanekit::pp::show(pp, v); }

D::Writer_cell<t> to_braxel_ref = D::placeholder_writer<t>("src/core/stat_time.cpp", 3);
D::Reader_cell<t> of_braxel_ref = D::placeholder_reader<t>("src/core/stat_time.cpp", 3);
Immediate to_braxel_impl(Encoder& e, const t& v) { return D::to_braxel(e, v); }
t of_braxel_impl(Decoder& d, Offset o) { return D::of_braxel<t>(d, o); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Until this runs, to_braxel_ref and of_braxel_ref hold only the placeholders created above.
    D::fill_cells(to_braxel_ref, of_braxel_ref, &to_braxel_impl, &of_braxel_impl);
    D::declare_types<t>();
  });
}

}  // namespace orvanex::api::Stat_time
