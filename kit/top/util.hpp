// Small printers and texts shared by the kit and the API: clocks and a
// stopwatch, lists and iterations with separators, quoted and back-quoted
// values, dates, durations and byte sizes, TCP addresses, UUIDs, and a few
// string and list helpers.
//
// Clocks can be replaced for tests (`set_ptime_source`, `set_mtime_source`),
// so that time-dependent code is tested without sleeping.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "kit/pp/pp.hpp"

namespace orvanekit::Util {

using Formatter = pp::Formatter;

// ---- Clocks ----

// Wall-clock now, seconds since the Unix epoch with a fraction.
double ptime_now();
// The monotonic clock now, in nanoseconds.
std::uint64_t mtime_now();
// Seconds on the monotonic clock since the process started (since `init`).
double time_since_start();

// Replaces a clock (null: the system's again); for tests.
using ptime_source = double (*)();
using mtime_source = std::uint64_t (*)();
void set_ptime_source(ptime_source f) noexcept;
void set_mtime_source(mtime_source f) noexcept;

namespace Stopwatch {
struct t {
  std::uint64_t start = 0;
  std::optional<std::uint64_t> stop;
};
// Started now, not stopped.
t create();
// Seconds from start to the stop instant, or to now when not stopped.
double time(const t& sw);
// Sets (or moves) the stop instant to now.
void stop(t& sw);
// (seconds taken by f, f's result); f returning nothing gives only the seconds.
template <class F>
auto timeit(F&& f) {
  t sw = create();
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    f();
    return time(sw);
  } else {
    auto r = f();
    return std::pair<double, decltype(r)>(time(sw), std::move(r));
  }
}
}  // namespace Stopwatch

// The version-4 UUID made at start-up; the same for the whole process.
const std::string& this_process_uuid();

// ESC [ 2 K CR: erase the terminal line and return to its start.
inline constexpr std::string_view clear_line = "\x1b[2K\r";

// The items in order; between two consecutive items `sep` and a break hint
// ("%s@ ").  Nothing before the first item or after the last, no box.
//   pp_list(item, f, xs)   pp_list(sep, item, f, xs)
template <class P, class Range>
void pp_list(std::string_view sep, const P& item, Formatter& f, const Range& xs) {
  bool first = true;
  for (const auto& x : xs) {
    if (!first) f.printf("%s@ ", sep);
    first = false;
    item(f, x);
  }
}
template <class P, class Range>
void pp_list(const P& item, Formatter& f, const Range& xs) {
  pp_list(std::string_view(), item, f, xs);
}

// The same over an iteration `each(yield)`.
template <class P, class Each>
void pp_iter(std::string_view sep, const P& item, Formatter& f, const Each& each) {
  bool first = true;
  each([&](const auto& x) {
    if (!first) f.printf("%s@ ", sep);
    first = false;
    item(f, x);
  });
}
template <class P, class Each>
void pp_iter(const P& item, Formatter& f, const Each& each) {
  pp_iter(std::string_view(), item, f, each);
}

// "%S".
void pp_quoted(Formatter& f, const std::string& s);

// The cell's current value (atomic load).
template <class P, class T>
void pp_atomic(const P& item, Formatter& f, const std::atomic<T>& cell) {
  T v = cell.load(std::memory_order_acquire);
  item(f, v);
}

// "`%a`".
template <class P, class T>
void pp_backquote(const P& item, Formatter& f, const T& v) {
  f.printf("`%a`", item, v);
}

// "(@[Left@ %a@])" or "(@[Right@ %a@])" for a std::variant<L, R>.
template <class PL, class PR, class V>
void pp_either(const PL& left, const PR& right, Formatter& f, const V& v) {
  if (v.index() == 0) {
    f.printf("(@[Left@ %a@])", left, std::get<0>(v));
  } else {
    f.printf("(@[Right@ %a@])", right, std::get<1>(v));
  }
}

