/*
 * Tests the YAML reader, which turns text into the shared json tree, and its quick look, which
 * picks plain top-level members straight out of the text. The first group pins scalar resolution,
 * tree shape, first-document reading, refusals, syntax error messages and the nesting limit. The
 * second group checks the quick look against the full road: whenever find_plain_members takes a
 * text, of_string followed by yaml_to_art must succeed and give the same kind, data and
 * api_version, each returned as a view inside the original text. Byte-level helpers are
 * cross-checked against scalar resolution and against a byte-by-byte scan.
 */
#include "codegen/lib/yaml_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef ORVANEX_SOURCE_DIR
// Lets the committed-documents test build paths when no source root is given. Folders that do not
// exist under it are skipped by that test's loop.
#define ORVANEX_SOURCE_DIR "."
#endif

#include "codegen/lib/art_utils.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

namespace json = orvanekit::json;
namespace Y = orvanex::codegen::Yaml_reader;

// The value of member "v" of a one-member mapping.
json::t value_of(const std::string& yaml) {
  // EXPECT rather than ASSERT lets the helper still return a value. A missing v yields null, which
  // the caller's comparison then reports.
  json::t doc = Y::of_string(yaml);
  EXPECT_TRUE(doc.is_assoc()) << yaml;
  const json::t* v = doc.find("v");
  EXPECT_NE(v, nullptr) << yaml;
  return v ? *v : json::null();
}

std::string failure_of(const std::string& yaml, const Y::Read_options& opts = {}) {
  // The parsed tree is discarded; callers compare only the Invalid_argument message.
  return orvanex_test::failure_text<orvanekit::common::Invalid_argument>([&] { (void)Y::of_string(yaml, opts); });
}

// Used for the .inf spellings and for 1e400, which overflows a double.
const double kInf = std::numeric_limits<double>::infinity();

TEST(YamlReader, PlainScalarResolution) {
  struct Case {
    const char* spelling;
    json::t expected;
  };
  // Null and boolean spellings match in exactly three casings: all lower, first capital, all
  // upper. Mixed forms like nULL become strings. Every number is a float, and anything strtod
  // consumes entirely once underscores are dropped counts as a number, so hex, hex floats, leading
  // zeros and inf qualify. 0o17 stops at the o and stays a string.
  const Case cases[] = {
      {"null", json::null()},        {"Null", json::null()},
      {"NULL", json::null()},        {"~", json::null()},
      {"", json::null()},            {"y", json::bool_(true)},
      {"Y", json::bool_(true)},      {"yes", json::bool_(true)},
      {"Yes", json::bool_(true)},    {"YES", json::bool_(true)},
      {"true", json::bool_(true)},   {"True", json::bool_(true)},
      {"TRUE", json::bool_(true)},   {"on", json::bool_(true)},
      {"On", json::bool_(true)},     {"ON", json::bool_(true)},
      {"n", json::bool_(false)},     {"N", json::bool_(false)},
      {"no", json::bool_(false)},    {"No", json::bool_(false)},
      {"NO", json::bool_(false)},    {"false", json::bool_(false)},
      {"False", json::bool_(false)}, {"FALSE", json::bool_(false)},
      {"off", json::bool_(false)},   {"Off", json::bool_(false)},
      {"OFF", json::bool_(false)},   {".inf", json::float_(kInf)},
      {"-.inf", json::float_(-kInf)},
      // Numbers in strtod's syntax, underscores removed first.
      {"1234", json::float_(1234)},  {"1.0", json::float_(1.0)},
      {"-2.5e3", json::float_(-2500)}, {"+1", json::float_(1)},
      {".5", json::float_(0.5)},     {"1_000_000", json::float_(1e6)},
      {"0x1A", json::float_(26)},    {"0x1p-2", json::float_(0.25)},
      {"012", json::float_(12)},     {"inf", json::float_(kInf)},
      {"-Infinity", json::float_(-kInf)}, {"1e400", json::float_(kInf)},
      // Everything else is a string.
      {"nULL", json::string("nULL")}, {"yES", json::string("yES")},
      {".Inf", json::string(".Inf")}, {"+.inf", json::string("+.inf")},
      {"1.0.0", json::string("1.0.0")}, {"12abc", json::string("12abc")},
      {"_", json::string("_")},       {"0o17", json::string("0o17")},
      {"1,000", json::string("1,000")}, {"hello world", json::string("hello world")},
  };
  // Each spelling is checked both inside a document and through resolve_scalar, so the reader and
  // the standalone resolver must agree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spelling);
    EXPECT_EQ(value_of(std::string("v: ") + c.spelling + "\n"), c.expected);
    EXPECT_EQ(Y::resolve_scalar(c.spelling), c.expected);
  }
  // NaN never equals itself, so these spellings are checked with isnan instead of through the
  // table.
  for (const char* nan : {".nan", ".NaN", ".NAN", "nan", "NAN"}) {
    json::t v = value_of(std::string("v: ") + nan);
    ASSERT_TRUE(v.is_float()) << nan;
    EXPECT_TRUE(std::isnan(v.get_float())) << nan;
  }
}

