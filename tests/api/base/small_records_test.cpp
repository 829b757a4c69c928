// Bounds in steps, durations, logic fragments, byte archives and trigger
// annotations.
#include <gtest/gtest.h>

#include "api/base/as_trigger.hpp"
#include "api/base/in_mem_archive.hpp"
#include "api/base/logic_fragment.hpp"
#include "api/base/stat_time.hpp"
#include "api/base/upto.hpp"
#include "kit/top/bit_field.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

using namespace core_support;
using namespace vocab_support;
namespace Up = orvanex::api::Upto;
namespace St = orvanex::api::Stat_time;
namespace LF = orvanex::api::Logic_fragment;
namespace Ar = orvanex::api::In_mem_archive;
namespace Tr = orvanex::api::As_trigger;

// Fixture whose SetUp runs vocab_support::init before each test.
class Small_records : public ::testing::Test {
 protected:
  void SetUp() override { vocab_support::init(); }
};

// Encodes nine values as one array: one per record kind, plus a 4-byte float. The result must
// match the committed small_records fixture byte for byte. The fixture is then decoded item by
// item.
TEST_F(Small_records, FixtureLayout) {
  std::string doc = vocab_fixture("small_records");
  // Ten bytes, 0 to 9, as the archive's data; they must come back unchanged after decoding.
  Ar::raw archive{"Mir.Term.t", true, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10)};
  std::string mine = encode(
      [&](Enc::t& e, const int&) {
        std::vector<Enc::immediate> items = {
            Up::to_braxel(e, Up::N_steps{100}),
            St::to_braxel(e, St::t{3725.5}),
            orvanekit::braxel::Immediate::float32(0.5),
            LF::to_braxel(e, LF::t{61}),
            Ar::to_braxel(e, archive),
            Tr::to_braxel(e, Tr::Trig_none{}),
            Tr::to_braxel(e, Tr::Trig_anon{}),
            Tr::to_braxel(e, Tr::Trig_named{-3}),
            Tr::to_braxel(e, Tr::Trig_rw{}),
        };
        return Enc::array(e, std::span<const Enc::immediate>(items));
      },
      0);
  EXPECT_EQ(hex(mine), hex(doc));
  decode(
      [&](Dec::t& d, Dec::offset o) {
        Dec::cursor c = Dec::array(d, o);
        // Returns the cursor's current offset and then advances, so each call yields the next
        // array item in order.
        auto next = [&] {
          Dec::offset at = c.off;
          Dec::consume(c);
          return at;
        };
        EXPECT_EQ(Up::show(Up::of_braxel(d, next())), "(N_steps 100)");
        EXPECT_EQ(St::of_braxel(d, next()).time_s, 3725.5);
        // Stat_time also reads the 4-byte float written as the third item, as 0.5.
        EXPECT_EQ(St::of_braxel(d, next()).time_s, 0.5);  // a 4-byte float
        EXPECT_EQ(LF::of_braxel(d, next()).bits, 61);
        Ar::raw a = Ar::of_braxel(d, next());
        EXPECT_EQ(a.ty, "Mir.Term.t");
        EXPECT_TRUE(a.compressed);
        EXPECT_EQ(a.data, archive.data);
        std::vector<std::string> trig;
        // Four triggers, one per constructor; to_string prints a named trigger as its bare number.
        for (int i = 0; i < 4; ++i) trig.push_back(Tr::to_string(Tr::of_braxel(d, next())));
        EXPECT_EQ(trig, (std::vector<std::string>{"none", "anon", "-3", "rw"}));
        return 0;
      },
      doc);
}

