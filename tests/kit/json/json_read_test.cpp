// The text reader: values, numbers, limits, syntax errors and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"
#include "tests/support/support.hpp"

namespace json = orvanekit::json;
using json::t;
using orvanekit::common::Json_syntax_error;

namespace {

// Returns the message of the Json_syntax_error that reading text raises, or "(accepted)" when the
// text reads without error.
std::string syntax_message(std::string_view text, const json::Read_options& opts = {}) {
  return orvanex_test::failure_text<Json_syntax_error>([&] { json::from_string(text, opts); }, "(accepted)");
}

TEST(JsonRead, KeepsRepeatedMembersInOrder) {
  // An object is an ordered list of key and value pairs. Repeated keys are all kept, each at its
  // own position.
  t v = json::from_string(R"({"kind":"a","data":1,"kind":"b","kind":null})");
  const json::object& o = json::to_assoc(v);
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].key, "kind");
  EXPECT_EQ(o[2].key, "kind");
  EXPECT_EQ(json::to_string(o[2].value), "b");
  EXPECT_TRUE(o[3].value.is_null());
  EXPECT_EQ(json::to_string(json::member("kind", v)), "a");  // the first occurrence
  // Writing the value reproduces the repeated keys in their order.
  EXPECT_EQ(json::compact_string(v), R"({"kind":"a","data":1,"kind":"b","kind":null})");
}

TEST(JsonRead, ContainersKeepTheirKeysAndOrder) {
  const std::string text = R"({"a":{"b":[1,{"c":2}],"d":{}},"e":[[],{"f":[3]},4],"g":{"a":5}})";
  t v = json::from_string(text);
  EXPECT_EQ(json::compact_string(v), text);
  // member looks a value up by key, and to_list gives the array elements by index; together they
  // reach the 2 deep inside.
  EXPECT_EQ(json::to_int(json::member("c", json::to_list(json::member("b", json::member("a", v)))[1])), 2);
}

TEST(JsonRead, IntegersInsideAndOutsideTheNativeRange) {
  struct Case {
    const char* text;
    bool is_int;
    std::int64_t value;
  };
  // Integers in [-2^62, 2^62-1] become native ints, and "-0" reads as int 0. Anything past either
  // end becomes an intlit holding the exact text, such as 4611686018427387904, which is 2^62. An
  // intlit is written back verbatim.
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"4611686018427387903", true, (std::int64_t{1} << 62) - 1},
      {"-4611686018427387904", true, -(std::int64_t{1} << 62)},
      {"4611686018427387904", false, 0},
      {"-4611686018427387905", false, 0},
      {"9223372036854775807", false, 0},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"123456789012345678901234567890123456789", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t v = json::from_string(c.text);
    if (c.is_int) {
      ASSERT_TRUE(v.is_int());
      EXPECT_EQ(v.get_int(), c.value);
    } else {
      ASSERT_TRUE(v.is_intlit());
      EXPECT_EQ(v.get_intlit(), c.text);
      EXPECT_EQ(json::compact_string(v), c.text);
    }
  }
  // Inside containers too, with the exact digits.
  t v = json::from_string("[ 99999999999999999999 , -99999999999999999999]");
  // Blanks around the big numbers are dropped, but their digits are kept exactly.
  EXPECT_EQ(json::compact_string(v), "[99999999999999999999,-99999999999999999999]");
}