// The text in a vertical box, each newline a cut.
void pp_string_lines(Formatter& f, const std::string& s);

// Local date and time "%02d-%02d-%02dT%02d:%02d:%02d.%03d" (year - 2000, month,
// day, hour, minute, second, milliseconds): 24-05-01T13:04:05.250.  Times
// outside the years 0 to 9999, infinities and NaN give
// "<time out of range: %g>" of the number instead.
std::string format_datetime(double t);
void pp_datetime(Formatter& f, const double& t);

// 1s, 1m0s, 1d2h3m4.5s; below a second 250.0ms or 5.00ms.  NaN gives "nan",
// the infinities "inf" and "-inf", and 2^63 seconds or more "%gs" of the number
// (9.22337e+18s).
std::string format_duration_s(double seconds);
void pp_duration_s(Formatter& f, const double& seconds);

// 999B, 1.000kB, 1.500MB, 2.000GB.
std::string format_byte_size(std::int64_t n);
void pp_byte_size(Formatter& f, const std::int64_t& n);

// s itself, or its first n bytes and "[…(%dB omitted)]".
std::string str_limit_len(std::int64_t n, const std::string& s);
bool str_contains(std::string_view s, std::string_view sub);

// Whether the variable is set to "true" or "1".
bool true_in_env(const char* name);

// An integer literal as the kit reads integers from texts: an optional sign,
// then decimal digits or 0x / 0o / 0b (either case) and digits of that
// base, underscores allowed after the first digit.  The value must fit the
// native 63-bit integer (prefixed literals up to 2^63 - 1 wrap into it).
std::optional<std::int64_t> parse_int_literal(std::string_view s);

// ---- TCP addresses ----

struct Ip_addr {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first 4
  // The numeric text: "127.0.0.1", "::1".
  std::string to_string() const;
  friend bool operator==(const Ip_addr&, const Ip_addr&) = default;
};
Ip_addr ipv4_loopback();

struct Tcp_addr {
  Ip_addr addr;
  std::int64_t port = 0;
  friend bool operator==(const Tcp_addr&, const Tcp_addr&) = default;
};

// "host:port", the port after the last colon (1234 when there is no colon);
// "localhost" is the IPv4 loopback, any other host a numeric address.  Never
// throws: a failure is "cannot parse address %S: <reason>" (index 1).
std::variant<Tcp_addr, std::string> parse_tcp_addr(std::string_view s);

// ---- UUIDs ----

// A random version-4 UUID, "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx".
std::string uuid_v4();
// A version-7 UUID stamped with the wall clock in milliseconds.
std::array<std::uint8_t, 16> uuid_v7_ptime();
std::string uuid_v7_ptime_str();
// The canonical lower-case text of 16 bytes.
std::string uuid_to_string(const std::array<std::uint8_t, 16>& u);

std::optional<std::int64_t> min_opt_int(std::optional<std::int64_t> a, std::optional<std::int64_t> b);

// The first occurrence of each element, in order.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
std::vector<T> remove_dups_with(const std::vector<T>& xs, Hash hash = Hash{}, Eq eq = Eq{}) {
  std::unordered_set<T, Hash, Eq> seen(xs.size(), hash, eq);
  std::vector<T> out;
  for (const auto& x : xs)
    if (seen.insert(x).second) out.push_back(x);
  return out;
}

namespace List {
template <class A, class B, class C>
std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> split3(const std::vector<std::tuple<A, B, C>>& xs) {
  std::tuple<std::vector<A>, std::vector<B>, std::vector<C>> out;
  auto& [as, bs, cs] = out;
  for (const auto& [a, b, c] : xs) {
    as.push_back(a);
    bs.push_back(b);
    cs.push_back(c);
  }
  return out;
}
}  // namespace List

// Start-up: the process start instant and this process's UUID.  Idempotent.
void init();

}  // namespace orvanekit::Util