TEST_F(Small_records, Upto) {
  EXPECT_EQ(Up::show(Up::N_steps{3}), "(N_steps 3)");
  EXPECT_LT(Up::compare(Up::N_steps{2}, Up::N_steps{10}), 0);
  EXPECT_TRUE(Up::equal(Up::N_steps{2}, Up::N_steps{2}));
  // Constructor 0 with two arguments reads the first.
  EXPECT_EQ(Up::show(decode(Up::of_braxel, bytes({0xc0, 0x02, 0x17, 0x18, 0x03}))), "(N_steps 7)");
  const std::string loc = "File \"src/core/upto\", line 2, characters 0-88";
  // A constructor tag with the wrong number or arity fails with a message quoting the type's
  // source location and the shape found; the location text must match the decoder's exactly.
  EXPECT_EQ(codec_error([] { decode(Up::of_braxel, bytes({0xb1, 0x17, 0x01})); }),
            "expected value of type t (defined in at " + loc + "), got (CstorN (1, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([] { decode(Up::of_braxel, bytes({0xa0, 0x00})); }),
            "expected value of type t (defined in at " + loc + "), got (Cstor0 0)");
  // A string where the step count belongs fails in the integer read at its offset, 0x1.
  EXPECT_EQ(codec_error([] { decode(Up::of_braxel, bytes({0xb0, 0x41, 'x', 0x02})); }),
            "Braxel: decode: expected integer at offset=0x1");
}

TEST_F(Small_records, Durations) {
  struct Case {
    double s;
    std::string text;
  };
  // Durations split into days, hours, minutes and seconds. Zero units are dropped except the
  // seconds, so 3600 gives "1h0s". Below one second the value prints in milliseconds, with more
  // decimals for the smallest. 5.005 prints as "5s".
  for (const Case& c : std::vector<Case>{{3725.5, "1h2m5.5s"},
                                         {60.0, "1m0s"},
                                         {1.0, "1s"},
                                         {3600.0, "1h0s"},
                                         {90061.0, "1d1h1m1s"},
                                         {5.005, "5s"},
                                         {0.25, "250.0ms"},
                                         {0.01, "10.0ms"},
                                         {0.005, "5.00ms"}}) {
    EXPECT_EQ(orvanekit::pp::show(St::pp_duration_s, c.s), c.text) << c.s;
  }
  EXPECT_EQ(St::show(St::t{3725.5}), "{ time_s = 1h2m5.5s }");
  // The encoded bytes of 1.5 are pinned exactly, trailer included.
  EXPECT_EQ(hex(encode(St::to_braxel, St::t{1.5})), "31000000000000f83f08");
  // An integer where a float is expected fails at offset 0.
  EXPECT_EQ(codec_error([] { decode(St::of_braxel, bytes({0x11, 0x00})); }),
            "Braxel: decode: expected float at offset=0x0");
}

TEST_F(Small_records, LogicFragments) {
  const std::string all = "{ dt = true; lra = true; lia = true; nra = true; nia = true }";
  const std::string none = "{ dt = false; lra = false; lia = false; nra = false; nia = false }";
  // The value 61 prints with every flag true and 2 with every flag false.
  EXPECT_EQ(LF::show(LF::t{61}), all);
  EXPECT_EQ(LF::show(LF::t{2}), none);
  EXPECT_EQ(LF::show(LF::empty), none);
  // lor unions two flag values, so only dt and nra are set.
  EXPECT_EQ(LF::show(LF::lor(LF::dt, LF::nra)),
            "{ dt = true; lra = false; lia = false; nra = true; nia = false }");
  EXPECT_TRUE(LF::get(LF::lia, LF::set(LF::lia, true, LF::empty)));
  EXPECT_FALSE(LF::get(LF::lia, LF::set(LF::lia, false, LF::t{63})));
  // The flags were made in order and the bit-field module is frozen.
  EXPECT_EQ(LF::B().total_width(), 6);
  EXPECT_THROW(LF::B().mk_field(), orvanekit::Bit_field::Frozen);
  // Read unchecked.
  EXPECT_EQ(decode(LF::of_braxel, bytes({0x1f, 0x31, 0x01})).bits, 64);
  EXPECT_EQ(decode(LF::of_braxel, bytes({0x20, 0x00})).bits, -1);
  EXPECT_EQ(hex(encode(LF::to_braxel, LF::t{61})), "1f2e01");
  EXPECT_EQ(codec_error([] { decode(LF::of_braxel, bytes({0x41, 'x', 0x01})); }),
            "Braxel: decode: expected integer at offset=0x0");
}