TEST(JsonRead, Floats) {
  struct Case {
    const char* text;
    double value;
  };
  // 1e-400 underflows to 0, and the smallest subnormal reads exactly. Long digit strings round to
  // the nearest double.
  const std::vector<Case> cases = {
      {"1.0", 1.0},       {"-0.0", -0.0},   {"1e2", 100.0},     {"1E-2", 0.01},
      {"0.1", 0.1},       {"2.5e+3", 2500}, {"1e-400", 0.0},    {"4.940656458412465e-324", 5e-324},
      {"0.30000000000000004", 0.1 + 0.2},   {"123456789012345678901234567890.0", 1.2345678901234568e29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t v = json::from_string(c.text);
    ASSERT_TRUE(v.is_float());
    EXPECT_EQ(v.get_float(), c.value);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked on its own.
    EXPECT_EQ(std::signbit(v.get_float()), std::signbit(c.value));
  }
  // NaN, Infinity and -Infinity read as floats, also inside arrays.
  EXPECT_TRUE(std::isnan(json::from_string("NaN").get_float()));
  EXPECT_EQ(json::from_string("Infinity").get_float(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(json::from_string("[-Infinity]").get_list()[0].get_float(), -std::numeric_limits<double>::infinity());
  // Only the writer's own spellings of the specials.
  EXPECT_EQ(syntax_message("[Inf]"), "Line 1, bytes 1-2: Invalid token 'Inf'");
  EXPECT_EQ(syntax_message("-NaN"), "Line 1, bytes 0-1: Invalid token '-NaN'");
  EXPECT_EQ(syntax_message("nan"), "Line 1, bytes 1-2: Invalid token");
}

TEST(JsonRead, Strings) {
  t v = json::from_string(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\u20ac\ud83d\ude00", "x\u0000y", "raw )"
                          "\xc3\xa9\xff\"]");
  const json::array& a = json::to_list(v);
  EXPECT_EQ(a[0].get_string(), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(a[1].get_string(), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(a[2].get_string(), std::string("x\0y", 3));
  // Bytes that are not UTF-8 are taken as they are (the writer mends them).
  EXPECT_EQ(a[3].get_string(), "raw \xc3\xa9\xff");
  EXPECT_EQ(json::compact_string(a[3]), "\"raw \xc3\xa9\\u00ff\"");
}

TEST(JsonRead, NestingLimitIsExact) {
  // nest(n) builds n levels. For objects, every level but the innermost is {"k": (five bytes), so
  // the sixth brace sits at byte 25 = 5 x 5. For arrays, the sixth bracket sits at byte 5.
  auto nest = [](std::size_t n, char open, char close) {
    std::string s(n, open);
    if (open == '{') {
      s.clear();
      for (std::size_t i = 0; i < n; ++i) s += i + 1 < n ? "{\"k\":" : "{";
    }
    return s + std::string(n, close);
  };
  json::Read_options small;
  small.max_depth = 5;
  // Exactly max_depth levels are accepted. One more is refused at the opening bracket that goes
  // over the limit.
  EXPECT_NO_THROW(json::from_string(nest(5, '[', ']'), small));
  EXPECT_EQ(syntax_message(nest(6, '[', ']'), small), "Line 1, bytes 5-6: Nesting too deep (more than 5 levels)");
  EXPECT_NO_THROW(json::from_string(nest(5, '{', '}'), small));
  EXPECT_EQ(syntax_message(nest(6, '{', '}'), small),
            "Line 1, bytes 25-26: Nesting too deep (more than 5 levels)");
  // This text has four levels, mixing arrays and objects, so it stays within five.
  EXPECT_EQ(syntax_message("[{\"a\":[[1]]}]", small), "(accepted)");

  json::Read_options defaults;
  EXPECT_EQ(defaults.max_depth, 10000u);
  EXPECT_NO_THROW(json::from_string(nest(10000, '[', ']')));
  EXPECT_EQ(syntax_message(nest(10001, '[', ']')),
            "Line 1, bytes 10000-10001: Nesting too deep (more than 10000 levels)");
  // A million levels are refused cleanly, and quickly.
  EXPECT_NE(syntax_message(std::string(1000000, '[')).find("Nesting too deep"), std::string::npos);
}

TEST(JsonRead, SyntaxErrorsSayWhereAndWhat) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "Line 1, bytes 0-1: Blank input data"},
      {" \n\t ", "Line 2, bytes 2-3: Blank input data"},
      {"[1] x", "Line 1, bytes 4-5: Junk after end of JSON value"},
      {"1 2", "Line 1, bytes 2-3: Junk after end of JSON value"},
      {"{}{}", "Line 1, bytes 2-3: Junk after end of JSON value"},
      {"tru", "Line 1, bytes 3-4: Invalid token"},
      {"[1,]", "Line 1, bytes 3-4: Invalid token"},
      {"[1 2]", "Line 1, bytes 3-4: Expected ',' or ']' in array"},
      {"[1", "Line 1, bytes 2-3: Expected ',' or ']' in array"},
      {"{\"a\" 1}", "Line 1, bytes 5-6: Expected ':' after object key"},
      {"{1:2}", "Line 1, bytes 1-2: Expected a string as object key"},
      {"{\"a\":1 \"b\":2}", "Line 1, bytes 7-8: Expected ',' or '}' in object"},
      {"\"abc", "Line 1, bytes 4-5: Unterminated string"},
      {"\"\\x\"", "Line 1, bytes 1-2: Invalid escape sequence in string"},
      {"\"\\u12g4\"", "Line 1, bytes 1-2: Invalid \\u escape in string"},
      {"\"\\ud800x\"", "Line 1, bytes 1-2: Invalid surrogate pair in string"},
      {"\"a\x01\"", "Line 1, bytes 2-3: Control character in string"},
      {"[1.]", "Line 1, bytes 3-4: Expected digits after the decimal point"},
      {"1e", "Line 1, bytes 2-3: Expected digits in the exponent"},
      {"[\n  1,\n  @\n]", "Line 3, bytes 2-3: Invalid token"},
      {std::string("[1]\0", 4), "Line 1, bytes 3-4: Unexpected NUL byte"},
      {std::string("\"a\0b\"", 5), "Line 1, bytes 2-3: Unexpected NUL byte"},
      {std::string("[1,,\0]", 6), "Line 1, bytes 3-4: Invalid token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(syntax_message(c.text), c.message);
  }
}

TEST(JsonRead, SurroundingBlanksAreAllowed) {
  // Blanks before and after the value, including \r, are skipped.
  t v = json::from_string(" \r\n\t[ 1 , { \"a\" : true } ]\n\n");
  EXPECT_EQ(json::compact_string(v), R"([1,{"a":true}])");
}

TEST(JsonRead, WrittenTextReadsBack) {
  t inner = json::empty_assoc();
  // The string holds a quote, a backslash, a newline, a DEL byte and a three-byte UTF-8 sequence,
  // all of which must survive writing.
  inner.add("s", json::string("q\"\\\n\x7f\xe2\x82\xac"));
  // The key "s" repeats, and its list holds both ends of the native int range.
  inner.add("s", json::list_of(json::int_((std::int64_t{1} << 62) - 1), json::int_(-(std::int64_t{1} << 62))));
  inner.add("big", json::intlit("-340282366920938463463374607431768211456"));
  // These floats test the writer: a fraction, a negative zero, a large exponent, a subnormal, a
  // whole number and a large round value.
  inner.add("f", json::list_of(json::float_(0.1), json::float_(-0.0), json::float_(1e21), json::float_(5e-324),
                               json::float_(1.0), json::float_(123456789012345680.0)));
  json::array wide;
  for (int i = 0; i < 40; ++i) wide.push_back(json::string("element " + std::to_string(i)));
  t v = json::list_of(json::null(), json::bool_(true), json::empty_list(), json::empty_assoc(), std::move(inner),
                      json::list(std::move(wide)));
  for (const std::string& text : {json::compact_string(v), json::pretty_string(v)}) {
    t back = json::from_string(text);
    // Both the compact text and the pretty text must read back to a value equal to the original.
    EXPECT_TRUE(back == v) << text;
    EXPECT_EQ(json::compact_string(back), json::compact_string(v));
  }
  // The specials read back too.
  t specials = json::list_of(json::float_(std::nan("")), json::float_(std::numeric_limits<double>::infinity()),
                             json::float_(-std::numeric_limits<double>::infinity()));
  // NaN never equals itself, so the specials are compared through their compact text.
  EXPECT_EQ(json::compact_string(json::from_string(json::pretty_string(specials))), "[NaN,Infinity,-Infinity]");
}

}  // namespace

namespace {

// The quick look for the three members of an artifact document: whenever it
// answers, the full reader accepts the text and finds the same strings.
struct Plain_case {
  const char* text;
  bool found;  // whether the quick look answers
};

TEST(JsonPlainStrings, AnswersOnlyForTextsTheReaderAccepts) {
  // The first six cases answer and give the first occurrence of each key. Each later case breaks
  // one rule and makes the quick look decline.
  const Plain_case cases[] = {
      {R"({"kind":"k","data":"QQ==","api_version":"1.0"})", true},
      {" \n\t{ \"api_version\" : \"1\" ,\r\n \"data\":\"\", \"kind\":\"x y\" }\n ", true},
      {R"({"x":[1,-0.5,2e10,1E-3,true,false,null,{"a":[]},{}],"kind":"k","data":"d","api_version":"v"})", true},
      {R"({"kind":"k","data":"d","api_version":"v","kind":"second","data":5})", true},  // the first counts
      {R"({"note":"esc \" \\ \/ \b \f \n \r \t \u00e9","kind":"k","data":"d","api_version":"v"})", true},
      {"{\"kind\":\"k\xc3\xa9\xff\",\"data\":\"d\",\"api_version\":\"v\"}", true},  // bytes as they are
      // Refusals: the reader decides (and reports).
      {R"({"kind":"k","data":"d"})", false},                            // a member missing
      {R"({"kind":"k","data":5,"api_version":"v"})", false},            // not a string
      {R"({"kind":"k","data":"a\nb","api_version":"v"})", false},       // an escape in a member read
      {R"({"k\u0069nd":"k","data":"d","api_version":"v"})", false},     // an escape in a key
      {R"({"kind":"k","data":"d","api_version":"v",})", false},         // trailing comma
      {R"({"kind":"k","data":"d","api_version":"v"} x)", false},        // junk after
      {R"({"kind":"k","data":"d","api_version":"v","n":NaN})", false},  // NaN
      {R"({"kind":"k","data":"d","api_version":"v","n":01})", false},
      {R"({"kind":"k","data":"d","api_version":"v","n":1.})", false},
      {R"({"kind":"k","data":"d","api_version":"v","n":12345678901234567890})", false},
      {R"({"kind":"k","data":"d","api_version":"v","n":1e400})", false},
      {R"({"kind":"k","data":"d","api_version":"v","s":"\ud800\udc00"})", false},  // surrogates
      {R"({"kind":"k","data":"d","api_version":"v","s":"\x"})", false},
      {R"({"kind":"k","data":"d","api_version":"v","a":[1,]})", false},
      {R"({"kind":"k","data":"d","api_version":"v","a":[1 2]})", false},
      {R"({"kind":"k","data":"d","api_version":"v","a":{"b" 1}})", false},
      {R"({"kind":"k","data":"d","api_version":"v","a":tru})", false},
      {R"(["kind","data","api_version"])", false},
      {"{\"kind\":\"k\",\"data\":\"d\x01\",\"api_version\":\"v\"}", false},  // a control byte
      {"{\"kind\":\"k\",\"data\":\"d\",\"api_version\":\"v\"", false},
      {"", false},
  };
  // The keys are listed in the order their answers are written into got.
  static constexpr std::string_view keys[] = {"kind", "data", "api_version"};
  for (const Plain_case& c : cases) {
    std::string_view text(c.text);
    std::string_view got[3];
    // find_plain_strings writes a view into text for each key into got. The 3 is the number of
    // keys.
    bool found = json::find_plain_strings(text, keys, got, 3);
    EXPECT_EQ(found, c.found) << text;
    if (!found) continue;
    t doc = json::from_string(text);
    // Whenever the quick look answers, each view must equal the string the full reader finds for
    // that key.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(json::to_string(json::member(keys[i], doc)), got[i]) << text;
  }
  // A NUL byte after the document (the reader stops at it and reports it).
  const std::string with_nul("{\"kind\":\"k\",\"data\":\"d\",\"api_version\":\"v\"}\0", 42);
  std::string_view none[3];
  // A NUL byte after the document makes the quick look decline.
  EXPECT_FALSE(json::find_plain_strings(with_nul, keys, none, 3));
  // Nesting: shallow is fine, deep is left to the reader (which has its own limit).
  std::string deep = R"({"kind":"k","data":"d","api_version":"v","a":)";
  std::string shallow = deep + std::string(10, '[') + std::string(10, ']') + "}";
  deep += std::string(5000, '[') + std::string(5000, ']') + "}";
  std::string_view got[3];
  EXPECT_TRUE(json::find_plain_strings(shallow, keys, got, 3));
  // Ten levels of nesting still answer, but 5000 make the quick look decline.
  EXPECT_FALSE(json::find_plain_strings(deep, keys, got, 3));
}

// Long strings are looked at several bytes at a time: a byte that needs a
// look is seen wherever it stands, and any other is taken as it is.
TEST(JsonPlainStrings, EveryByteOfALongStringIsLookedAt) {
  static constexpr std::string_view keys[] = {"kind", "data", "api_version"};
  // A fixed filler of plain bytes, repeated and cut to each length.
  const std::string base = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0MTIzNDU2Nzg5";
  struct Byte_case {
    char c;
    bool found;
  };
  const Byte_case bytes[] = {{'\x01', false}, {'\x1f', false}, {'\\', false}, {'"', false}, {'\0', false},
                             {' ', true},      {'!', true},      {'#', true},     {'[', true}, {'\x7f', true},
                             {'\x80', true},  {'\xa2', true},  {'\xdc', true}, {'\xff', true}};
  // Lengths around the blocks of eight and sixteen the look takes at once.
  for (std::size_t length : {std::size_t{15}, std::size_t{31}, std::size_t{48}, std::size_t{97}}) {
    std::string body;
    while (body.size() < length) body += base;
    body.resize(length);
    for (const Byte_case& b : bytes) {
      for (std::size_t pos = 0; pos < length; ++pos) {
        std::string data = body;
        // One byte of the data string is replaced, at every position in turn.
        data[pos] = b.c;
        const std::string text = "{\"kind\":\"k\",\"data\":\"" + data + "\",\"api_version\":\"v\"}";
        std::string_view got[3];
        const bool found = json::find_plain_strings(text, keys, got, 3);
        // Control bytes, the backslash, the quote and NUL make the quick look decline; a quote
        // ends the string early and leaves the rest as junk. Every other byte, including the high
        // ones, is taken as it is.
        ASSERT_EQ(found, b.found) << int(static_cast<unsigned char>(b.c)) << " at " << pos << " of " << length;
        if (found) {
          // The answer spans exactly the changed data, with nothing cut off or added.
          ASSERT_EQ(got[1], data) << pos;
        }
      }
    }
  }
}

}  // namespace
