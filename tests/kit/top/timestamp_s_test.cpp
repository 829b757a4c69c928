/*
 * Tests the timestamp type, a double count of seconds where 0.0 is 1970-01-01T00:00:00Z. Covered
 * are its RFC 3339 writer and reader, its JSON and braxel codecs, and its short printer via
 * format_datetime, plus the duration helpers that share its float encoding. Utc pins TZ for output
 * that depends on the local zone, and set_ptime_source swaps the wall clock for fixed_now.
 */
#include "kit/top/timestamp_s.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/top/duration_s.hpp"
#include "kit/top/util.hpp"

namespace {

namespace Ts = orvanekit::Timestamp_s;
namespace Du = orvanekit::Duration_s;
namespace Util = orvanekit::Util;
namespace Encode = orvanekit::braxel::Encode;
namespace Decode = orvanekit::braxel::Decode;

double fixed_now() { return 1714745229.5; }  // 2024-05-03T14:07:09.5Z

// Saves TZ, sets it to UTC and calls tzset so local-time conversion follows; the destructor
// restores or unsets the old value and calls tzset again.
struct Utc {
  std::string saved;
  bool had = false;
  Utc() {
    if (const char* tz = std::getenv("TZ")) {
      had = true;
      saved = tz;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~Utc() {
    if (had) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
};

TEST(Timestamp, Rfc3339Texts) {
  struct Case {
    double t;
    // frac is the number of fraction digits, with none when absent; tz is the offset in seconds
    // east of UTC, so -5400 writes -01:30.
    std::optional<int> frac, tz;
    const char* text;
  } cases[] = {
      {0.0, std::nullopt, 0, "1970-01-01T00:00:00Z"},
      {0.0, 3, 0, "1970-01-01T00:00:00.000Z"},
      {0.0, std::nullopt, 3600, "1970-01-01T01:00:00+01:00"},
      {0.0, std::nullopt, -5400, "1969-12-31T22:30:00-01:30"},
      {1.999, 2, 0, "1970-01-01T00:00:01.99Z"},  // truncated, not rounded
      {-0.25, 2, 0, "1969-12-31T23:59:59.75Z"},
      {951782400.0, std::nullopt, 0, "2000-02-29T00:00:00Z"},
      {0.0, std::nullopt, 30, "1970-01-01T00:00:00-00:00"},  // not whole minutes: unknown
      // Offsets are kept only strictly within a day either way.
      {0.0, std::nullopt, 86340, "1970-01-01T23:59:00+23:59"},
      {0.0, std::nullopt, -86340, "1969-12-31T00:01:00-23:59"},
      {0.0, std::nullopt, 86400, "1970-01-01T00:00:00-00:00"},
      {0.0, std::nullopt, -86400, "1970-01-01T00:00:00-00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ts::to_string_rfc3339(c.t, c.frac, c.tz), c.text) << c.text;
}

TEST(Timestamp, UnwritableTimesPrintTheCurrentTime) {
  Util::set_ptime_source(fixed_now);
  // A NaN, or a time far too large to write, is replaced by the current time from the injected
  // source, still with the requested fraction digits.
  EXPECT_EQ(Ts::to_string_rfc3339(std::nan(""), std::nullopt, 0), "2024-05-03T14:07:09Z");
  EXPECT_EQ(Ts::to_string_rfc3339(1e300, 1, 0), "2024-05-03T14:07:09.5Z");
  EXPECT_EQ(Ts::now(), fixed_now());
  // Restoring the real clock keeps later tests off the fixed time.
  Util::set_ptime_source(nullptr);
}

TEST(Timestamp, Rfc3339Reading) {
  auto ok = [](const char* s) {
    auto r = Ts::of_string_rfc3339(s);
    EXPECT_EQ(r.index(), 0u) << s << ": " << (r.index() == 1 ? std::get<1>(r) : "");
    return r.index() == 0 ? std::get<0>(r) : -1.0;
  };
  EXPECT_EQ(ok("1970-01-01T01:00:00+01:00"), 0.0);
  EXPECT_EQ(ok("1970-01-01t00:00:01.5z"), 1.5);
  // A space separator and an offset without a colon are accepted; 14:07:09 at -01:00 is an hour
  // later in UTC, hence plus 3600.
  EXPECT_EQ(ok("2024-05-03 14:07:09-0100"), 1714745229.0 + 3600);
  // The offset's hour goes to 23 and its minutes to 59.
  EXPECT_EQ(ok("1970-01-01T23:59:00+23:59"), 0.0);
  EXPECT_EQ(ok("1969-12-31T00:01:00-23:59"), 0.0);
  for (const char* bad : {"1970-01-01T00:00:00+24:00", "1970-01-01T00:00:00-00:60", "1970-01-01T00:00:00+2400"}) {
    auto r = Ts::of_string_rfc3339(bad);
    ASSERT_EQ(r.index(), 1u) << bad;
    EXPECT_NE(std::get<1>(r).find("offset out of range"), std::string::npos) << std::get<1>(r);
  }
  for (const char* bad : {"", "1970-01-01", "1970-13-01T00:00:00Z", "1970-02-30T00:00:00Z", "1970-01-01T00:00:00",
                          "1970-01-01T24:00:00Z", "1970-01-01T00:00:00Zjunk", "not a date"}) {
    // Each fails: month 13, February 30, no offset, hour 24, trailing text, or no date at all.
    EXPECT_EQ(Ts::of_string_rfc3339(bad).index(), 1u) << bad;
  }
  // Round trip through the writer.
  for (double t : {0.0, 1714745229.0, -86400.0 * 365, 253402300799.0})
    EXPECT_EQ(ok(Ts::to_string_rfc3339(t, std::nullopt, 0).c_str()), t);
}

TEST(Timestamp, JsonForm) {
  using orvanekit::json::string;
  auto r = Ts::of_yojson(orvanekit::json::int_(3));
  ASSERT_EQ(r.index(), 1u);
  EXPECT_EQ(std::get<1>(r), "expexted rfc3339 timestamp");
  EXPECT_EQ(std::get<0>(Ts::of_yojson(string("1970-01-01T00:00:00Z"))), 0.0);
  EXPECT_EQ(Ts::of_yojson(string("nope")).index(), 1u);
  // The JSON form is the RFC 3339 string, so it reads back through of_yojson.
  auto j = Ts::to_yojson(12.0);
  ASSERT_TRUE(j.is_string());
  EXPECT_EQ(std::get<0>(Ts::of_yojson(j)), 12.0);
}

TEST(Timestamp, PrinterAndEquality) {
  Utc utc;
  // show writes the year counted from 2000, in the zone Utc set, with millisecond precision; 2100
  // thus prints as 100.
  EXPECT_EQ(Ts::show(1714655045.25), "24-05-02T13:04:05.250");
  EXPECT_EQ(Ts::show(0.0), "-30-01-01T00:00:00.000");  // before 2000 the year field is negative
  EXPECT_EQ(Util::format_datetime(946684800.0), "00-01-01T00:00:00.000");
  EXPECT_EQ(Util::format_datetime(-1.0), "-31-12-31T23:59:59.000");
  EXPECT_EQ(Util::format_datetime(4102444800.0), "100-01-01T00:00:00.000");
  // The calendar ends at the years 0 and 9999; outside them, and for the
  // values that are no time at all, the number itself.
  EXPECT_EQ(Util::format_datetime(253402300799.5), "7999-12-31T23:59:59.500");
  EXPECT_EQ(Util::format_datetime(-62167219200.0), "-2000-01-01T00:00:00.000");
  // Outside the calendar the value is printed with six significant digits.
  for (auto [t, text] : {std::pair{253402300800.0, "<time out of range: 2.53402e+11>"},
                         {-62167219200.5, "<time out of range: -6.21672e+10>"},
                         {1e17, "<time out of range: 1e+17>"},
                         {1e300, "<time out of range: 1e+300>"},
                         {-1e300, "<time out of range: -1e+300>"},
                         {HUGE_VAL, "<time out of range: inf>"},
                         {std::nan(""), "<time out of range: nan>"}})
    EXPECT_EQ(Util::format_datetime(t), text) << t;
  // equal follows floating-point comparison: NaN differs from itself, and 0.0 equals -0.0.
  EXPECT_FALSE(Ts::equal(std::nan(""), std::nan("")));
  EXPECT_TRUE(Ts::equal(0.0, -0.0));
}

TEST(TimestampDuration, BraxelCodecs) {
  Ts::init();
  Du::init();
  // Without finalizing, the output is one leading byte followed by the eight raw bytes of the
  // double in native byte order.
  auto bytes = Encode::encode_to_string([](Encode::t& e, const double& x) { return Ts::to_braxel(e, x); }, 1.5,
                                        {.finalize = false, .encoder = nullptr});
  double one_and_half = 1.5;
  std::string expect(1, '\x31');
  expect.append(reinterpret_cast<const char*>(&one_and_half), 8);
  EXPECT_EQ(bytes, expect);

  // Zero, a negative, a tiny and a whole-day value each round-trip through both codecs.
  for (double x : {0.0, -2.5, 1e-9, 86400.0}) {
    std::string buf = Encode::encode_to_string([](Encode::t& e, const double& v) { return Du::to_braxel(e, v); }, x);
    EXPECT_EQ(Decode::decode_string([](Decode::t& d, Decode::offset o) { return Du::of_braxel(d, o); }, buf), x);
    buf = Encode::encode_to_string([](Encode::t& e, const double& v) { return Ts::to_braxel(e, v); }, x);
    EXPECT_EQ(Decode::decode_string([](Decode::t& d, Decode::offset o) { return Ts::of_braxel(d, o); }, buf), x);
  }
  std::string not_float = Encode::encode_to_string(
      [](Encode::t&, const int&) { return orvanekit::braxel::Immediate::string("x"); }, 0);
  // A string where a float is expected makes decoding throw Braxel_error.
  EXPECT_THROW(Decode::decode_string([](Decode::t& d, Decode::offset o) { return Ts::of_braxel(d, o); }, not_float),
               orvanekit::common::Braxel_error);
}

TEST(Duration, TextsAndConstants) {
  // 93784.5 is 1 day, 2 hours, 3 minutes and 4.5 seconds, written from the largest unit down.
  EXPECT_EQ(Du::show(93784.5), "1d2h3m4.5s");
  // Below one second, show switches to milliseconds with one decimal.
  EXPECT_EQ(Du::show(0.25), "250.0ms");
  EXPECT_EQ(Du::ns, 1e-9);
  EXPECT_EQ(Du::day, 86400.0);
  EXPECT_EQ(Du::min * 60, Du::hour);
}

}  // namespace
