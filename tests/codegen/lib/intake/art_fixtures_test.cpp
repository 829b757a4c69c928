// The intake's operations on the committed artifact documents of
// tests/fixtures/intake (written by tests/tools/fixture_intake.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "kit/pp/escape.hpp"

#ifndef ORVANEX_SOURCE_DIR
// Without a definition from the build, fixture paths resolve against the current directory.
#define ORVANEX_SOURCE_DIR "."
#endif

namespace {

namespace json = orvanekit::json;
namespace AU = orvanex::codegen::Art_utils;
namespace Artifact = orvanex::api::artifact::Artifact;

// The show text stored in the show fixtures. Its quote and backslash make the escaping done by
// quoted_string visible in the expectations.
const char* const kShowText = "intake fixture: \"quoted\" text, 100% \\ plain";
// The failure every model, decomposition and declaration operation gives on a show artifact in
// this table.
const char* const kNotAModel = "Failure(\"Error: artifact is not a model\")";

std::string read_fixture(const std::string& name) {
  std::string path = std::string(ORVANEX_SOURCE_DIR) + "/tests/fixtures/intake/" + name;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // The runtime_error is caught by outcome like any other failure, so a missing fixture shows up
  // as a mismatch naming the path.
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Requiring more than 5 characters means a bare ".yaml" with no stem does not count.
bool is_yaml(const std::string& name) { return name.size() > 5 && name.substr(name.size() - 5) == ".yaml"; }

json::t parse(const std::string& name) {
  std::string text = read_fixture(name);
  // The reader is chosen by extension, and both readers produce the same json::t value.
  return is_yaml(name) ? orvanex::codegen::Yaml_reader::of_string(text) : json::from_string(text);
}

// What an operation gives: its result's text, or the failure as the driver's
// handler would name it.
std::string outcome(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    // A failure becomes the text the driver's handler would print, so expectations compare strings
    // only.
    return orvanekit::common::exn_to_string(e);
  }
}

std::string show_payload(const Artifact::t& a) {
  auto text = Artifact::as_show(a);
  // Any artifact other than a show becomes "another kind", so a wrong kind still gives a
  // comparable string.
  return text ? "show " + orvanekit::pp::quoted_string(*text) : std::string("another kind");
}

struct Expect {
  const char* file;
  // An empty modes means the mode operations fail with the art text.
  std::string art;    // art data read, then decoded
  std::string modes;  // each of the six mode operations and the three extractions
};

TEST(ArtFixtures, EveryOperationOnEachDocument) {
  const std::string show = "show " + orvanekit::pp::quoted_string(kShowText);
  const std::string malformed = "Invalid_argument(\"Malformed input\")";
  const std::string padding = "Invalid_argument(\"Wrong padding\")";
  // The expected failure texts are compared character for character, so they must match the thrown
  // exceptions exactly.
  const std::string empty = "File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed";
  const std::string not_string = "Orvanekit_braxel__Types.Error(\"Braxel: decode: expected string at offset=0x0\")";
  const Expect table[] = {
      {"show.json", show, kNotAModel},
      {"show.yaml", show, kNotAModel},
      {"show_pointers.json", show, kNotAModel},
      {"show_pointers.yaml", show, kNotAModel},
      {"duplicate_kind.json", show, kNotAModel},
      {"duplicate_kind.yaml", show, kNotAModel},
      {"api_version_number.json", "Json.Type_error(\"Expected string, got int\")", ""},
      {"api_version_number.yaml", "Failure(\"Missing or invalid field: api_version\")", ""},
      {"data_missing.json", "Json.Type_error(\"Expected string, got null\")", ""},
      {"data_missing.yaml", "Failure(\"Missing or invalid field: data\")", ""},
      {"data_resolves_to_bool.yaml", "Failure(\"Missing or invalid field: data\")", ""},
      {"not_object.json", "Json.Type_error(\"Can't get member 'kind' of non-object type array\")", ""},
      {"not_object.yaml", "Failure(\"Expected YAML mapping (object)\")", ""},
      {"no_document.yaml", "Failure(\"Expected YAML mapping (object)\")", ""},
      {"base64_malformed.json", malformed, malformed},
      {"base64_malformed.yaml", malformed, malformed},
      {"base64_padding.json", padding, padding},
      {"base64_padding.yaml", padding, padding},
      {"empty_data.json", empty, empty},
      {"empty_data.yaml", empty, empty},
      {"pointer_before_start.yaml", "Invalid_argument(\"Bslice: out of bound access\")",
       "Invalid_argument(\"Bslice: out of bound access\")"},
      {"not_a_string.json", not_string, not_string},
      {"not_a_string.yaml", not_string, not_string},
  };
  // For each fixture, the art data is read and decoded into an artifact first. Then the three
  // composed operations and the three extractions each run on their own.
  for (const auto& e : table) {
    SCOPED_TRACE(e.file);
    const json::t doc = parse(e.file);
    const bool yaml = is_yaml(e.file);
    // The lambda re-reads the art data on every call, so each extraction raises its own failure
    // instead of reusing an earlier one.
    auto art_data = [&] { return yaml ? AU::yaml_to_art(doc) : AU::json_to_art_data(doc); };

    EXPECT_EQ(outcome([&] {
                AU::art_data a = art_data();
                return show_payload(AU::art_data_to_art(a.data, a.kind));
              }),
              e.art);
    // When the members cannot be read, every mode fails the same way.
    const std::string modes = e.modes.empty() ? e.art : e.modes;
    using Op = std::function<void()>;
    const Op composed[] = {
        [&] { yaml ? (void)AU::yaml_to_model(doc) : (void)AU::json_to_model(doc); },
        [&] { yaml ? (void)AU::yaml_to_fun_decomp(doc) : (void)AU::json_to_fun_decomp(doc); },
        [&] { yaml ? (void)AU::yaml_to_decl(doc) : (void)AU::json_to_decl(doc); },
    };
    // A successful operation yields "ok". No entry in modes is "ok", so every fixture expects each
    // operation to fail with that text.
    for (const auto& op : composed) EXPECT_EQ(outcome([&] { op(); return std::string("ok"); }), modes);
    const Op extractions[] = {
        [&] { auto a = art_data(); (void)AU::art_data_to_model(a.data, a.kind); },
        [&] { auto a = art_data(); (void)AU::art_data_to_fun_decomp(a.data, a.kind); },
        [&] { auto a = art_data(); (void)AU::art_data_to_decl(a.data, a.kind); },
    };
    for (const auto& op : extractions) EXPECT_EQ(outcome([&] { op(); return std::string("ok"); }), modes);
  }
}

// Only the start of the message is checked, because the offset it reports is not pinned.
TEST(ArtFixtures, PayloadRunningPastTheEndIsRefused) {
  const json::t doc = parse("string_past_end.json");
  std::string got = outcome([&] {
    AU::art_data a = AU::json_to_art_data(doc);
    return show_payload(AU::art_data_to_art(a.data, a.kind));
  });
  // rfind with a position of 0 matches only at the start, so this tests that got begins with the
  // prefix.
  EXPECT_EQ(got.rfind("Orvanekit_braxel__Types.Error(", 0), 0u) << got;
}

// Both forms must raise Unknown_kind naming the unrecognised kind, before their data is decoded.
TEST(ArtFixtures, UnknownKindIsRaisedBeforeTheData) {
  for (const char* file : {"unknown_kind.json", "unknown_kind.yaml"}) {
    const json::t doc = parse(file);
    const bool yaml = is_yaml(file);
    EXPECT_EQ(outcome([&] {
                yaml ? (void)AU::yaml_to_model(doc) : (void)AU::json_to_model(doc);
                return std::string("ok");
              }),
              "Unknown_kind(\"Unknown artifact kind: \\\"Mir.Model\\\"\")")
        << file;
  }
}

}  // namespace
