/*
 * Implements the Timestamp_s operations: printing through Util's local date-time text, the braxel
 * codec as 8-byte floats, and RFC 3339 text in both directions. Writing and reading share one pair
 * of day-count converters for the proleptic Gregorian calendar. The writer adds the zone offset
 * before splitting seconds into date and time; the reader subtracts it after assembling them. init
 * fills codec_cell with the float writer and reader at start-up.
 */
#include "kit/top/timestamp_s.hpp"

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kit/common/exn.hpp"
#include "kit/derive/cells.hpp"
#include "kit/top/util.hpp"

namespace orvanekit::Timestamp_s {

void pp(pp::Formatter& f, const t& ts) { Util::pp_datetime(f, ts); }
std::string show(t ts) { return Util::format_datetime(ts); }

namespace {

// The writer and reader that init places in codec_cell: a timestamp travels as a plain float
// immediate.
braxel::Encode::immediate float_to_braxel(braxel::Encode::t&, const t& ts) { return braxel::Immediate::float_(ts); }
t float_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) { return braxel::Decode::float_(d, o); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so February and its leap day come last in a year and the day-of-year
  // formula needs no leap test. January and February belong to the previous year here.
  y -= m <= 2;
  // Floor division by 400 for negative years as well. 146097 is the number of days in a 400-year
  // cycle, and the yoe result always falls in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t y;
  unsigned m, d;
};
// Inverse of days_from_civil. For example, z = 0 gives 1970-01-01, and z = -1 gives 1969-12-31.
Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Adds back the year taken off for January and February, mirroring the shift at the start of
  // days_from_civil.
  return Civil{y + (m <= 2), m, d};
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned days_in_month(std::int64_t y, unsigned m) {
  static const unsigned dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12 because it indexes dim directly. of_string_rfc3339 checks the month before it
  // calls this.
  return m == 2 && is_leap(y) ? 29 : dim[m - 1];
}

// Bounds are 0000-01-01T00:00:00Z inclusive to 10000-01-01 exclusive, exactly the years the
// four-digit %04lld field can show.
const double min_time = static_cast<double>(days_from_civil(0, 1, 1)) * 86400.0;
const double max_time = static_cast<double>(days_from_civil(10000, 1, 1)) * 86400.0;

// NaN and the infinities fail isfinite, so they count as not representable.
bool representable(double x) { return std::isfinite(x) && x >= min_time && x < max_time; }

// The machine's current offset from UTC, in seconds east.
bool current_local_offset(int& out) {
  // Uses tm_gmtoff of the local broken-down time. It reports false only when localtime_r fails,
  // and the caller then writes the offset as -00:00.
  time_t now = ::time(nullptr);
  struct tm tm {};
  if (::localtime_r(&now, &tm) == nullptr) return false;
  out = static_cast<int>(tm.tm_gmtoff);
  return true;
}

}  // namespace

t now() { return Util::ptime_now(); }

std::string to_string_rfc3339(t ts, std::optional<int> frac_s, std::optional<int> tz_offset_s) {
  bool known = true;
  int off = 0;
  if (tz_offset_s) {
    off = *tz_offset_s;
  } else if (!current_local_offset(off)) {
    known = false;
  }
  // An offset that is not whole minutes, or a day or more, cannot be written as hh:mm. It becomes
  // unknown and prints as -00:00.
  if (known && (off % 60 != 0 || off <= -86400 || off >= 86400)) known = false;
  if (!known) off = 0;
  const double current = Util::ptime_now();  // read on every call
  if (!representable(ts)) ts = current;
  if (!representable(ts)) ts = 0.0;

  const double whole = std::floor(ts);
  // frac lies in [0, 1) and is taken in long double, so the digit loop below keeps more precision
  // than double would.
  const long double frac = static_cast<long double>(ts) - static_cast<long double>(whole);
  auto secs = static_cast<std::int64_t>(whole) + off;
  // Floor division, so times before midnight land on the previous day. For example, secs = -1
  // gives days = -1 and rem = 86399, which prints 1969-12-31T23:59:59.
  std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t rem = secs - days * 86400;
  Civil c = civil_from_days(days);

  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(c.y), c.m, c.d,
                static_cast<long long>(rem / 3600), static_cast<long long>(rem % 3600 / 60),
                static_cast<long long>(rem % 60));
  std::string out = buf;
  // Digits are truncated, not rounded. For example, frac 0.999 with 2 digits gives ".99". A
  // negative count or no count writes no fraction.
  int digits = frac_s ? *frac_s : 0;
  if (digits > 12) digits = 12;
  if (digits > 0) {
    out += '.';
    long double scaled = frac;
    for (int i = 0; i < digits; ++i) {
      scaled *= 10;
      int dgt = static_cast<int>(std::floor(scaled));
      // Clamps against long double rounding making scaled reach 10 or drop below 0.
      if (dgt > 9) dgt = 9;
      if (dgt < 0) dgt = 0;
      out += static_cast<char>('0' + dgt);
      scaled -= dgt;
    }
  }
  if (known && off == 0) {
    out += 'Z';
  } else {
    // An unknown offset has off = 0 but must not be written as Z, so it takes the '-' sign and
    // becomes -00:00.
    char sign = (!known || off < 0) ? '-' : '+';
    int a = off < 0 ? -off : off;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, a / 3600, a % 3600 / 60);
    out += buf;
  }
  return out;
}