TEST(YamlReader, QuotedAndBlockScalarsStayStrings) {
  struct Case {
    const char* yaml;
    const char* expected;
  };
  // Quoting or block style keeps the text a string however it would read plain. Block forms keep
  // the final line feed unless the - chomping indicator strips it. The null entry is an escaped
  // NUL in double quotes, which must survive as a three-byte string.
  const Case cases[] = {
      {"v: \"yes\"", "yes"},        {"v: 'null'", "null"},
      {"v: \"\"", ""},              {"v: '1234'", "1234"},
      {"v: \"1.0\"", "1.0"},        {"v: \".inf\"", ".inf"},
      {"v: |\n  1.5\n", "1.5\n"},   {"v: |-\n  true\n", "true"},
      {"v: >\n  off\n", "off\n"},   {"v: >-\n  ~\n", "~"},
      {"v: \"a\\0b\"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    if (c.expected)
      EXPECT_EQ(value_of(c.yaml), json::string(c.expected));
    else
      EXPECT_EQ(value_of(c.yaml), json::string(std::string("a\0b", 3)));
  }
  // With a tag, a quoted scalar is resolved like a plain one.
  EXPECT_EQ(value_of("v: !!str \"12\""), json::float_(12));
  EXPECT_EQ(value_of("v: ! 'yes'"), json::bool_(true));
  EXPECT_EQ(value_of("v: !!str plain"), json::string("plain"));
}

TEST(YamlReader, MappingsAndSequences) {
  // Order is kept, and a repeated key stays as a separate entry. Keys spelled as numbers or null
  // stay strings, while values inside flow collections are still resolved: ~ becomes null and 1 a
  // float.
  json::t doc = Y::of_string(
      "kind: mir.model\n"
      "list:\n  - 1\n  - [a, \"b\", {c: ~}]\n"
      "nested: {x: {y: []}}\n"
      "kind: second\n"
      "1: key text kept\n"
      "null: also kept\n");
  json::t expected = json::assoc({
      {"kind", json::string("mir.model")},
      {"list", json::list_of(json::float_(1),
                             json::list_of(json::string("a"), json::string("b"),
                                           json::assoc({{"c", json::null()}})))},
      {"nested", json::assoc({{"x", json::assoc({{"y", json::empty_list()}})}})},
      {"kind", json::string("second")},
      {"1", json::string("key text kept")},
      {"null", json::string("also kept")},
  });
  EXPECT_EQ(doc, expected);
  // The first occurrence of a repeated key is the one found.
  EXPECT_EQ(json::to_string(json::member("kind", doc)), "mir.model");
  // A top-level sequence or scalar comes back as is; only the intake insists on a mapping.
  EXPECT_EQ(Y::of_string("- a\n- b\n"), json::list_of(json::string("a"), json::string("b")));
  EXPECT_EQ(Y::of_string("just text"), json::string("just text"));
  EXPECT_EQ(Y::of_string("{}"), json::empty_assoc());
}

TEST(YamlReader, OnlyTheFirstDocumentIsRead) {
  // Text after --- or ... is ignored, neither merged nor refused.
  EXPECT_EQ(Y::of_string("a: 1\n---\nb: 2\n"), json::assoc({{"a", json::float_(1)}}));
  EXPECT_EQ(Y::of_string("--- x\n...\n--- y\n"), json::string("x"));
  // A text without a document gives null.
  for (const char* none : {"", "# only a comment\n", "\n\n  \n"})
    EXPECT_EQ(Y::of_string(none), json::null()) << none;
  // An empty document holds the empty plain scalar.
  EXPECT_EQ(Y::of_string("---\n"), json::null());
}

TEST(YamlReader, Refusals) {
  struct Case {
    const char* yaml;
    const char* message;
  };
  // Any anchor or alias is refused wherever it sits, even an anchor never referenced or an alias
  // never defined. Sequence or mapping keys are refused in both block ? form and flow form.
  const Case cases[] = {
      {"a: &x 1\nb: *x\n", "Anchors are not supported when serialising to JSON"},
      {"a: &x 1\n", "Anchors are not supported when serialising to JSON"},
      {"a: &x [1]\n", "Anchors are not supported when serialising to JSON"},
      {"&m {a: 1}\n", "Anchors are not supported when serialising to JSON"},
      {"*undefined\n", "Anchors are not supported when serialising to JSON"},
      {"&k a: 1\n", "Anchors are not supported when serialising to JSON"},
      {"? [a, b]\n: 1\n", "non-string key is not supported"},
      {"{[a]: 1}\n", "non-string key is not supported"},
      {"? {a: 1}\n: 2\n", "non-string key is not supported"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.yaml), c.message) << c.yaml;
}

TEST(YamlReader, SyntaxErrorsSayWhatAndWhere) {
  struct Case {
    const char* yaml;
    const char* fragment;
  };
  // Each message must carry the common YAML error prefix plus a fragment naming the problem or its
  // position. Columns are 1-based: the second colon of a: b: c is column 5.
  const Case cases[] = {
      {"a: [1, 2\n", "line 2"},
      {"a: b: c\n", "line 1, column 5"},
      {"a:\n\t- 1\n", "line 2"},
      {"a: \"unterminated\n", "found unexpected end of stream"},
      {"a: 1\n b: 2\n", "line 2"},
      {"a: \xff\n", "invalid"},
  };
  for (const auto& c : cases) {
    std::string msg = failure_of(c.yaml);
    EXPECT_NE(msg.find("YAML error: "), std::string::npos) << c.yaml << " -> " << msg;
    EXPECT_NE(msg.find(c.fragment), std::string::npos) << c.yaml << " -> " << msg;
  }
}

TEST(YamlReader, NestingLimit) {
  // A limit of 3 admits exactly three nested collections, counting flow sequences and block
  // mappings alike. A fourth level fails, and the message states the limit.
  Y::Read_options opts;
  opts.max_depth = 3;
  EXPECT_EQ(Y::of_string("[[[1]]]", opts),
            json::list_of(json::list_of(json::list_of(json::float_(1)))));
  EXPECT_EQ(failure_of("[[[[1]]]]", opts), "YAML error: nesting deeper than 3 levels");
  EXPECT_EQ(Y::of_string("a:\n  b:\n    c: 1\n", opts).find("a")->find("b")->find("c")->get_float(),
            1.0);
  EXPECT_EQ(failure_of("a:\n  b:\n    c:\n      d: 1\n", opts),
            "YAML error: nesting deeper than 3 levels");
  // The default limit: 10000 levels read (and the tree is freed) fine, a
  // hostile depth is a clean failure.
  std::string ok = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_TRUE(Y::of_string(ok).is_list());
  // 200000 unclosed brackets fail on depth, not on the unterminated flow, so the limit applies
  // while reading rather than after.
  std::string deep(200000, '[');
  EXPECT_EQ(failure_of(deep), "YAML error: nesting deeper than 10000 levels");
}

TEST(YamlReader, LargeFlatDocument) {
  // A 1 MiB plain scalar and 20000 items check that size alone is accepted and nothing is
  // truncated.
  std::string yaml = "data: ";
  yaml.append(1 << 20, 'A');
  yaml += "\nitems:\n";
  for (int i = 0; i < 20000; ++i) yaml += "  - " + std::to_string(i) + "\n";
  json::t doc = Y::of_string(yaml);
  EXPECT_EQ(json::to_string(json::member("data", doc)).size(), std::size_t{1} << 20);
  EXPECT_EQ(json::to_list(json::member("items", doc)).size(), 20000u);
}

// ---- The quick look for the members, against libyaml's reading ----

constexpr std::string_view kKeys[] = {"kind", "data", "api_version"};

// The three members as the reader and the intake find them, or nothing when
// either fails.
std::optional<std::vector<std::string>> members_by_reader(const std::string& yaml, const Y::Read_options& opts = {}) {
  // The full road: parse, run the intake's own member checks, then read api_version off the tree,
  // since art_data does not return it. An Exn from either step means the reader does not accept
  // the text.
  try {
    json::t doc = Y::of_string(yaml, opts);
    auto a = orvanex::codegen::Art_utils::yaml_to_art(doc);
    std::string version = std::string(json::to_string(json::member("api_version", doc)));
    return std::vector<std::string>{std::string(a.kind), std::string(a.data), version};
  } catch (const orvanekit::common::Exn&) {
    return std::nullopt;
  }
}

// Checks the quick look on one text: when it takes the text, the reader must
// read it and find the same members (views into the text); returns whether
// it took it.
bool check_quick_look(const std::string& yaml, const Y::Read_options& opts = {}) {
  // Declining makes no claim about the text, so only taken texts are compared with the reader.
  std::string_view values[3];
  const bool took = Y::find_plain_members(yaml, kKeys, values, 3, opts);
  if (!took) return false;
  auto expected = members_by_reader(yaml, opts);
  // A taken text that the reader rejects is a disagreement; it is reported and still counted as
  // taken.
  EXPECT_TRUE(expected.has_value()) << "taken but the reader fails: " << yaml;
  if (!expected) return true;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(values[i], (*expected)[i]) << yaml;
    // Each view must lie within the bytes of yaml itself.
    EXPECT_TRUE(values[i].data() >= yaml.data() && values[i].data() + values[i].size() <= yaml.data() + yaml.size());
  }
  return true;
}

