/*
 * Tests Util's clocks, UUIDs and text helpers. Fake_clocks installs fake_mono and fake_wall as the
 * monotonic and wall sources for its lifetime, so stopwatch and UUID v7 results follow g_mono and
 * g_wall. The other tests cover the real clocks, parsing of integer literals and TCP addresses,
 * printing of atomic cells, and clear_line.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <variant>

#include "kit/top/util.hpp"

namespace {

namespace Util = orvanekit::Util;

std::uint64_t g_mono = 0;
std::uint64_t fake_mono() { return g_mono; }
double g_wall = 0;
double fake_wall() { return g_wall; }

struct Fake_clocks {
  Fake_clocks() {
    Util::set_mtime_source(fake_mono);
    Util::set_ptime_source(fake_wall);
  }
  ~Fake_clocks() {
    Util::set_mtime_source(nullptr);
    Util::set_ptime_source(nullptr);
  }
};

TEST(UtilClock, StopwatchWithInjectedClock) {
  Fake_clocks clocks;
  g_mono = 1'000'000'000;
  auto sw = Util::Stopwatch::create();
  g_mono += 2'500'000'000;
  // Monotonic ticks are nanoseconds: 2'500'000'000 ticks read as 2.5 seconds.
  EXPECT_DOUBLE_EQ(Util::Stopwatch::time(sw), 2.5);
  Util::Stopwatch::stop(sw);
  g_mono += 1'000'000'000;
  // Once stopped, time reads up to the stop instant, so the extra second does not count.
  EXPECT_DOUBLE_EQ(Util::Stopwatch::time(sw), 2.5);
  Util::Stopwatch::stop(sw);  // a later stop moves the stop instant
  EXPECT_DOUBLE_EQ(Util::Stopwatch::time(sw), 3.5);

  auto [secs, v] = Util::Stopwatch::timeit([] {
    g_mono += 250'000'000;
    return 42;
  });
  // timeit returns the elapsed seconds with the function's result; the 250'000'000 ticks added
  // inside give 0.25.
  EXPECT_DOUBLE_EQ(secs, 0.25);
  EXPECT_EQ(v, 42);
  g_wall = 12.5;
  EXPECT_EQ(Util::ptime_now(), 12.5);
}

TEST(UtilClock, RealClocksMove) {
  Util::init();
  EXPECT_GT(Util::ptime_now(), 1.6e9);
  std::uint64_t a = Util::mtime_now(), b = Util::mtime_now();
  EXPECT_LE(a, b);
  EXPECT_GE(Util::time_since_start(), 0.0);
}

bool hex_and_hyphens(const std::string& u) {
  if (u.size() != 36) return false;
  for (std::size_t i = 0; i < u.size(); ++i) {
    // Hyphens sit at positions 8, 13, 18 and 23; every other character must be lowercase hex.
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen != (u[i] == '-')) return false;
    if (!hyphen && !((u[i] >= '0' && u[i] <= '9') || (u[i] >= 'a' && u[i] <= 'f'))) return false;
  }
  return true;
}

TEST(UtilUuid, ShapesAndVersionBits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string u = Util::uuid_v4();
    EXPECT_TRUE(hex_and_hyphens(u)) << u;
    EXPECT_EQ(u[14], '4') << u;
    // Character 19 carries the variant bits, so only 8, 9, a or b may appear there.
    EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(Util::this_process_uuid(), Util::this_process_uuid());
  EXPECT_TRUE(hex_and_hyphens(Util::this_process_uuid()));

  Fake_clocks clocks;
  g_wall = 1714745229.123;  // 0x018F3EC7BF43 ms
  auto v7 = Util::uuid_v7_ptime();
  std::uint64_t ms = 0;
  // The first six bytes are the wall time in milliseconds, big-endian: 1714745229.123 seconds
  // gives 1714745229123.
  for (int i = 0; i < 6; ++i) ms = ms << 8 | v7[static_cast<std::size_t>(i)];
  EXPECT_EQ(ms, 1714745229123u);
  EXPECT_EQ(v7[6] >> 4, 7);
  // The high nibble of byte 6 holds version 7, and the top two bits of byte 8 hold variant 2.
  EXPECT_EQ(v7[8] >> 6, 2);
  std::string s = Util::uuid_v7_ptime_str();
  EXPECT_TRUE(hex_and_hyphens(s));
  EXPECT_EQ(s.substr(0, 13), "018f3ec7-bf43");
  EXPECT_EQ(s[14], '7');
}

TEST(UtilText, IntLiteralsAndTcpAddresses) {
  struct Lit {
    const char* text;
    std::optional<std::int64_t> v;
  } lits[] = {{"42", 42},       {"-7", -7},          {"+7", 7},        {"0x40", 64},      {"0X_ff", std::nullopt},
              {"0o17", 15},     {"0b101", 5},        {"1_000", 1000},  {"", std::nullopt}, {"abc", std::nullopt},
              {"4611686018427387903", 4611686018427387903}, {"4611686018427387904", std::nullopt},
              {"-4611686018427387904", -4611686018427387904}, {"0x7FFFFFFFFFFFFFFF", -1}, {"12a", std::nullopt},
              // Only 0x, 0o and 0b are prefixes.
              {"0u80", std::nullopt}, {"0U80", std::nullopt}, {"-0u1", std::nullopt}, {"0d10", std::nullopt},
              {"010", 10}, {"0", 0}};
  // 4611686018427387903 is 2^62 − 1, the largest accepted; 2^62 is refused while −2^62 is
  // accepted. 1_000 shows underscores between digits are skipped.
  for (const auto& l : lits) EXPECT_EQ(Util::parse_int_literal(l.text), l.v) << l.text;

  auto ok = [](const char* s) { return std::get<Util::Tcp_addr>(Util::parse_tcp_addr(s)); };
  auto a = ok("127.0.0.1:8080");
  EXPECT_EQ(a.addr.to_string(), "127.0.0.1");
  EXPECT_EQ(a.port, 8080);
  // Without a port, the address gets port 1234.
  EXPECT_EQ(ok("10.0.0.1").port, 1234);
  EXPECT_EQ(ok("localhost:9000").addr, Util::ipv4_loopback());
  // For IPv6 the text after the last colon is the port, so ::1:80 means ::1 at port 80.
  auto v6 = ok("::1:80");
  EXPECT_TRUE(v6.addr.v6);
  EXPECT_EQ(v6.addr.to_string(), "::1");
  EXPECT_EQ(v6.port, 80);
  EXPECT_EQ(ok("1.2.3.4:-5").port, -5);  // any integer is a port
  auto bad = Util::parse_tcp_addr("10.0.0.1:abc");
  ASSERT_EQ(bad.index(), 1u);
  EXPECT_EQ(std::get<1>(bad).rfind("cannot parse address \"10.0.0.1:abc\": ", 0), 0u) << std::get<1>(bad);
  // Refused: bracketed IPv6, host names other than localhost, three-part addresses, an empty port,
  // and a port with an unknown prefix.
  for (const char* s : {"[::1]:80", "example.com:80", "1.2.3:4", "localhost:", "1.2.3.4:0u80"})
    EXPECT_EQ(Util::parse_tcp_addr(s).index(), 1u) << s;
}

TEST(UtilText, AtomicCellsDatesAndClearLine) {
  std::atomic<int> cell{7};
  orvanekit::pp::Formatter f;
  Util::pp_atomic([](orvanekit::pp::Formatter& g, const int& n) { g.printf("<%d>", n); }, f, cell);
  cell.store(8);
  Util::pp_atomic([](orvanekit::pp::Formatter& g, const int& n) { g.printf("<%d>", n); }, f, cell);
  // pp_atomic prints the value the cell holds at each call, so the second call shows 8.
  EXPECT_EQ(f.take_contents(), "<7><8>");
  EXPECT_EQ(std::string(Util::clear_line), std::string("\x1b[2K\r"));
  EXPECT_EQ(Util::clear_line.size(), 5u);
}

}  // namespace
