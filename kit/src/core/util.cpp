#include "kit/src/core/util.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvanekit::Util {

void pp_quoted(Formatter& f, const std::string& s) { f.printf("%S", s); }

// Because a v box breaks every hint, each cut becomes a newline at the box's indentation, so every
// piece of s lands on its own line; "a\nb\n" gives "a", "b" and an empty last line.
void pp_string_lines(Formatter& f, const std::string& s) {
  f.open_vbox(0);
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = s.find('\n', start);
    f.string(std::string_view(s).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    f.cut();
    start = nl + 1;
  }
  f.close_box();
}

// Below one second the result is in milliseconds, with two decimals under 10ms and one otherwise.
// Zero days, hours and minutes are left out, but seconds always print: 3725.5 gives "1h2m5.5s".
std::string format_duration_s(double seconds) {
  char buf[128];
  double whole = std::trunc(seconds);
  if (whole < 1) {
    std::snprintf(buf, sizeof buf, seconds < 0.01 ? "%.2fms" : "%.1fms", seconds * 1000);
    return buf;
  }
  auto n = static_cast<std::int64_t>(whole);
  std::int64_t days = n / 86400, rest = n % 86400;
  std::int64_t hours = rest / 3600;
  rest %= 3600;
  std::int64_t minutes = rest / 60, secs = rest % 60;
  std::string out;
  auto part = [&](std::int64_t v, char unit) {
    if (v == 0) return;
    std::snprintf(buf, sizeof buf, "%lld%c", static_cast<long long>(v), unit);
    out += buf;
  };
  part(days, 'd');
  part(hours, 'h');
  part(minutes, 'm');
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(secs));
  out += buf;
  double frac = seconds - std::floor(seconds);
  // Only the point and the first digit of the "%.1f" text are copied, so 0.5 adds ".5".
  if (frac >= 0.01) {
    std::snprintf(buf, sizeof buf, "%.1f", frac);
    const char* dot = std::strchr(buf, '.');
    if (dot != nullptr) out.append(dot, 2);
  }
  out += 's';
  return out;
}

void pp_duration_s(Formatter& f, const double& seconds) { f.string(format_duration_s(seconds)); }

std::string format_byte_size(std::int64_t n) {
  char buf[64];
  auto x = static_cast<double>(n);
  // Uses powers of 1000 with three decimals, so 1500 gives "1.500kB".
  if (x >= 1e9) std::snprintf(buf, sizeof buf, "%.3fGB", x / 1e9);
  else if (x >= 1e6) std::snprintf(buf, sizeof buf, "%.3fMB", x / 1e6);
  else if (x >= 1e3) std::snprintf(buf, sizeof buf, "%.3fkB", x / 1e3);
  else std::snprintf(buf, sizeof buf, "%lldB", static_cast<long long>(n));
  return buf;
}

void pp_byte_size(Formatter& f, const std::int64_t& n) { f.string(format_byte_size(n)); }

std::string str_limit_len(std::int64_t n, const std::string& s) {
  // A negative limit counts as 0. The kept prefix is cut by bytes, and the appended note gives how
  // many bytes were dropped.
  if (n < 0) n = 0;
  if (static_cast<std::int64_t>(s.size()) <= n) return s;
  char buf[64];
  std::snprintf(buf, sizeof buf, "[\xE2\x80\xA6(%lldB omitted)]", static_cast<long long>(s.size()) - n);
  return s.substr(0, static_cast<std::size_t>(n)) + buf;
}

bool str_contains(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

bool true_in_env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && (std::strcmp(v, "true") == 0 || std::strcmp(v, "1") == 0);
}

std::optional<std::int64_t> min_opt_int(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  // When both are set and equal, b is returned.
  if (a && b) return *a < *b ? a : b;
  return a ? a : b;
}

}  // namespace orvanekit::Util