// data contains + / and =, and api_version is single-quoted so that it stays a string on both
// roads.
const std::string kPlainDoc = "kind: show\ndata: QUJD+/9=\napi_version: '1.0'\n";

TEST(YamlQuickLook, TakesThePlainFormsAndAgreesWithTheReader) {
  struct Case {
    std::string yaml;
    bool taken;
  };
  const std::string big = "kind: mir.model\ndata: " + std::string(100000, 'Q') + "==\napi_version: \"1.0\"\n";
  // Taken texts are key: value lines with plain or simply quoted values that resolve to strings.
  // They may come in any order, include unrelated members and later repeats, and lack a final line
  // feed. Any of the following makes the quick look decline: escapes, values resolving to numbers,
  // booleans or null, a missing member, CR line ends, folded or block scalars, comments, flow
  // style, anchors, aliases, tabs, document markers, a byte-order mark, non-ASCII bytes, a
  // trailing blank line, an inner #, a leading -, a NUL, or a 300-byte key.
  const Case cases[] = {
      {kPlainDoc, true},
      {big, true},
      {"kind: show\ndata: QUJD\napi_version: v17", true},  // no final line feed
      {"api_version: \"x\"\nother: 12\ndata: ''\nkind: 'show'\n", true},
      {"kind: show\ndata: QUJD\napi_version: '1'\nkind: other\ndata: 42\n", true},  // the first counts
      {"kind: 'it''s'\ndata: QUJD\napi_version: '1'\n", false},                      // an escaped quote
      {"kind: \"a\\tb\"\ndata: QUJD\napi_version: '1'\n", false},                   // an escape
      {"kind: show\ndata: QUJD\napi_version: 1.0\n", false},      // a number: the reader's error
      {"kind: show\ndata: 1234\napi_version: '1'\n", false},      // a number
      {"kind: show\ndata: INFINITY\napi_version: '1'\n", false},  // strtod reads it all
      {"kind: show\ndata: off\napi_version: '1'\n", false},       // a boolean
      {"kind: show\ndata:\napi_version: '1'\n", false},           // null
      {"kind: show\napi_version: '1'\n", false},                  // missing
      {"kind: show\r\ndata: QUJD\r\napi_version: '1'\r\n", false},
      {"kind: show\ndata: QU\n  JD\napi_version: '1'\n", false},  // folded over two lines
      {"kind: show\ndata: >-\n  QUJD\napi_version: '1'\n", false},
      {"kind: show\ndata: |-\n  QUJD\napi_version: '1'\n", false},
      {"# comment\nkind: show\ndata: QUJD\napi_version: '1'\n", false},
      {"kind: show # comment\ndata: QUJD\napi_version: '1'\n", false},
      {"{kind: show, data: QUJD, api_version: '1'}\n", false},
      {"kind: &a show\ndata: QUJD\napi_version: '1'\n", false},
      {"kind: show\ndata: *a\napi_version: '1'\n", false},
      {"kind:\tshow\ndata: QUJD\napi_version: '1'\n", false},
      {"---\nkind: show\ndata: QUJD\napi_version: '1'\n", false},
      {"kind: show\ndata: QUJD\napi_version: '1'\n---\nkind: x\n", false},
      {"\xef\xbb\xbfkind: show\ndata: QUJD\napi_version: '1'\n", false},
      {"kind: sh\xc3\xa9\ndata: QUJD\napi_version: '1'\n", false},
      {"kind: show\ndata: QUJD\napi_version: '1'\n\n", false},
      {"kind: show\ndata: QU#D\napi_version: '1'\n", false},
      {"kind: -show\ndata: QUJD\napi_version: '1'\n", false},
      {std::string("kind: show\ndata: QU\0D\napi_version: '1'\n", 39), false},
      {std::string(300, 'k') + ": x\n" + kPlainDoc, false},  // a long key
  };
  for (const auto& c : cases) EXPECT_EQ(check_quick_look(c.yaml), c.taken) << c.yaml;
}

