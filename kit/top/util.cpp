/*
 * Implements the Util helpers. These are clocks whose wall and monotonic sources can be swapped
 * through atomics, a stopwatch, and a process start time and UUID set once by init. It also has
 * text formatters for durations, dates and byte sizes, and an integer-literal parser that
 * parse_tcp_addr uses for ports. UUIDs come from a getrandom-backed random_bytes. Both
 * time_since_start and this_process_uuid depend on state that init sets; this_process_uuid calls
 * init itself.
 */
#include "kit/top/util.hpp"

#include <arpa/inet.h>
#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/common/exn.hpp"
#include "kit/pp/escape.hpp"

namespace orvanekit::Util {

// ---- Clocks ----

namespace {

// A null source means the system clock. set_ptime_source and set_mtime_source replace it, and
// ptime_now and mtime_now read it on every call.
std::atomic<ptime_source> g_ptime{nullptr};
std::atomic<mtime_source> g_mtime{nullptr};

// Nanoseconds on the monotonic clock, used for intervals only and never for dates.
std::uint64_t system_mtime() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

double system_ptime() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::once_flag g_init_once;
std::atomic<std::uint64_t> g_start{0};
std::string g_process_uuid;

}  // namespace

double ptime_now() {
  ptime_source f = g_ptime.load(std::memory_order_acquire);
  return f != nullptr ? f() : system_ptime();
}

std::uint64_t mtime_now() {
  mtime_source f = g_mtime.load(std::memory_order_acquire);
  return f != nullptr ? f() : system_mtime();
}

void set_ptime_source(ptime_source f) noexcept { g_ptime.store(f, std::memory_order_release); }
void set_mtime_source(mtime_source f) noexcept { g_mtime.store(f, std::memory_order_release); }

// g_start stays 0 until init runs. Before that, the result is the raw monotonic clock reading in
// seconds.
double time_since_start() {
  std::uint64_t start = g_start.load(std::memory_order_acquire);
  std::uint64_t now = mtime_now();
  return static_cast<double>(now - start) / 1e9;
}

namespace Stopwatch {
t create() { return t{mtime_now(), std::nullopt}; }
// Reads the stored stop time if present, otherwise the current monotonic time, so a running
// stopwatch keeps counting.
double time(const t& sw) {
  std::uint64_t end = sw.stop ? *sw.stop : mtime_now();
  return static_cast<double>(end - sw.start) / 1e9;
}
void stop(t& sw) { sw.stop = mtime_now(); }
}  // namespace Stopwatch

const std::string& this_process_uuid() {
  init();
  return g_process_uuid;
}

// Runs once per process, even with concurrent callers. It records the monotonic start time and
// draws the process UUID.
void init() {
  std::call_once(g_init_once, [] {
    g_start.store(system_mtime(), std::memory_order_release);
    g_process_uuid = uuid_v4();
  });
}

void pp_quoted(Formatter& f, const std::string& s) { f.printf("%S", s); }

// Splits on each newline and puts a break between the pieces inside a vertical box. For example,
// "a\nb" gives "a", a break, then "b". A trailing newline yields an empty last line.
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

std::string format_duration_s(double seconds) {
  char buf[128];
  // NaN and the infinities are handled first, because trunc and the int64 cast below cannot take
  // them.
  if (std::isnan(seconds)) return "nan";
  if (std::isinf(seconds)) return seconds > 0 ? "inf" : "-inf";
  double whole = std::trunc(seconds);
  // Beyond the integer range there is no day count to print: the seconds in
  // scientific notation.
  if (whole >= 0x1p63) {
    std::snprintf(buf, sizeof buf, "%gs", seconds);
    return buf;
  }
  // Below one second, negative values included, the result is in milliseconds. For example, 0.25
  // gives "250.0ms" and 0.005 gives "5.00ms".
  if (whole < 1) {
    std::snprintf(buf, sizeof buf, seconds < 0.01 ? "%.2fms" : "%.1fms", seconds * 1000);
    return buf;
  }
  // For example, 93785.5 gives 1 day with rest 7385, then 2 hours with rest 185, then 3 minutes
  // and 5 seconds. The result is "1d2h3m5.5s".
  auto n = static_cast<std::int64_t>(whole);
  std::int64_t days = n / 86400, rest = n % 86400;
  std::int64_t hours = rest / 3600;
  rest %= 3600;
  std::int64_t minutes = rest / 60, secs = rest % 60;
  std::string out;
  // Zero day, hour and minute parts are left out, but seconds are always written. For example,
  // 3600 gives "1h0s".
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
  // The fraction is written with one digit, copied as the dot and the digit that follows it from
  // the %.1f text.
  if (frac >= 0.01) {
    std::snprintf(buf, sizeof buf, "%.1f", frac);
    const char* dot = std::strchr(buf, '.');
    if (dot != nullptr) out.append(dot, 2);
  }
  out += 's';
  return out;
}

std::string format_datetime(double t) {
  char buf[96];
  // Only the years 0 to 9999 (UTC) are broken into a date; anything else,
  // infinities and NaN included, gets a text that says so.
  constexpr double min_time = -62167219200.0;  // 0000-01-01T00:00:00Z
  constexpr double max_time = 253402300800.0;  // 10000-01-01T00:00:00Z
  auto out_of_range = [&] {
    std::snprintf(buf, sizeof buf, "<time out of range: %g>", t);
    return std::string(buf);
  };
  if (!(t >= min_time && t < max_time)) return out_of_range();
  double fl = std::floor(t);
  // Milliseconds are truncated from the fractional second.
  int ms = static_cast<int>((t - fl) * 1000);
  time_t secs = static_cast<time_t>(fl);
  struct tm tm {};
  if (::localtime_r(&secs, &tm) == nullptr) return out_of_range();
  // The year is printed as year minus 2000 in a two-digit field, so 2024 gives "24".
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900 - 2000, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

void pp_datetime(Formatter& f, const double& t) { f.string(format_datetime(t)); }

void pp_duration_s(Formatter& f, const double& seconds) { f.string(format_duration_s(seconds)); }

std::string format_byte_size(std::int64_t n) {
  char buf[64];
  auto x = static_cast<double>(n);
  // Uses decimal units with three decimals. For example, 1500 gives "1.500kB". Negative sizes fall
  // through to the plain byte form.
  if (x >= 1e9) std::snprintf(buf, sizeof buf, "%.3fGB", x / 1e9);
  else if (x >= 1e6) std::snprintf(buf, sizeof buf, "%.3fMB", x / 1e6);
  else if (x >= 1e3) std::snprintf(buf, sizeof buf, "%.3fkB", x / 1e3);
  else std::snprintf(buf, sizeof buf, "%lldB", static_cast<long long>(n));
  return buf;
}

void pp_byte_size(Formatter& f, const std::int64_t& n) { f.string(format_byte_size(n)); }

// Keeps the first n bytes and appends a marker giving how many bytes were dropped. For example, n
// = 3 on a 10-byte string keeps 3 bytes and reports 7 omitted. A negative n counts as 0.
std::string str_limit_len(std::int64_t n, const std::string& s) {
  if (n < 0) n = 0;
  if (static_cast<std::int64_t>(s.size()) <= n) return s;
  char buf[64];
  std::snprintf(buf, sizeof buf, "[\xE2\x80\xA6(%lldB omitted)]", static_cast<long long>(s.size()) - n);
  return s.substr(0, static_cast<std::size_t>(n)) + buf;
}

bool str_contains(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

bool true_in_env(const char* name) {
  const char* v = std::getenv(name);
  // Only the exact texts "true" and "1" count. Any other value, or an unset variable, is false.
  return v != nullptr && (std::strcmp(v, "true") == 0 || std::strcmp(v, "1") == 0);
}

std::optional<std::int64_t> parse_int_literal(std::string_view s) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  unsigned base = 10;
  bool prefixed = false;
  // A prefix is recognised only when at least one character follows the '0'. A lone "0" is read as
  // decimal.
  if (i + 1 < s.size() && s[i] == '0') {
    switch (s[i + 1]) {
      case 'x': case 'X': base = 16; prefixed = true; break;
      case 'o': case 'O': base = 8; prefixed = true; break;
      case 'b': case 'B': base = 2; prefixed = true; break;
      default: break;
    }
    if (prefixed) i += 2;
  }
  auto digit = [base](char c) -> int {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // A letter digit is accepted only when it is below the base, so a-f pass only in hexadecimal.
    return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
  };
  if (i >= s.size() || digit(s[i]) < 0) return std::nullopt;
  // Decimal: |value| <= 2^62 (the negative end); prefixed: up to 2^63 - 1.
  const std::uint64_t limit = prefixed ? (std::uint64_t{1} << 63) - 1 : std::uint64_t{1} << 62;
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '_') continue;
    int d = digit(s[i]);
    if (d < 0) return std::nullopt;
    // v * base + d stays within limit exactly when v <= (limit - d) / base, so this test stops
    // overflow before it happens.
    if (v > (limit - static_cast<std::uint64_t>(d)) / base) return std::nullopt;
    v = v * base + static_cast<std::uint64_t>(d);
  }
  std::int64_t r;
  if (prefixed) {
    // Into 63 bits: bit 62 is the sign.
    std::uint64_t m = v & ((std::uint64_t{1} << 63) - 1);
    // A prefixed literal is read as a 63-bit pattern, with values from 2^62 up wrapping negative.
    // For example, 0x4000000000000000 (2^62) gives -2^62. A leading '-' then negates the result.
    r = (m & (std::uint64_t{1} << 62)) ? static_cast<std::int64_t>(m | (std::uint64_t{1} << 63))
                                        : static_cast<std::int64_t>(m);
    if (neg) r = -r;
  } else {
    // Decimal literals range from -2^62 to 2^62 - 1. The limit allowed 2^62 only so that the
    // negative end can be reached.
    if (!neg && v > (std::uint64_t{1} << 62) - 1) return std::nullopt;
    r = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  }
  return r;
}