TEST_F(Small_records, Archives) {
  Ar::raw big{"T", false, std::string(1536, 'x')};
  // Sizes print in decimal units with three decimals, so 1536 bytes shows as 1.536kB, while 999
  // stays in bytes.
  EXPECT_EQ(Ar::show_raw(big), "{ ty = \"T\"; compressed = false; data = <data :size 1.536kB> }");
  EXPECT_EQ(Ar::show_raw(Ar::raw{"T", true, std::string(999, 'x')}),
            "{ ty = \"T\"; compressed = true; data = <data :size 999B> }");
  std::vector<std::pair<std::int64_t, std::string>> sizes = {
      {0, "0B"}, {1000, "1.000kB"}, {1000000, "1.000MB"}, {2500000000, "2.500GB"}};
  for (const auto& [n, text] : sizes) EXPECT_EQ(orvanekit::pp::show(Ar::pp_byte_size, n), text);
  auto pp_ignored = [](orvanekit::pp::Formatter&, const int&) { FAIL() << "the archived value is never printed"; };
  // pp on an archive prints the same record as show_raw and never calls the element printer, which
  // would fail the test.
  EXPECT_EQ(orvanekit::pp::show([&](orvanekit::pp::Formatter& f, const Ar::t<int>& a) { Ar::pp(pp_ignored, f, a); },
                                big),
            Ar::show_raw(big));
  // [ty; compressed; data]: four items read from the first three; two fail;
  // a String where the bytes go fails.
  EXPECT_EQ(decode(Ar::of_braxel, bytes({0x64, 0x41, 'T', 0x00, 0x52, 'h', 'i', 0x02, 0x07})).data, "hi");
  EXPECT_EQ(codec_error([] { decode(Ar::of_braxel, bytes({0x62, 0x41, 'T', 0x00, 0x03})); }),
            "Braxel: cursor: no more elements");
  EXPECT_EQ(codec_error([] { decode(Ar::of_braxel, bytes({0x63, 0x41, 'T', 0x00, 0x42, 'h', 'i', 0x06})); }),
            "Braxel: decode: expected blob at offset=0x4");
}

TEST_F(Small_records, Triggers) {
  // A named trigger prints as its number alone, and rw as its bare tag.
  EXPECT_EQ(Tr::to_string(Tr::Trig_named{-3}), "-3");
  EXPECT_EQ(orvanekit::pp::show(Tr::pp, Tr::t{Tr::Trig_rw{}}), "rw");
  EXPECT_TRUE(Tr::equal(Tr::Trig_named{4}, Tr::Trig_named{4}));
  EXPECT_FALSE(Tr::equal(Tr::Trig_named{4}, Tr::Trig_named{5}));
  EXPECT_FALSE(Tr::equal(Tr::Trig_none{}, Tr::Trig_anon{}));
  const std::string loc = "File \"src/core/as_trigger\", line 3, characters 0-102";
  auto msg = [&](const std::string& got) { return "expected value of type t (defined in at " + loc + "), got " + got; };
  // Tags 2 and 4 with no arguments, tag 3 with one, and a bare integer are all rejected; each
  // message names what was found.
  EXPECT_EQ(codec_error([] { decode(Tr::of_braxel, bytes({0xa2, 0x00})); }), msg("(Cstor0 2)"));
  EXPECT_EQ(codec_error([] { decode(Tr::of_braxel, bytes({0xa4, 0x00})); }), msg("(Cstor0 4)"));
  EXPECT_EQ(codec_error([] { decode(Tr::of_braxel, bytes({0xb3, 0x11, 0x01})); }),
            msg("(CstorN (3, <braxel.cursor :off=1 :num-items=1>))"));
  EXPECT_EQ(codec_error([] { decode(Tr::of_braxel, bytes({0x11, 0x00})); }), msg("(Int 1L)"));
}

}  // namespace
