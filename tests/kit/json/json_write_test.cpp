// The text writer: scalars, escapes, compact and pretty layouts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"

namespace json = orvanekit::json;
using json::t;

namespace {

// One value and the text expected from compact_string, from pretty_string and, for floats, from
// float_text.
struct Scalar_case {
  t value;
  std::string text;
};

// Scalars are written alike in both forms.
TEST(JsonWrite, ScalarsInBothForms) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Scalar_case> cases;
  cases.push_back({json::null(), "null"});
  cases.push_back({json::bool_(true), "true"});
  cases.push_back({json::bool_(false), "false"});
  cases.push_back({json::int_(0), "0"});
  cases.push_back({json::int_(-42), "-42"});
  // Both int64 extremes are written exactly, the minimum with its sign.
  cases.push_back({json::int_(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"});
  cases.push_back({json::int_(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"});
  // An intlit is written as its digits, unchanged.
  cases.push_back({json::intlit("-123456789012345678901234567890"), "-123456789012345678901234567890"});
  cases.push_back({json::float_(0.1), "0.1"});
  cases.push_back({json::float_(0.25), "0.25"});
  // A float with an integral value gets ".0", so in the text 1.0 stays distinct from the Int 1.
  cases.push_back({json::float_(1.0), "1.0"});
  cases.push_back({json::float_(2.0), "2.0"});
  cases.push_back({json::float_(-1.5), "-1.5"});
  cases.push_back({json::float_(-0.0), "-0.0"});
  cases.push_back({json::float_(100.0), "100.0"});
  // Up to 1e15 the full digits plus ".0" are written. From 1e16 on the exponent form is used, with
  // a sign and at least two exponent digits, as in 1e-07.
  cases.push_back({json::float_(1e15), "1000000000000000.0"});
  cases.push_back({json::float_(1e16), "1e+16"});
  cases.push_back({json::float_(1e20), "1e+20"});
  cases.push_back({json::float_(1e21), "1e+21"});
  cases.push_back({json::float_(1e-7), "1e-07"});
  // The digits are the shortest that give back the same double; 0.1 + 0.2 needs seventeen of them.
  cases.push_back({json::float_(0.1 + 0.2), "0.30000000000000004"});
  cases.push_back({json::float_(1.0 / 3.0), "0.3333333333333333"});
  cases.push_back({json::float_(123456789012345680.0), "1.2345678901234568e+17"});
  cases.push_back({json::float_(9007199254740992.0), "9007199254740992.0"});
  cases.push_back({json::float_(5e-324), "4.940656458412465e-324"});
  cases.push_back({json::float_(2.2250738585072014e-308), "2.2250738585072014e-308"});
  cases.push_back({json::float_(1.7976931348623157e308), "1.7976931348623157e+308"});
  // NaN of either sign is written as NaN, and infinities as Infinity with their sign.
  cases.push_back({json::float_(std::nan("")), "NaN"});
  cases.push_back({json::float_(-std::nan("")), "NaN"});
  cases.push_back({json::float_(inf), "Infinity"});
  cases.push_back({json::float_(-inf), "-Infinity"});
  for (const auto& c : cases) {
    EXPECT_EQ(json::compact_string(c.value), c.text);
    EXPECT_EQ(json::pretty_string(c.value), c.text);
    // float_text applies the same formatting to the bare double.
    if (c.value.is_float()) {
      EXPECT_EQ(json::float_text(c.value.get_float()), c.text);
    }
  }
}

struct String_case {
  std::string raw;
  std::string written;
};

TEST(JsonWrite, StringEscapes) {
  const std::vector<String_case> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x0b", R"("\u000b")"},
      {"\x7f", R"("\u007f")"},
      {" ~/", R"(" ~/")"},
      // well-formed UTF-8 passes through
      {"\xc3\xa9", "\"\xc3\xa9\""},
      {"\xe2\x82\xac", "\"\xe2\x82\xac\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\"\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
      // bytes outside well-formed UTF-8, one escape each
      {"\xff", R"("\u00ff")"},
      {"\x80", R"("\u0080")"},
      {"a\xc3", R"("a\u00c3")"},
      {"\xc3" "A", R"("\u00c3A")"},
      {"\xc0\x80", R"("\u00c0\u0080")"},              // overlong NUL
      {"\xe0\x80\xaf", R"("\u00e0\u0080\u00af")"},    // overlong slash
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},    // surrogate
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},  // above U+10FFFF
      {"\xf5\x80", R"("\u00f5\u0080")"},
      {"\xe2\x82", R"("\u00e2\u0082")"},              // cut short at the end
      {"\xe2\x82\xac\xe2", "\"\xe2\x82\xac\\u00e2\""},
  };
  // Each case is checked through compact, pretty and append_quoted. append_quoted appends, so the
  // leading "x" must survive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(json::compact_string(json::string(c.raw)), c.written);
    EXPECT_EQ(json::pretty_string(json::string(c.raw)), c.written);
    std::string appended = "x";
    json::append_quoted(appended, c.raw);
    EXPECT_EQ(appended, "x" + c.written);
  }
}

TEST(JsonWrite, EveryControlByte) {
  for (int c = 0; c < 0x20; ++c) {
    std::string expected;
    switch (c) {
      case '\b': expected = "\\b"; break;
      case '\t': expected = "\\t"; break;
      case '\n': expected = "\\n"; break;
      case '\f': expected = "\\f"; break;
      case '\r': expected = "\\r"; break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        expected = buf;
      }
    }
    EXPECT_EQ(json::compact_string(json::string(std::string(1, static_cast<char>(c)))), "\"" + expected + "\"")
        << c;
  }
  // Every other ASCII byte but the quote and the backslash stays as it is.
  for (int c = 0x20; c < 0x7f; ++c) {
    // The quote and backslash are escaped, and the string cases already cover them, so they are
    // skipped here.
    if (c == '"' || c == '\\') continue;
    std::string one(1, static_cast<char>(c));
    EXPECT_EQ(json::compact_string(json::string(one)), "\"" + one + "\"");
  }
}

TEST(JsonWrite, KeysAreEscapedLikeStrings) {
  json::object o;
  // The key holds a quote, a newline and a lone 0xff byte, and each is escaped as in string
  // values.
  o.push_back({"a\"\n\xff", json::int_(1)});
  EXPECT_EQ(json::compact_string(json::assoc(std::move(o))), R"({"a\"\n\u00ff":1})");
}

t sample() {
  // Holds empty containers, a duplicated key kept twice, a float with an integral value and nested
  // lists, so one value exercises each layout rule.
  t inner = json::empty_assoc();
  inner.add("k", json::list_of(json::int_(1), json::null()));
  inner.add("k", json::string("again"));
  return json::list_of(json::empty_list(), json::empty_assoc(), std::move(inner), json::float_(3.0),
                       json::list_of(json::list_of(json::bool_(false))));
}

TEST(JsonWrite, CompactHasNoBlanks) {
  EXPECT_EQ(json::compact_string(json::empty_list()), "[]");
  EXPECT_EQ(json::compact_string(json::empty_assoc()), "{}");
  // Compact output separates with a bare ',' and ':'.
  EXPECT_EQ(json::compact_string(sample()), R"([[],{},{"k":[1,null],"k":"again"},3.0,[[false]]])");
}

TEST(JsonWrite, PrettyThatFitsStaysOnOneLine) {
  EXPECT_EQ(json::pretty_string(json::empty_list()), "[]");
  EXPECT_EQ(json::pretty_string(json::empty_assoc()), "{}");
  // The one-line pretty form puts a blank inside non-empty brackets and after each ',' and ':',
  // while empty containers stay "[]" and "{}".
  EXPECT_EQ(json::pretty_string(sample()), R"([ [], {}, { "k": [ 1, null ], "k": "again" }, 3.0, [ [ false ] ] ])");
  EXPECT_EQ(json::pretty_string(json::list_of(json::string("Pass"))), R"([ "Pass" ])");
}

// An array of `n` copies of the digit 7: its one-line width is 4 + 3n - 2.
t sevens(int n) {
  // "[ " and " ]" make 4 columns, each 7 with its ", " makes 3, and the last element has no
  // separator, which is the 2 taken off.
  json::array a;
  for (int i = 0; i < n; ++i) a.push_back(json::int_(7));
  return json::list(std::move(a));
}

TEST(JsonWrite, PrettyBreaksAtTheLineWidth) {
  // 25 elements: 4 + 75 - 2 = 77 columns; 26: 80 columns.
  EXPECT_EQ(json::pretty_string(sevens(25)).find('\n'), std::string::npos);
  std::string broken = json::pretty_string(sevens(26));
  std::string expected = "[\n";
  for (int i = 0; i < 26; ++i) expected += i < 25 ? "  7,\n" : "  7\n";
  expected += "]";
  EXPECT_EQ(broken, expected);

  // Exactly 78 columns still fits: a string of 76 characters is 78 wide quoted.
  t s78 = json::string(std::string(76, 'x'));
  // The list's one-line form is 82 wide, so it breaks. The string cannot break and is written
  // whole at indent 2, even though it ends past column 78.
  EXPECT_EQ(json::pretty_string(json::list_of(s78)), "[\n  \"" + std::string(76, 'x') + "\"\n]");
  t a78 = json::list_of(json::string(std::string(72, 'x')));  // "[ " + 74 + " ]" = 78
  // 78 fits exactly and 79 does not, so the width limit is inclusive.
  EXPECT_EQ(json::pretty_string(a78).find('\n'), std::string::npos);
  t a79 = json::list_of(json::string(std::string(73, 'x')));
  EXPECT_NE(json::pretty_string(a79).find('\n'), std::string::npos);
}

TEST(JsonWrite, PrettyCountsTheCommaThatFollows) {
  // Inside a broken array the element starts at column 2.  An element 76
  // wide fits there only as the last element, where no comma follows.
  t elem = json::list_of(json::string(std::string(70, 'y')));  // 4 + 72 = 76
  t outer = json::list_of(elem, elem, json::int_(1));
  // Force the outer array to break with a third element; the first two are
  // followed by commas: 2 + 76 + 1 = 79 > 78, so they break too.
  std::string y70 = "\"" + std::string(70, 'y') + "\"";
  std::string expected = "[\n  [\n    " + y70 + "\n  ],\n  [\n    " + y70 + "\n  ],\n  1\n]";
  // The outer list is far wider than a line, so it breaks. Each inner list would end at column 78
  // plus a comma, so both break too.
  EXPECT_EQ(json::pretty_string(outer), expected);
  t last = json::list_of(json::int_(1), elem);
  // Here the long list is the last element. With no comma after it, it ends at 78 and stays on one
  // line.
  EXPECT_EQ(json::pretty_string(last), "[\n  1,\n  [ " + y70 + " ]\n]");
}

TEST(JsonWrite, PrettyNestedIndentFollowsTheOpeningLine) {
  // Thirty sevens are 92 wide, so body breaks. Its elements sit at column 8, two past the indent
  // of the line holding "body", not two past the bracket's column.
  t body = sevens(30);
  t stmt = json::empty_assoc();
  stmt.add("body", std::move(body));
  stmt.add("name", json::string("f"));
  stmt.add("empty", json::empty_list());
  t doc = json::list_of(json::list_of(json::string("FunctionDef"), std::move(stmt)));
  std::string sev;
  for (int i = 0; i < 30; ++i) sev += i < 29 ? "        7,\n" : "        7\n";
  std::string expected =
      "[\n"
      "  [\n"
      "    \"FunctionDef\",\n"
      "    {\n"
      "      \"body\": [\n" +
      sev +
      "      ],\n"
      "      \"name\": \"f\",\n"
      "      \"empty\": []\n"
      "    }\n"
      "  ]\n"
      "]";
  EXPECT_EQ(json::pretty_string(doc), expected);
}

TEST(JsonWrite, PrettyMemberValueMeasuredFromAfterTheKey) {
  // At indentation 2, `"key": ` takes 7 columns: a value fits when it is at
  // most 78 - 9 - 1 (comma) wide.
  t fits = json::list_of(json::string(std::string(62, 'z')));   // 68 wide
  t breaks = json::list_of(json::string(std::string(63, 'z')));  // 69 wide
  t o = json::empty_assoc();
  o.add("key", fits);
  o.add("key", breaks);
  // The 30 sevens make the object too wide for one line, so each member gets its own line at
  // indent 2. The fits list is 68 wide, and 2 + 7 + 68 + 1 = 78 fits; the breaks list would reach
  // 79.
  o.add("pad", sevens(30));
  std::string s = json::pretty_string(o);
  EXPECT_NE(s.find("  \"key\": [ \"" + std::string(62, 'z') + "\" ],\n"), std::string::npos) << s;
  EXPECT_NE(s.find("  \"key\": [\n    \"" + std::string(63, 'z') + "\"\n  ],\n"), std::string::npos) << s;
}

// Past the maximum indentation, deeper levels start at that column: the
// value stays the same and no line starts further right.
TEST(JsonWrite, PrettyIndentationStopsAtTheMaximum) {
  json::Pretty_options small;
  small.width = 12;
  small.max_indent = 4;
  t v = json::list_of(json::list_of(json::list_of(json::string("abcdefghij"))));
  // The third list opens at indent 4, the maximum. Its element would go at 6 and is held at 4, as
  // is its closing bracket.
  EXPECT_EQ(json::pretty_string(v, small), "[\n  [\n    [\n    \"abcdefghij\"\n    ]\n  ]\n]");

  // With the default settings, 60 levels around an array too wide for a line.
  t deep = sevens(30);
  // Each level is [i, deeper] and too wide for a line, so every level breaks. With the default
  // two-column step and maximum of 68, the levels past 34 stay at column 68.
  for (int i = 0; i < 60; ++i) deep = json::list_of(json::int_(i), std::move(deep));
  std::string p = json::pretty_string(deep);
  std::size_t deepest = 0, at_max = 0, start = 0;
  // Counts each line's leading blanks. The `<=` also visits the last line, which has no newline
  // after it.
  while (start <= p.size()) {
    std::size_t end = p.find('\n', start);
    if (end == std::string::npos) end = p.size();
    std::size_t blanks = 0;
    while (start + blanks < end && p[start + blanks] == ' ') ++blanks;
    deepest = std::max(deepest, blanks);
    if (blanks == 68) ++at_max;
    start = end + 1;
  }
  EXPECT_EQ(deepest, 68u);
  EXPECT_GT(at_max, 30u);  // the levels past 34 and the sevens
  // Reading the text back gives the same value, so capping the indentation changes only the
  // layout.
  EXPECT_TRUE(json::from_string(p) == deep);
}

TEST(JsonWrite, PrettyOptions) {
  json::Pretty_options narrow;
  narrow.width = 10;
  narrow.indent = 4;
  // Three sevens take 11 columns, over 10, so they break with a 4-column indent; two take 8 and
  // stay on one line.
  EXPECT_EQ(json::pretty_string(sevens(3), narrow), "[\n    7,\n    7,\n    7\n]");
  EXPECT_EQ(json::pretty_string(sevens(2), narrow), "[ 7, 7 ]");
}

// Collects chunks, checking that the writer hands over large pieces.
class Collect final : public json::Sink {
 public:
  // Appends each chunk and counts the calls, so the test can bound how many chunks there are.
  void write(const char* data, std::size_t size) override {
    text.append(data, size);
    ++calls;
  }
  std::string text;
  int calls = 0;
};

TEST(JsonWrite, SinksReceiveTheSameTextInChunks) {
  json::array a;
  for (int i = 0; i < 50000; ++i) {
    t o = json::empty_assoc();
    o.add("id", json::int_(i));
    // The 0xff byte makes every name need an escape.
    o.add("name", json::string("item \xff"));
    a.push_back(std::move(o));
  }
  t v = json::list(std::move(a));
  Collect c1, c2;
  json::write_compact(c1, v);
  json::write_pretty(c2, v);
  EXPECT_EQ(c1.text, json::compact_string(v));
  EXPECT_EQ(c2.text, json::pretty_string(v));
  EXPECT_GT(c1.calls, 1);
  // There must be more than one call but fewer than size/30000 + 2, so on average each chunk
  // carries roughly 30000 bytes or more.
  EXPECT_LT(c1.calls, static_cast<int>(c1.text.size() / 30000) + 2);
}

t nested_lists(std::size_t depth) {
  // Wraps an empty list depth times, which makes depth + 1 lists in all, so the compact text has 2
  // * (depth + 1) characters.
  t v = json::empty_list();
  for (std::size_t i = 0; i < depth; ++i) v = json::list_of(std::move(v));
  return v;
}

TEST(JsonWrite, DeepTreesAreWrittenWithoutRecursion) {
  const std::size_t depth = 1000000;
  t v = nested_lists(depth);
  std::string s = json::compact_string(v);
  ASSERT_EQ(s.size(), 2 * (depth + 1));
  EXPECT_EQ(s.substr(0, 3), "[[[");
  // The pretty form stops indenting at column 68, so its size grows only
  // linearly with depth.
  t w = nested_lists(3000);
  std::string p = json::pretty_string(w);
  EXPECT_EQ(p.substr(0, 6), "[\n  [\n");
  // Each list has an opening line and a closing line, each of at most 68 blanks plus a bracket and
  // a newline, so 3001 lists stay under 3001 * 2 * 70 bytes.
  EXPECT_LT(p.size(), 3001u * 2 * 70);
  EXPECT_EQ(p.back(), ']');
  json::Read_options deep;
  // There are 3001 nested lists, so the read depth limit is raised to 5000 for them to read back.
  deep.max_depth = 5000;
  EXPECT_TRUE(json::from_string(p, deep) == w);
}

}  // namespace