// ---- TCP addresses ----

std::string Ip_addr::to_string() const {
  char buf[INET6_ADDRSTRLEN] = {0};
  if (::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), buf, sizeof buf) == nullptr) return "?";
  return buf;
}

Ip_addr ipv4_loopback() {
  Ip_addr a;
  a.bytes[0] = 127;
  a.bytes[3] = 1;
  return a;
}

std::variant<Tcp_addr, std::string> parse_tcp_addr(std::string_view s) {
  auto failure = [&](const std::string& why) -> std::variant<Tcp_addr, std::string> {
    return "cannot parse address " + pp::quoted_string(s) + ": " + why;
  };
  std::string_view host = s;
  // The port is 1234 when the text has no colon.
  std::int64_t port = 1234;
  // The last colon always separates the port, so an IPv6 host needs a trailing :port. The port
  // goes through parse_int_literal, so prefixes and underscores are accepted there.
  std::size_t colon = s.rfind(':');
  if (colon != std::string_view::npos) {
    host = s.substr(0, colon);
    std::string_view ptext = s.substr(colon + 1);
    auto p = parse_int_literal(ptext);
    if (!p) return failure("invalid port " + pp::quoted_string(ptext));
    port = *p;
  }
  Tcp_addr out;
  out.port = port;
  // Only "localhost" is named. Any other host must be numeric IPv4 or IPv6 text; no name lookup is
  // done.
  if (host == "localhost") {
    out.addr = ipv4_loopback();
    return out;
  }
  std::string h(host);
  if (::inet_pton(AF_INET, h.c_str(), out.addr.bytes.data()) == 1) {
    out.addr.v6 = false;
    return out;
  }
  if (::inet_pton(AF_INET6, h.c_str(), out.addr.bytes.data()) == 1) {
    out.addr.v6 = true;
    return out;
  }
  return failure("not a numeric IP address: " + pp::quoted_string(host));
}