std::variant<t, std::string> of_string_rfc3339(std::string_view s) {
  std::size_t i = 0;
  // Reports the byte index i at the moment of failure. The range checks run only after the whole
  // text is read, so those errors give the end of the text.
  auto err = [&](const char* why) -> std::variant<t, std::string> {
    char buf[160];
    std::snprintf(buf, sizeof buf, "invalid RFC 3339 timestamp at byte %zu: %s", i, why);
    return std::string(buf);
  };
  auto digits = [&](int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
      ++i;
    }
    return true;
  };
  auto expect = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  int y, mo, d, h, mi, se;
  if (!digits(4, y)) return err("expected a four-digit year");
  if (!expect('-')) return err("expected '-'");
  if (!digits(2, mo)) return err("expected a two-digit month");
  if (!expect('-')) return err("expected '-'");
  if (!digits(2, d)) return err("expected a two-digit day");
  // Accepts 'T', 't' or a space between date and time.
  if (!(expect('T') || expect('t') || expect(' '))) return err("expected 'T'");
  if (!digits(2, h)) return err("expected a two-digit hour");
  if (!expect(':')) return err("expected ':'");
  if (!digits(2, mi)) return err("expected two-digit minutes");
  if (!expect(':')) return err("expected ':'");
  if (!digits(2, se)) return err("expected two-digit seconds");
  long double frac = 0;
  if (expect('.')) {
    long double scale = 0.1L;
    std::size_t start = i;
    // Any number of fraction digits is read. The error only applies to a '.' with no digit after
    // it.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      frac += scale * (s[i] - '0');
      scale /= 10;
      ++i;
    }
    if (i == start) return err("expected fraction digits");
  }
  int offset = 0;
  if (expect('Z') || expect('z')) {
    offset = 0;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh, om;
    if (!digits(2, oh)) return err("expected a two-digit offset hour");
    // The colon inside the offset is optional, so +0530 and +05:30 both parse.
    expect(':');
    if (!digits(2, om)) return err("expected two-digit offset minutes");
    if (oh > 23 || om > 59) return err("offset out of range");
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return err("expected 'Z' or a time zone offset");
  }
  if (i != s.size()) return err("trailing characters");
  // The month check must come before the day check, because days_in_month indexes its table by
  // month.
  if (mo < 1 || mo > 12) return err("month out of range");
  if (d < 1 || static_cast<unsigned>(d) > days_in_month(y, static_cast<unsigned>(mo))) return err("day out of range");
  if (h > 23 || mi > 59 || se > 60) return err("time out of range");
  if (se == 60) se = 59;  // a leap second stands for the last second of its minute
  // Subtracting the offset turns local wall time into UTC. For example, 12:00:00+02:00 gives
  // 10:00:00Z.
  std::int64_t secs = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                      mi * 60 + se - offset;
  return static_cast<t>(static_cast<long double>(secs) + frac);
}

json::t to_yojson(t ts) { return json::string(to_string_rfc3339(ts)); }

std::variant<t, std::string> of_yojson(const json::t& j) {
  if (!j.is_string()) return std::string("expexted rfc3339 timestamp");
  return of_string_rfc3339(j.get_string());
}

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&float_to_braxel, &float_of_braxel, {"src/core/timestamp_s", 3, 42, 54}};

// Called from the kit start-up. It passes codec_cell to derive::fill.
void init() {
  derive::fill(codec_cell);
}

}  // namespace orvanekit::Timestamp_s
