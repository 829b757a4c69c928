/*
 * Tests the artifact intake helpers: reading kind, data and api_version from a JSON or YAML
 * document, decoding the base64 payload into an artifact, and refusing a decoded artifact of
 * another kind. Each test builds a literal document or uses the fixed show payload, calls one
 * helper, and compares either the result or the message of the exception it throws. The cases also
 * pin the order of checks. api_version is validated before the kind name is looked up. An unknown
 * kind is raised before the data is decoded. The extractors decode the payload before comparing
 * its kind.
 */
#include "codegen/lib/art_utils.hpp"

#include <gtest/gtest.h>

#include <string>

#include "api/base/base64.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

namespace json = orvanekit::json;
namespace AU = orvanex::codegen::Art_utils;
namespace Artifact = orvanex::api::artifact::Artifact;
namespace Base64 = orvanex::api::Base64;
using orvanekit::common::Failure;
using orvanekit::common::Invalid_argument;
using orvanekit::common::Json_type_error;

// A "show" payload "hi": the string at offset 0 and the trailer.
const std::string kShowBytes("\x42hi\x02", 4);
// Encoded once so that the decode and extractor tests feed the same payload that the JSON and YAML
// documents spell out literally.
const std::string kShowData = Base64::encode(kShowBytes);  // "QmhpAg=="

json::t json_doc(const std::string& text) { return json::from_string(text); }
// Goes through Yaml_reader, so YAML cases see its scalar resolution: an unquoted 1.0 reaches the
// intake as a float, not a string.
json::t yaml_doc(const std::string& text) { return orvanex::codegen::Yaml_reader::of_string(text); }

// The message of the exception E that f raises.
template <class E, class F>
std::string failure(F&& f) {
  return orvanex_test::failure_text<E>(std::forward<F>(f));
}

TEST(ArtUtilsJson, ReadsTheThreeMembers) {
  // kind and data are repeated later with other values, and an unrelated extra member is present.
  // The expectations show that the first occurrence wins and unread members are ignored.
  json::t doc = json_doc(R"({"extra": 1, "kind": "show", "data": "QmhpAg==", "api_version": "v9",)"
                         R"( "kind": "mir.model", "data": 5})");
  AU::art_data a = AU::json_to_art_data(doc);
  EXPECT_EQ(a.kind, "show");  // the first occurrence counts
  EXPECT_EQ(a.data, "QmhpAg==");
}

TEST(ArtUtilsJson, TypeErrorsInMemberOrder) {
  struct Case {
    const char* doc;
    const char* error;
  };
  // The first member with a wrong type is reported, checked in the order kind, data, api_version.
  // The message names the JSON type found, and a missing member reads as null. The case with three
  // ints therefore fails on kind.
  const Case cases[] = {
      {R"([1, 2])", "Can't get member 'kind' of non-object type array"},
      {R"("text")", "Can't get member 'kind' of non-object type string"},
      {R"(null)", "Can't get member 'kind' of non-object type null"},
      {R"({"data": "x", "api_version": "1"})", "Expected string, got null"},
      {R"({"kind": 3, "data": 4, "api_version": 5})", "Expected string, got int"},
      {R"({"kind": "show", "data": ["x"], "api_version": "1"})", "Expected string, got array"},
      {R"({"kind": "show", "data": "x", "api_version": 1})", "Expected string, got int"},
      {R"({"kind": "show", "data": "x", "api_version": 1.0})", "Expected string, got float"},
      {R"({"kind": "show", "data": "x"})", "Expected string, got null"},
      // A bad api_version is found before the kind name is looked up.
      {R"({"kind": "Mir.Model", "data": "!", "api_version": true})", "Expected string, got bool"},
  };
  // The document text is streamed after a failed comparison, so the failing case can be
  // identified.
  for (const auto& c : cases)
    EXPECT_EQ(failure<Json_type_error>([&] { AU::json_to_art_data(json_doc(c.doc)); }), c.error)
        << c.doc;
}

TEST(ArtUtilsYaml, ReadsTheThreeMembers) {
  // api_version is quoted so that it stays a string. The second kind line is ignored, like the
  // repeat in the JSON test.
  json::t doc = yaml_doc("kind: show\ndata: QmhpAg==\napi_version: \"1.0\"\nkind: mir.model\nother: [1]\n");
  AU::art_data a = AU::yaml_to_art(doc);
  EXPECT_EQ(a.kind, "show");
  EXPECT_EQ(a.data, "QmhpAg==");
}