// ---- UUIDs ----

namespace {

void random_bytes(std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    // getrandom may return fewer bytes than asked or be interrupted. The loop retries on EINTR and
    // fails on any other error.
    ssize_t got = ::getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      common::fail(std::string("uuid: no system entropy: ") + std::strerror(errno));
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
}

}  // namespace

std::string uuid_to_string(const std::array<std::uint8_t, 16>& u) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 hexadecimal layout.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[u[i] >> 4];
    out += hex[u[i] & 15];
  }
  return out;
}

std::string uuid_v4() {
  std::array<std::uint8_t, 16> u{};
  random_bytes(u.data(), u.size());
  // Sets the version nibble to 4 in byte 6 and the variant bits to 10 in byte 8.
  u[6] = static_cast<std::uint8_t>((u[6] & 0x0F) | 0x40);
  u[8] = static_cast<std::uint8_t>((u[8] & 0x3F) | 0x80);
  return uuid_to_string(u);
}

std::array<std::uint8_t, 16> uuid_v7_ptime() {
  std::array<std::uint8_t, 16> u{};
  random_bytes(u.data() + 6, 10);
  // Bytes 0 to 5 hold the wall-clock milliseconds, most significant byte first. Bytes 6 to 15 are
  // random, then the version 7 and variant bits are set.
  auto ms = static_cast<std::uint64_t>(static_cast<std::int64_t>(ptime_now() * 1000.0));
  for (int i = 0; i < 6; ++i) u[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ms >> (8 * (5 - i)));
  u[6] = static_cast<std::uint8_t>((u[6] & 0x0F) | 0x70);
  u[8] = static_cast<std::uint8_t>((u[8] & 0x3F) | 0x80);
  return u;
}

std::string uuid_v7_ptime_str() { return uuid_to_string(uuid_v7_ptime()); }

std::optional<std::int64_t> min_opt_int(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  // An absent side is ignored, and the result is absent only when both sides are.
  if (a && b) return *a < *b ? a : b;
  return a ? a : b;
}

}  // namespace orvanekit::Util