TEST(YamlQuickLook, DepthLimitHoldsOnBothRoads) {
  // A depth of 0 forbids even the top mapping: the quick look declines and the reader fails, so
  // both roads honour the limit. A depth of 1 admits the flat document.
  Y::Read_options none;
  none.max_depth = 0;
  EXPECT_FALSE(check_quick_look(kPlainDoc, none));
  EXPECT_EQ(failure_of(kPlainDoc, none), "YAML error: nesting deeper than 0 levels");
  Y::Read_options one;
  one.max_depth = 1;
  EXPECT_TRUE(check_quick_look(kPlainDoc, one));
}

// Every byte of a few documents replaced by, and preceded by, each byte that
// means something to YAML: whatever the quick look takes, the reader reads the
// same way.
TEST(YamlQuickLook, AgreesWithTheReaderOnEveryOneByteChange) {
  // The three bases cover plain, double- and single-quoted values, an extra member and a missing
  // final line feed, so single-byte edits probe each edge of the quick look.
  const std::string bases[] = {
      kPlainDoc,
      "kind: \"show\"\ndata: 'QUJD'\napi_version: v1\nextra: a.b_c-d\n",
      "kind: show\ndata: QUJDREVG\napi_version: '1'",
  };
  // YAML punctuation, whitespace, letters that begin null, boolean or exponent spellings, a NUL
  // and two non-ASCII bytes.
  const std::string bytes = std::string(" \t\n\r#:'\"\\-?,[]{}&*!|>%@`~.=_+/0eEnNyY(") + std::string(1, '\0') + "\x80\xff";
  int taken = 0;
  for (const auto& base : bases) {
    // i runs one past the end so that insertion can also append. Replacement and deletion use only
    // positions inside the text.
    for (std::size_t i = 0; i <= base.size(); ++i) {
      for (char b : bytes) {
        std::string replaced = base;
        if (i < base.size()) {
          replaced[i] = b;
          taken += check_quick_look(replaced);
        }
        taken += check_quick_look(base.substr(0, i) + b + base.substr(i));
      }
      if (i < base.size()) taken += check_quick_look(base.substr(0, i) + base.substr(i + 1));
    }
  }
  // A zero count would mean every variant was declined, leaving the comparison untested.
  EXPECT_GT(taken, 0);
}

