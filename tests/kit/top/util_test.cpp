/*
 * Tests the utility helpers. The list and iteration printers run inside a Formatter box through
 * `with`, which returns the text produced. Duration and byte-size formatting are checked against
 * fixed tables. Also covered are string trimming and search, a reader for an environment flag, and
 * small list helpers. The environment test sets and then removes its own variable, so the process
 * environment ends as it began.
 */
#include "kit/top/util.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <variant>
#include <string>
#include <vector>

namespace {

using namespace orvanekit::Util;
using orvanekit::pp::Formatter;

// Printer for one int, used as the element printer by every list helper below.
const auto pp_int = [](Formatter& f, const int& n) { f.printf("%d", n); };

// The printer's text inside one box, as printers are used.
std::string with(const std::function<void(Formatter&)>& print) {
  // A fresh Formatter for each call, so each expectation sees only its own output.
  Formatter f;
  // The printer runs inside an outer box, and take_contents returns only the printed text, as the
  // expectations show.
  f.printf("@[");
  print(f);
  f.printf("@]");
  return f.take_contents();
}

TEST(Util, ListsAndIterations) {
  std::vector<int> xs{1, 2, 3};
  // With no separator given, items are joined by a single space.
  EXPECT_EQ(with([&](Formatter& f) { pp_list(pp_int, f, xs); }), "1 2 3");
  // The separator text is kept as given and a space still follows it, so ", " leaves two spaces
  // between items.
  EXPECT_EQ(with([&](Formatter& f) { pp_list(", ", pp_int, f, xs); }), "1,  2,  3");
  // An empty list prints nothing, not even a separator.
  EXPECT_EQ(with([&](Formatter& f) { pp_list(pp_int, f, std::vector<int>{}); }), "");
  // pp_iter takes a function that feeds each item to its callback; here 4 and 5 come out joined by
  // ";" and a space.
  EXPECT_EQ(with([&](Formatter& f) { pp_iter(";", pp_int, f, [](auto&& y) { y(4); y(5); }); }), "4; 5");
  // Break hints only: a narrow box breaks them.
  EXPECT_EQ(with([&](Formatter& f) {
              // A vertical box turns every break hint into a newline, so each item lands on its
              // own line.
              f.printf("@[<v>");
              pp_list(pp_int, f, xs);
              f.printf("@]");
            }),
            "1\n2\n3");
  EXPECT_EQ(with([&](Formatter& f) { pp_backquote(pp_int, f, 7); }), "`7`");
  // The inner quote is escaped with a backslash inside the added double quotes.
  EXPECT_EQ(with([&](Formatter& f) { pp_quoted(f, "a\"b"); }), "\"a\\\"b\"");
  // Both alternatives are int, so only the index set by in_place_index decides the side: index 1
  // prints as (Right 3).
  std::variant<int, int> r{std::in_place_index<1>, 3};
  EXPECT_EQ(with([&](Formatter& f) { pp_either(pp_int, pp_int, f, r); }), "(Right 3)");
  // The embedded newline is kept, giving two lines.
  EXPECT_EQ(with([&](Formatter& f) { pp_string_lines(f, "a\nbc"); }), "a\nbc");
}

TEST(Util, Durations) {
  struct Case {
    double s;
    const char* text;
  };
  // Below 0.01 s the milliseconds get two decimals, and below a second one decimal. From a second
  // up, zero hours or minutes are dropped but seconds stay: 3725.5 gives 1h2m5.5s and 3600 gives
  // 1h0s. Negative values stay in milliseconds, and NaN, infinities and values too large for the
  // day count print as fixed texts.
  const Case cases[] = {{0.0, "0.00ms"}, {0.005, "5.00ms"}, {0.01, "10.0ms"}, {0.25, "250.0ms"},
                        {0.999, "999.0ms"}, {1.0, "1s"}, {1.5, "1.5s"}, {60.0, "1m0s"}, {3600.0, "1h0s"},
                        {3725.5, "1h2m5.5s"}, {86405.0, "1d5s"}, {93784.5, "1d2h3m4.5s"}, {-1.0, "-1000.00ms"},
                        // The two thresholds at 0.01: below a second, and for the fraction of a second.
                        {0.0099, "9.90ms"}, {1.0099, "1s"}, {1.02, "1.0s"}, {2.04, "2.0s"}, {59.97, "59.0s"},
                        // No integer behind these: defined texts rather than a day count.
                        {std::nan(""), "nan"}, {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"},
                        {0x1p63, "9.22337e+18s"}, {1e300, "1e+300s"},
                        {0x1p62, "53375995583650d7h45m4s"}, {-0x1p63, "-9223372036854775808000.00ms"}};
  // The input seconds are streamed on failure so the failing row can be found.
  for (const auto& c : cases) EXPECT_EQ(format_duration_s(c.s), c.text) << c.s;
}

TEST(Util, ByteSizesAndStrings) {
  // Steps of 1000 with three decimals; 999 and any negative count stay in plain bytes.
  EXPECT_EQ(format_byte_size(999), "999B");
  EXPECT_EQ(format_byte_size(1000), "1.000kB");
  EXPECT_EQ(format_byte_size(1500000), "1.500MB");
  EXPECT_EQ(format_byte_size(2000000000), "2.000GB");
  EXPECT_EQ(format_byte_size(-5), "-5B");
  // Past the limit, the first 3 bytes are kept and a marker reports the 6 - 3 = 3 bytes dropped.
  EXPECT_EQ(str_limit_len(3, "abcdef"), "abc[\xE2\x80\xA6(3B omitted)]");
  EXPECT_EQ(str_limit_len(3, "abc"), "abc");
  // The empty needle is found in any string.
  EXPECT_TRUE(str_contains("abc", ""));
  EXPECT_FALSE(str_contains("abc", "abd"));
}

TEST(Util, EnvAndLists) {
  ::setenv("ORVANEX_UTIL_TEST_FLAG", "1", 1);
  // Only the exact text "1" counts as true; "TRUE", "yes", "0" and an unset variable are all
  // false.
  EXPECT_TRUE(true_in_env("ORVANEX_UTIL_TEST_FLAG"));
  for (const char* v : {"TRUE", "yes", "0"}) {
    ::setenv("ORVANEX_UTIL_TEST_FLAG", v, 1);
    EXPECT_FALSE(true_in_env("ORVANEX_UTIL_TEST_FLAG")) << v;
  }
  ::unsetenv("ORVANEX_UTIL_TEST_FLAG");
  EXPECT_FALSE(true_in_env("ORVANEX_UTIL_TEST_FLAG"));
  // The first occurrence of each value is kept, in input order.
  EXPECT_EQ(remove_dups_with(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
  // An absent value sets no bound, so the other one wins; when both are absent the result stays
  // absent.
  EXPECT_EQ(min_opt_int(std::nullopt, 4), std::optional<std::int64_t>(4));
  EXPECT_EQ(min_opt_int(5, 4), std::optional<std::int64_t>(4));
  EXPECT_EQ(min_opt_int(std::nullopt, std::nullopt), std::nullopt);
  // split3 unzips the triples into three vectors in the same order.
  auto [a, b, c] = List::split3(std::vector<std::tuple<int, char, bool>>{{1, 'a', true}, {2, 'b', false}});
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, (std::vector<char>{'a', 'b'}));
  EXPECT_EQ(c, (std::vector<bool>{true, false}));
}

}  // namespace