TEST(ArtUtilsYaml, Refusals) {
  struct Case {
    const char* doc;
    const char* error;
  };
  // Anything that is not a mapping is refused before any member is read: a sequence, a scalar, or
  // comment-only and empty text, which read as null. Otherwise each field must resolve to a
  // string, so null, YAML booleans like yes and off, numbers and sequences are all invalid.
  const Case cases[] = {
      {"- kind\n- data\n", "Expected YAML mapping (object)"},
      {"just a scalar\n", "Expected YAML mapping (object)"},
      {"# nothing but a comment\n", "Expected YAML mapping (object)"},
      {"", "Expected YAML mapping (object)"},
      {"data: x\napi_version: '1'\n", "Missing or invalid field: kind"},
      {"kind: show\ndata: x\napi_version: 1.0\n", "Missing or invalid field: api_version"},
      {"kind: show\ndata: x\n", "Missing or invalid field: api_version"},
      {"kind: show\ndata: null\napi_version: '1'\n", "Missing or invalid field: data"},
      {"kind: show\ndata: yes\napi_version: '1'\n", "Missing or invalid field: data"},
      {"kind: show\ndata: off\napi_version: '1'\n", "Missing or invalid field: data"},
      {"kind: show\ndata: 1234\napi_version: '1'\n", "Missing or invalid field: data"},
      {"kind: show\ndata: [QmhpAg==]\napi_version: '1'\n", "Missing or invalid field: data"},
      {"kind: ~\ndata: 1\napi_version: 2\n", "Missing or invalid field: kind"},
      // api_version is checked before the kind name.
      {"kind: Mir.Model\ndata: x\napi_version: 2\n", "Missing or invalid field: api_version"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure<Failure>([&] { AU::yaml_to_art(yaml_doc(c.doc)); }), c.error) << c.doc;
}

TEST(ArtUtilsDecode, ShowArtifact) {
  // Decoding the show payload yields its two-character text, and storage stays empty.
  Artifact::t a = AU::art_data_to_art(kShowData, "show");
  EXPECT_EQ(a.kind_of(), Artifact::kind::show);
  EXPECT_EQ(Artifact::as_show(a), "hi");
  EXPECT_TRUE(a.storage.empty());
}

TEST(ArtUtilsDecode, DebugLines) {
  // Passing true turns on progress lines on stdout. The JSON reader prints the version and a kind
  // confirmation. The decoder prints the byte count (4, the length of kShowBytes), a blank line,
  // and a success line.
  testing::internal::CaptureStdout();
  json::t doc = json_doc(R"({"kind": "show", "data": "QmhpAg==", "api_version": "2.1"})");
  AU::art_data a = AU::json_to_art_data(doc, true);
  AU::art_data_to_art(a.data, a.kind, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "API Version: 2.1\nParsed kind successfully\nDecoded 4 bytes from base64\n\n"
            "Successfully decoded artifact\n");

  testing::internal::CaptureStdout();
  // The YAML reader prints kind and then version, a different set of lines from the JSON reader.
  AU::yaml_to_art(yaml_doc("kind: show\ndata: QmhpAg==\napi_version: '2.1'\n"), true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Kind: show\nAPI Version: 2.1\n");

  // Without the flag, both helpers print nothing.
  testing::internal::CaptureStdout();
  AU::art_data_to_art(kShowData, "show");
  AU::json_to_art_data(doc);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ArtUtilsDecode, BadBase64) {
  struct Case {
    const char* data;
    const char* error;
  };
  // A length that is not a multiple of four, or an '=' before the end, gives Wrong padding;
  // QmhpAg= has 7 characters and QmhpAg has 6. A byte outside the alphabet, even a trailing
  // newline or an inner space, gives Malformed input.
  const Case cases[] = {
      {"QmhpAg=", "Wrong padding"},     {"QmhpAg", "Wrong padding"},
      {"Qm=pAg==", "Wrong padding"},    {"QmhpAg==\n", "Malformed input"},
      {"Qmhp Ag==", "Malformed input"}, {"Qmhp-g==", "Malformed input"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure<Invalid_argument>([&] { AU::art_data_to_art(c.data, "show"); }), c.error)
        << c.data;
}

TEST(ArtUtilsDecode, EmptyDataFailsInTheEntryPointLookup) {
  // Empty data passes the base64 step as zero bytes and fails in the decoder's assertion, not with
  // a base64 error. The full assertion text is compared exactly.
  try {
    AU::art_data_to_art("", "show");
    FAIL() << "no failure";
  } catch (const orvanekit::common::Assert_failure& e) {
    EXPECT_EQ(e.to_string(), "File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed");
  }
}

TEST(ArtUtilsDecode, HostileBytes) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  // Each payload must fail to decode. The first two only need some failure, either the decoder's
  // own error or a bounds check. The third must carry the exact decoder message.
  const Case cases[] = {
      // A string declaring more bytes than remain.
      {std::string("\x45hi\x02", 4), nullptr},
      // A pointer that does not point backwards.
      {std::string("\xF0\x00", 2), nullptr},
      // Not a string at all.
      {std::string("\x02\x00", 2), "Braxel: decode: expected string at offset=0x0"},
  };
  for (const auto& c : cases) {
    // Encoding here means every case passes the base64 step, so any failure comes from the payload
    // itself.
    std::string data = Base64::encode(c.bytes);
    std::string msg;
    try {
      AU::art_data_to_art(data, "show");
      msg = "<no failure>";
    } catch (const orvanekit::common::Braxel_error& e) {
      msg = e.message();
    } catch (const Invalid_argument& e) {
      msg = e.message();
    }
    // The sentinel is set only when decoding returns normally.
    EXPECT_NE(msg, "<no failure>") << data;
    if (c.error) {
      EXPECT_EQ(msg, c.error);
    }
  }
  // A top offset before the start of the buffer.
  EXPECT_EQ(failure<Invalid_argument>([] { AU::art_data_to_art(Base64::encode("\x42hi\x09"), "show"); }),
            "Bslice: out of bound access");
}

TEST(ArtUtilsExtract, AnotherKindIsDecodedThenRefused) {
  // Both documents hold a valid show artifact, so every extractor decodes it and then refuses it.
  // The message is the same whether the input came from JSON, YAML or raw data.
  json::t jdoc = json_doc(R"({"kind": "show", "data": "QmhpAg==", "api_version": "1"})");
  json::t ydoc = yaml_doc("kind: show\ndata: QmhpAg==\napi_version: '1'\n");
  const char* refusal = "Error: artifact is not a model";
  EXPECT_EQ(failure<Failure>([&] { AU::json_to_model(jdoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::json_to_fun_decomp(jdoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::json_to_decl(jdoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::yaml_to_model(ydoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::yaml_to_fun_decomp(ydoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::yaml_to_decl(ydoc); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::art_data_to_model(kShowData, "show"); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::art_data_to_fun_decomp(kShowData, "show"); }), refusal);
  EXPECT_EQ(failure<Failure>([&] { AU::art_data_to_decl(kShowData, "show"); }), refusal);
  // The payload is decoded before the kind is checked: bad bytes fail in the reader.
  json::t bad = json_doc(R"({"kind": "show", "data": "AgA=", "api_version": "1"})");
  // The message matches the not-a-string case in HostileBytes, so the reader fails before any kind
  // comparison.
  EXPECT_EQ(failure<orvanekit::common::Braxel_error>([&] { AU::json_to_model(bad); }),
            "Braxel: decode: expected string at offset=0x0");
}

// The first case passes data that is not base64, and the second passes empty data that would
// otherwise hit the decoder assertion. Getting Unknown_kind proves the name is checked first.
// Names are compared exactly: case, a trailing newline or a leading space each make an unknown
// kind. The message quotes the name with the newline escaped.
TEST(ArtUtils, UnknownKindIsRaisedBeforeTheData) {
  // Raised to the caller before the data is looked at, as an Unknown_kind.
  EXPECT_EQ(failure<AU::Unknown_kind>([] { AU::art_data_to_art("not base64 at all", "Mir.Model"); }),
            "Unknown artifact kind: \"Mir.Model\"");
  EXPECT_EQ(failure<AU::Unknown_kind>(
                [] { AU::json_to_model(json_doc(R"({"kind": "mir.model\n", "data": "", "api_version": "1"})")); }),
            "Unknown artifact kind: \"mir.model\\n\"");
  EXPECT_EQ(failure<AU::Unknown_kind>(
                [] { AU::yaml_to_decl(yaml_doc("kind: ' term'\ndata: x\napi_version: '1'\n")); }),
            "Unknown artifact kind: \" term\"");
}

}  // namespace