TEST(YamlQuickLook, CommittedDocumentsGiveTheSameMembers) {
  namespace fs = std::filesystem;
  int files = 0;
  // Missing folders are skipped, but at least one file must be found across all of them.
  for (const char* dir : {"/examples", "/tests/fixtures/intake", "/tests/fixtures/examples", "/fuzz/corpus/intake"}) {
    const fs::path folder = fs::path(ORVANEX_SOURCE_DIR + std::string(dir));
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".yaml" && ext != ".yml" && ext != ".json") continue;
      std::FILE* f = std::fopen(entry.path().c_str(), "rb");
      ASSERT_NE(f, nullptr);
      std::string text;
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
      // The result is not asserted, since many files may be declined; any file that is taken must
      // agree with the reader.
      check_quick_look(text);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
  // The generated form of every example is taken.
  EXPECT_TRUE(check_quick_look("kind: mir.model\ndata: AQID\napi_version: \"1.0\"\n"));
}

TEST(YamlQuickLook, PlainScalarIsStringAgreesWithResolution) {
  // Texts at the edges of string resolution: special spellings, underscores, exponents, leading
  // whitespace, inf and nan forms that strtod accepts or nearly accepts, overflowing exponents,
  // long digit runs, an embedded NUL and hex-looking words. The cheap check must agree with full
  // resolution on each.
  const std::string texts[] = {
      "", "~", "null", "yes", "OFF", ".nan", "-.inf", "FALSE", "12", "1_000_000_000", "+1.5e300",
      "0x1.8p3333", "  123456789", "\t\n1234567", "infinity", "-INFINITY", "INFINITY_", "nan(abcdefgh)",
      "_n_a_n_(x)", "nan(abc", "123456789a", "QUJDREVGR0hJ", "AAAAAAAAAAAA", "EEEEEEEEEEEE", "1e10000000",
      std::string(100000, '9'), std::string(100000, '9') + "Z", std::string("1234567\0", 8),
      "a_b_c_d_e_f_", "deadbeef", "0xdeadbeef",
  };
  for (const auto& t : texts) EXPECT_EQ(Y::plain_scalar_is_string(t), Y::resolve_scalar(t).is_string()) << t;
}

