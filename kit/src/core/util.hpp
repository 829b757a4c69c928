// Small printers and texts shared by the kit and the API: lists and
// iterations with separators, quoted and back-quoted values, durations and
// byte sizes, and a few string and list helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "kit/src/pp/pp.hpp"

namespace orvanekit::Util {

using Formatter = pp::Formatter;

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

// 1s, 1m0s, 1d2h3m4.5s; below a second 250.0ms or 5.00ms.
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
  for (const auto& [a, b, c] : xs) {
    std::get<0>(out).push_back(a);
    std::get<1>(out).push_back(b);
    std::get<2>(out).push_back(c);
  }
  return out;
}
}  // namespace List

}  // namespace orvanekit::Util
