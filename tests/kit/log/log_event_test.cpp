/*
 * Tests log values: level parsing, printing, ordering and their JSON and braxel forms; the
 * metadata tree's printer, equality, trace-attribute conversion and codecs; and whole events
 * through JSON and braxel. The fixture runs log initialisation before each test body. The helpers
 * wrap the braxel encoder and decoder over plain strings. `raw` writes hand-built buffers with a
 * chosen top value, so decoders can be fed wrong constructor numbers, arities or tuple sizes.
 * Failures are checked by message text, and JSON event failures also by error kind and context
 * stack.
 */
#include "kit/log/log_event.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/error.hpp"
#include "kit/json/json.hpp"
#include "kit/log/log_level.hpp"
#include "kit/log/log_meta.hpp"
#include "kit/log/startup.hpp"
#include "tests/support/support.hpp"

namespace {

namespace L = orvanekit::log::Log_level;
namespace Log_meta = orvanekit::log::Log_meta;
namespace Ev = orvanekit::log::Log_event;
namespace Encode = orvanekit::braxel::Encode;
namespace Decode = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;
namespace json = orvanekit::json;
using orvanekit::common::Braxel_error;

// Every test here uses this fixture, so `init` runs before each test body.
class LogValues : public ::testing::Test {
 protected:
  void SetUp() override { orvanekit::log::init(); }
};

// Adapts a writer taking (encoder, value) to `encode_to_string` and returns the encoded bytes.
template <class W, class X>
std::string encode(W w, const X& x) {
  return Encode::encode_to_string([&](Encode::t& e, const X& v) { return w(e, v); }, x);
}
// The decoder gets the top value's offset; the result type is whatever r returns.
template <class R>
auto decode(R r, const std::string& bytes) {
  return Decode::decode_string([&](Decode::t& d, Decode::offset o) { return r(d, o); }, bytes);
}
// The braxel message of decoding `bytes` with r.
template <class R>
std::string decode_error(R r, const std::string& bytes) {
  return orvanex_test::codec_error([&] { decode(r, bytes); });
}
// A buffer whose top value is made by `make`.
template <class F>
std::string raw(F make) {
  // The int 0 is only a placeholder value; make ignores it, writes the buffer itself and returns
  // the top value.
  return Encode::encode_to_string([&](Encode::t& e, const int&) { return make(e); }, 0);
}

TEST_F(LogValues, LevelTextsAndOrder) {
  EXPECT_EQ(L::parse("warn"), L::t::Warning);
  // Parsing is exact and case-sensitive: only the short lower-case text is accepted, with no
  // trimming and no long or capitalised forms.
  for (const char* s : {"Warn", "warning", " info", "none", ""}) EXPECT_EQ(L::parse(s), std::nullopt) << s;
  // show yields the constructor name, while to_string yields the short text that parse accepts.
  EXPECT_EQ(L::show(L::t::Warning), "Warning");
  EXPECT_EQ(L::to_string(L::t::Warning), "warn");
  // of_enum accepts 0..4 only, with 4 as Debug; levels run from App (min) to Debug (max).
  EXPECT_EQ(L::of_enum(5), std::nullopt);
  EXPECT_EQ(L::of_enum(-1), std::nullopt);
  EXPECT_EQ(L::of_enum(4), L::t::Debug);
  EXPECT_EQ(L::compare(L::t::App, L::t::Debug), -1);
  EXPECT_EQ(L::compare(L::t::Info, L::t::Info), 0);
  EXPECT_EQ(L::min, L::t::App);
  EXPECT_EQ(L::max, L::t::Debug);

  // Index 0 holds a level and index 1 an error message; a non-string JSON value gets the generic
  // "invalid json" text.
  EXPECT_EQ(std::get<0>(L::of_yojson(json::string("debug"))), L::t::Debug);
  EXPECT_EQ(std::get<1>(L::of_yojson(json::string("Info"))), "unknown log level \"Info\"");
  EXPECT_EQ(std::get<1>(L::of_yojson(json::int_(3))), "expected log level, got invalid json");
  EXPECT_EQ(json::compact_string(L::to_yojson(L::t::Error)), "\"error\"");
}

TEST_F(LogValues, LevelBraxel) {
  // Info encodes to exactly these two bytes.
  EXPECT_EQ(encode(L::to_braxel, L::t::Info), std::string("\xA3\x00", 2));
  for (int i = 0; i <= 4; ++i) {
    auto l = static_cast<L::t>(i);
    EXPECT_EQ(decode(L::of_braxel, encode(L::to_braxel, l)), l);
  }
  // Constructor 5 is out of range; the message names where the type is defined and what was found.
  EXPECT_EQ(decode_error(L::of_braxel, raw([](Encode::t& e) { return Encode::cstor(e, 5, {}); })),
            "expected value of type t (defined in at File \"src/log/log_level\", line 5, characters 0-132), got "
            "(Cstor0 5)");
  // An integer in place of a constructor must also produce some error.
  EXPECT_NE(decode_error(L::of_braxel, raw([](Encode::t&) { return Imm::int_(1); })), "<no error>");
}

TEST_F(LogValues, MetaPrinterAndEquality) {
  Log_meta::t v = Log_meta::assoc({{"a", Log_meta::list({Log_meta::int_(1), Log_meta::string("x\n")})}, {"b", Log_meta::null()}, {"c", Log_meta::float_(1.0)},
                     {"d", Log_meta::bool_(true)}});
  // The printer breaks long output across indented lines, escapes strings and prints 1.0 as "1.".
  EXPECT_EQ(Log_meta::show(v), "(Assoc\n   [(\"a\", (List [(Int 1); (String \"x\\n\")])); (\"b\", Null); (\"c\", (Float 1.));\n     (\"d\", (Bool true))])");
  // Float equality follows IEEE comparison: NaN differs from itself while 0.0 equals -0.0. Int 1
  // and Float 1.0 differ by constructor, lists of unequal length differ, and assoc entries compare
  // keys.
  EXPECT_FALSE(Log_meta::equal(Log_meta::float_(std::nan("")), Log_meta::float_(std::nan(""))));
  EXPECT_TRUE(Log_meta::equal(Log_meta::float_(0.0), Log_meta::float_(-0.0)));
  EXPECT_FALSE(Log_meta::equal(Log_meta::list({Log_meta::int_(1)}), Log_meta::list({Log_meta::int_(1), Log_meta::int_(2)})));
  EXPECT_FALSE(Log_meta::equal(Log_meta::int_(1), Log_meta::float_(1.0)));
  EXPECT_TRUE(Log_meta::equal(v, v));
  EXPECT_FALSE(Log_meta::equal(Log_meta::assoc({{"a", Log_meta::null()}}), Log_meta::assoc({{"b", Log_meta::null()}})));
}

TEST_F(LogValues, MetaTraceData) {
  using orvanekit::log::Trace::attr;
  // Null gives no attribute, scalars map to the matching attribute, and a list falls back to its
  // printed text.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Log_meta::to_trace_data(Log_meta::null())));
  EXPECT_EQ(Log_meta::to_trace_data(Log_meta::string("s")), attr(std::string("s")));
  EXPECT_EQ(Log_meta::to_trace_data(Log_meta::int_(4)), attr(std::int64_t{4}));
  EXPECT_EQ(Log_meta::to_trace_data(Log_meta::bool_(false)), attr(false));
  EXPECT_EQ(Log_meta::to_trace_data(Log_meta::float_(2.5)), attr(2.5));
  Log_meta::t l = Log_meta::list({Log_meta::int_(1)});
  EXPECT_EQ(Log_meta::to_trace_data(l), attr(Log_meta::show(l)));
}

TEST_F(LogValues, MetaBraxel) {
  // Covers non-ASCII text, INT64_MAX, nested and empty lists, and an assoc with a repeated key,
  // which the round trip must keep rather than merge.
  std::vector<Log_meta::t> values = {
      Log_meta::null(),        Log_meta::string("hé"), Log_meta::bool_(false), Log_meta::int_(-5), Log_meta::int_(INT64_MAX), Log_meta::float_(0.25),
      Log_meta::list({}),      Log_meta::list({Log_meta::null(), Log_meta::list({Log_meta::int_(1)})}),
      Log_meta::assoc({{"k", Log_meta::int_(1)}, {"k", Log_meta::string("again")}})};
  for (const Log_meta::t& v : values) EXPECT_TRUE(Log_meta::equal(decode(Log_meta::of_braxel, encode(Log_meta::to_braxel, v)), v)) << Log_meta::show(v);

  // A three-item pair.
  std::string triple = raw([](Encode::t& e) {
    // As used here, constructor 6 takes an array of pairs, and a pair with three items is refused.
    Encode::immediate pr = Encode::array(e, {Imm::string("k"), Imm::int_(1), Imm::int_(2)});
    return Encode::cstor(e, 6, {Encode::array(e, {pr})});
  });
  EXPECT_EQ(decode_error(Log_meta::of_braxel, triple), "expected 2-tuple");
  // Extra constructor arguments are ignored.
  std::string two_args = raw([](Encode::t& e) { return Encode::cstor(e, 1, {Imm::string("a"), Imm::int_(5)}); });
  // Only the first argument of constructor 1 (String) is read; the extra one is skipped.
  EXPECT_TRUE(Log_meta::equal(decode(Log_meta::of_braxel, two_args), Log_meta::string("a")));
  // An Int whose argument is not an integer.
  std::string bad_int = raw([](Encode::t& e) { return Encode::cstor(e, 3, {Imm::string("a")}); });
  // rfind at position 0 checks only the prefix, since the offset in the message varies.
  EXPECT_EQ(decode_error(Log_meta::of_braxel, bad_int).rfind("Braxel: decode: expected integer at offset=0x", 0), 0u);
  // Unknown constructors.
  std::string seven = raw([](Encode::t& e) { return Encode::cstor(e, 7, {Imm::int_(1)}); });
  EXPECT_EQ(decode_error(Log_meta::of_braxel, seven).rfind(
                "expected value of type t (defined in at File \"src/log/log_meta\", line 4, characters 0-190), got ", 0),
            0u);
  // Arity is checked: constructor 0 with an argument and constructor 1 without one are both
  // errors.
  std::string null_with_arg = raw([](Encode::t& e) { return Encode::cstor(e, 0, {Imm::int_(1)}); });
  EXPECT_NE(decode_error(Log_meta::of_braxel, null_with_arg), "<no error>");
  std::string string_no_arg = raw([](Encode::t& e) { return Encode::cstor(e, 1, {}); });
  EXPECT_NE(decode_error(Log_meta::of_braxel, string_no_arg), "<no error>");
}

TEST_F(LogValues, MetaJson) {
  Log_meta::t v = Log_meta::assoc({{"a", Log_meta::list({Log_meta::int_(1), Log_meta::float_(1.5), Log_meta::null()})}, {"a", Log_meta::bool_(true)}});
  std::string text = json::compact_string(Log_meta::to_yojson(v));
  // Both "a" keys survive in order; the int prints bare and the float as 1.5.
  EXPECT_EQ(text, "{\"a\":[1,1.5,null],\"a\":true}");
  EXPECT_TRUE(Log_meta::equal(Log_meta::of_yojson(json::from_string(text)), v));
  try {
    // A literal beyond int64 raises Error_core::E of kind LogJsonError instead of returning a
    // value.
    Log_meta::of_yojson(json::from_string("[99999999999999999999]"));
    FAIL() << "expected an error";
  } catch (const orvanekit::error::Error_core::E& e) {
    EXPECT_EQ(e.err().kind.name, "LogJsonError");
    EXPECT_EQ(e.err().msg.msg, "invalid int lit \"99999999999999999999\"");
  }
}

// ANSI escapes are placed in msg, src and a meta string to show which fields get cleaned in JSON
// output.
Ev::t sample() {
  return Ev::t{L::t::Info, 1.5, "stored \x1b[31m3\x1b[0m items\n", "x.\x1b[1mcstore",
               {{"pid", Log_meta::int_(42)}, {"note", Log_meta::string("\x1b[2Kkept")}}};
}

TEST_F(LogValues, EventPrinter) {
  Ev::t ev{L::t::Warning, 2.0, "hi", "src", {}};
  // ts 2.0 prints as "2." and empty meta as "[]".
  EXPECT_EQ(Ev::show(ev), "{ lvl = Warning; ts = 2.; msg = \"hi\"; src = \"src\"; meta = [] }");
  ev.meta = {{"k", Log_meta::int_(1)}};
  EXPECT_EQ(Ev::show(ev), "{ lvl = Warning; ts = 2.; msg = \"hi\"; src = \"src\"; meta = [(\"k\", (Int 1))] }");
}

TEST_F(LogValues, EventJson) {
  Ev::t ev = sample();
  EXPECT_EQ(json::compact_string(Ev::to_yojson(ev)),
            "{\"lvl\":\"info\",\"ts\":1.5,\"msg\":\"stored 3 items\\n\",\"src\":\"x.\\u001b[1mcstore\","
            "\"meta\":{\"pid\":42,\"note\":\"\\u001b[2Kkept\"}}");
  ev.meta.clear();
  json::t j = Ev::to_yojson(ev);
  // With empty meta the object has four keys, so the meta field is left out.
  EXPECT_EQ(j.get_assoc().size(), 4u);

  // Decoding returns the cleaned msg, not the original, and both meta entries.
  auto back = Ev::of_yojson(Ev::to_yojson(sample()));
  ASSERT_EQ(back.index(), 0u);
  EXPECT_EQ(std::get<0>(back).msg, "stored 3 items\n");
  EXPECT_EQ(std::get<0>(back).meta.size(), 2u);
}

TEST_F(LogValues, EventJsonErrors) {
  auto err = [](const char* text) {
    auto r = Ev::of_yojson_(json::from_string(text));
    EXPECT_EQ(r.index(), 1u) << text;
    return r.index() == 1 ? std::get<1>(r) : orvanekit::error::Error_core::t{};
  };
  // This object lacks meta and has an integer ts; it must fail with one context frame, whereas ts
  // 5.0 with meta null is accepted.
  auto e1 = err(R"({"lvl":"info","ts":5,"msg":"m","src":"s"})");
  EXPECT_EQ(e1.kind.name, "LogJsonError");
  ASSERT_EQ(e1.stack.size(), 1u);
  EXPECT_EQ(e1.stack[0].msg, "decoding log event from JSON");
  EXPECT_EQ(Ev::of_yojson_(json::from_string(R"({"lvl":"info","ts":5.0,"msg":"m","src":"s","meta":null})")).index(),
            0u);

  auto e2 = err(R"({"lvl":"Info","ts":1.0,"msg":"m","src":"s"})");
  // Level failures prefix "parsing level: " to the level parser's message; a missing lvl gets the
  // generic one.
  EXPECT_EQ(e2.msg.msg, "parsing level: unknown log level \"Info\"");
  EXPECT_EQ(e2.stack.at(0).msg, "decoding log event from JSON");
  auto e3 = err(R"({"ts":1.0,"msg":"m","src":"s"})");
  EXPECT_EQ(e3.msg.msg, "parsing level: expected log level, got invalid json");
  auto e4 = err(R"({"lvl":"info","ts":1.0,"msg":"m","src":"s","meta":[1]})");
  EXPECT_EQ(e4.msg.msg, "expected null or object for 'meta'");
  EXPECT_EQ(err("[]").kind.name, "LogJsonError");

  // This variant reports the error as text that includes the context message.
  auto text = Ev::of_yojson(json::from_string("3"));
  ASSERT_EQ(text.index(), 1u);
  EXPECT_NE(std::get<1>(text).find("decoding log event from JSON"), std::string::npos);
}

TEST_F(LogValues, EventBraxel) {
  Ev::t ev = sample();
  Ev::t back = decode(Ev::of_braxel, encode(Ev::to_braxel, ev));
  EXPECT_EQ(Ev::show(back), Ev::show(ev));

  std::string four = raw([](Encode::t& e) {
    return Encode::array(e, {Encode::cstor(e, 1, {}), Imm::float_(1.0), Imm::string("m"), Imm::string("s")});
  });
  // With only four elements the decoder runs out of elements when it looks for meta.
  EXPECT_EQ(decode_error(Ev::of_braxel, four), "Braxel: cursor: no more elements");
  std::string extra = raw([](Encode::t& e) {
    Encode::immediate meta = Encode::array(e, {});
    return Encode::array(
        e, {Encode::cstor(e, 1, {}), Imm::float_(1.0), Imm::string("m"), Imm::string("s"), meta, Imm::int_(9)});
  });
  // A sixth element is ignored; constructor 1 decodes as the Error level.
  EXPECT_EQ(decode(Ev::of_braxel, extra).lvl, L::t::Error);
  std::string bad_pair = raw([](Encode::t& e) {
    Encode::immediate pr = Encode::array(e, {Imm::string("k")});
    Encode::immediate meta = Encode::array(e, {pr});
    return Encode::array(e, {Encode::cstor(e, 1, {}), Imm::float_(1.0), Imm::string("m"), Imm::string("s"), meta});
  });
  // A one-item meta pair fails the same 2-tuple check as in metadata.
  EXPECT_EQ(decode_error(Ev::of_braxel, bad_pair), "expected 2-tuple");
}

TEST_F(LogValues, DeepMetadataFailsCleanly) {
  std::string deep = "null";
  for (int i = 0; i < 5000; ++i) deep = "[" + deep + "]";
  // With the depth limit at 1000, 5000 nested arrays must raise Stack_overflow rather than recurse
  // without bound.
  orvanekit::common::Scoped_depth_limit limit(1000);
  EXPECT_THROW(Log_meta::of_yojson(json::from_string(deep)), orvanekit::common::Stack_overflow);
}

}  // namespace