// The side-by-side look at a plain value against the byte-by-byte one: every
// byte value at every position of texts around the look's block and stride
// lengths (a stray byte in the first or last block, in the tail, or alone),
// and long texts of plain bytes with one stray byte placed at random.
TEST(YamlQuickLook, PlainByteLookAgreesWithTheByteByByteOne) {
  // Lengths around 16 and 64 straddle the block and stride sizes, so a stray byte can land in the
  // first or last block, in the leftover tail, or in a text too short for any block.
  const std::size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 130, 200};
  const std::string plain = "AZaz09+/=._-QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx";
  for (std::size_t n : lengths) {
    std::string text;
    // Stepping by 7 through the plain alphabet varies neighbouring bytes while keeping every byte
    // plain.
    for (std::size_t i = 0; i < n; ++i) text += plain[(i * 7) % plain.size()];
    EXPECT_EQ(Y::all_plain_bytes(text), Y::all_plain_bytes_plain(text)) << n;
    EXPECT_TRUE(Y::all_plain_bytes(text)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string changed = text;
        changed[at] = static_cast<char>(b);
        // ASSERT stops at the first disagreement, since one bad position would otherwise repeat
        // across many byte values.
        ASSERT_EQ(Y::all_plain_bytes(changed), Y::all_plain_bytes_plain(changed)) << "length " << n << " at " << at
                                                                                  << " byte " << b;
      }
    }
  }
  // The fixed seed makes the random texts the same on every run. Odd rounds get one random byte,
  // which may or may not be plain; even rounds stay wholly plain.
  std::mt19937 rng(7);
  // Uniform over 0 to n-1; n must be nonzero.
  auto below = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 200; ++round) {
    // Lengths from 1000 to 5999 span many blocks and leave tails of varying size.
    std::string text(1000 + below(5000), 'Q');
    for (char& c : text) c = plain[below(plain.size())];
    if (round % 2 == 1) text[below(text.size())] = static_cast<char>(below(256));
    EXPECT_EQ(Y::all_plain_bytes(text), Y::all_plain_bytes_plain(text)) << round;
  }
}

}  // namespace