namespace {

TEST(JsonWrite, FdSinkWritesAndReportsErrors) {
  char path[] = "/tmp/json_fd_sink_XXXXXX";
  // mkstemp replaces the X's with a unique name and opens the file. The pread below reads from
  // offset 0, so it does not depend on the descriptor's position after the write.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  t v = json::list_of(json::string("a"), json::int_(1));
  json::Fd_sink sink(fd);
  json::write_pretty(sink, v);
  std::string back(64, '\0');
  ssize_t n = pread(fd, back.data(), back.size(), 0);
  close(fd);
  unlink(path);
  // A failed or empty read leaves back empty, so the comparison fails rather than resizing by a
  // negative count.
  back.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(back, R"([ "a", 1 ])");

  // Writes to /dev/full fail for lack of space, and Fd_sink must raise Sys_error carrying the
  // system's text for that error. Where the device is absent, the test is skipped.
  int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  json::Fd_sink bad(full);
  try {
    json::write_compact(bad, v);
    // This line is reached only if the write returned without throwing.
    ADD_FAILURE() << "no error";
  } catch (const orvanekit::common::Sys_error& e) {
    EXPECT_EQ(e.message(), "No space left on device");
  }
  close(full);
}

}  // namespace

namespace {

// Long strings are escaped in blocks; sequences that cross a block edge
// must come out as in a short string.
TEST(JsonWrite, LongStringsAcrossBlockEdges) {
  std::string raw, expected = "\"";
  for (int i = 0; i < 3000; ++i) {
    // Each unit holds an ASCII byte, a three-byte sequence, a newline and a lone 0xff byte. That
    // is 6 bytes, or 18000 in all, so sequences and escapes land at many alignments.
    raw += "a\xe2\x82\xac\n\xff";
    expected += "a\xe2\x82\xac\\n\\u00ff";
  }
  expected += "\"";
  EXPECT_EQ(json::compact_string(json::string(raw)), expected);

  // Each pad shifts the sequences by one byte, so across 4090 to 4097 they straddle every offset
  // in that range.
  for (std::size_t pad = 4090; pad <= 4097; ++pad) {
    SCOPED_TRACE(pad);
    std::string x(pad, 'x');
    EXPECT_EQ(json::compact_string(json::string(x + "\xe2\x82\xac" + "y")), "\"" + x + "\xe2\x82\xac" + "y\"");
    // A sequence cut short by 'A' escapes both of its bytes, exactly as in the short cases.
    EXPECT_EQ(json::compact_string(json::string(x + "\xe2\x82" + "A")), "\"" + x + "\\u00e2\\u0082A\"");
    EXPECT_EQ(json::compact_string(json::string(x + "\xf0\x9f\x98\x80")), "\"" + x + "\xf0\x9f\x98\x80\"");
  }
  std::string appended = "[";
  // append_quoted must agree on the long string too, written after existing text.
  json::append_quoted(appended, raw);
  EXPECT_EQ(appended, "[" + expected);
}

}  // namespace
