// The pipeline as a long-running program uses it: `convert_document` on
// document texts, each failure raised to the caller and the process going on.
#include "codegen/lib/pipeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "api/artifact/startup.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"
#include "kit/pp/escape.hpp"
#include "tests/support/support.hpp"

namespace {

namespace P = orvanex::cli::Parse;
namespace json = orvanekit::json;
using orvanex::codegen::Art_utils::Unknown_kind;

void start() {
  static char name[] = "pipeline_test";
  static char* argv[] = {name, nullptr};
  orvanex::start(1, argv);
}

// The compact JSON text of a conversion, or how it failed: "Unknown_kind:
// MESSAGE | WHAT" for an unknown kind, "Failure: MESSAGE" for a plain failure
// (caught first, so that an unknown kind taken for one shows), "other: TEXT".
std::string outcome(const std::string& text, P::input_format format, P::mode m) {
  try {
    const auto statements = P::convert_document(text, format, m, false, true);
    json::String_sink sink;
    json::Writer w(sink);
    statements.write(w);
    return sink.text;
  } catch (const orvanekit::common::Failure& e) {
    return "Failure: " + e.message();
  } catch (const Unknown_kind& e) {
    return "Unknown_kind: " + e.message() + " | " + e.what();
  } catch (const std::exception& e) {
    return "other: " + orvanekit::common::exn_to_string(e);
  }
}

constexpr std::string_view kMemberKeys[] = {"kind", "data", "api_version"};

// Whether the intake reads the text in place (its quick look takes it) or
// through a value tree.
bool read_in_place(const std::string& text, P::input_format format) {
  std::string_view values[3];
  return format == P::input_format::Yaml
             ? orvanex::codegen::Yaml_reader::find_plain_members(text, kMemberKeys, values, 3)
             : json::find_plain_strings(text, kMemberKeys, values, 3);
}

TEST(Pipeline, UnknownKindIsRaisedToTheCallerBeforeTheData) {
  start();
  struct Case {
    P::input_format format;
    std::string text;
    bool in_place;     // read from the text in place, or through a value tree
    std::string kind;   // the kind as the message quotes it
  };
  const std::vector<Case> cases = {
      {P::input_format::Json, R"({"kind": "Mir.Model", "data": "not Base64!", "api_version": "1"})", true,
       R"("Mir.Model")"},
      {P::input_format::Json, R"({"kind": "mir.model\n", "data": "not Base64!", "api_version": "1", "n": [1]})",
       false, R"("mir.model\n")"},
      {P::input_format::Yaml, "kind: Mir.Model\ndata: '!!'\napi_version: '1'\n", true, R"("Mir.Model")"},
      {P::input_format::Yaml, "{kind: ' term', data: not Base64!, api_version: '1'}\n", false, R"(" term")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_in_place(c.text, c.format), c.in_place);
    const std::string message = "Unknown artifact kind: " + c.kind;
    const std::string what = "Unknown_kind(" + orvanekit::pp::quoted_string(message) + ")";
    for (P::mode m : {P::mode::Model, P::mode::Fun_decomp, P::mode::Decl})
      EXPECT_EQ(outcome(c.text, c.format, m), "Unknown_kind: " + message + " | " + what) << P::mode_name(m);
  }
}

TEST(Pipeline, ConvertsAsBeforeAfterAFailure) {
  start();
  const std::string want = orvanex_test::source_file("tests/fixtures/examples/model.out.json");
  for (const char* example : {"model.json", "model.yaml"}) {
    SCOPED_TRACE(example);
    const auto format = std::string_view(example).ends_with(".yaml") ? P::input_format::Yaml : P::input_format::Json;
    const std::string text = orvanex_test::source_file(std::string("examples/") + example);
    const std::string unknown = format == P::input_format::Yaml
                                    ? "kind: Mir.Model\ndata: '!!'\napi_version: '1'\n"
                                    : R"({"kind": "Mir.Model", "data": "!!", "api_version": "1"})";
    const std::string first = outcome(text, format, P::mode::Model);
    EXPECT_EQ(first + "\n", want);
    EXPECT_EQ(outcome(unknown, format, P::mode::Model).rfind("Unknown_kind: ", 0), 0u);
    EXPECT_EQ(outcome(text, format, P::mode::Model), first);
  }
}

// The statements of a conversion in both forms the command writes: compact
// (standard output, which ends the line) and pretty (a file), or the failure.
std::string both_forms(const std::string& text, P::input_format format, P::teardown td) {
  try {
    const auto statements = P::convert_document(text, format, P::mode::Model, false, true, td);
    std::string out;
    for (const bool pretty : {false, true}) {
      json::String_sink sink;
      if (pretty) {
        json::Writer w(sink, json::Pretty_options{});
        statements.write(w);
      } else {
        json::Writer w(sink);
        statements.write(w);
      }
      out += sink.text + (pretty ? "" : "\n");
    }
    return out;
  } catch (const std::exception& e) {
    return "failed: " + orvanekit::common::exn_to_string(e);
  }
}

// A map one of whose cells equals a term made before from another offset (the
// payload's sharing cleared in between), with a map of a type not met before
// read while that cell waits for its lookup: the reader drops the node built
// for the cell, after two new symbols were kept with the state
// (tests/tools/fixture_examples.py says how the document is laid out).  Under
// the owner that `convert_document` opens, as without one (the command's
// way), it converts to the command's output, in JSON and YAML alike.
TEST(Pipeline, AMapCellMadeBeforeConvertsUnderTheConversionsOwner) {
  start();
  const std::string base = "tests/fixtures/examples/model_map_cell_written_twice";
  const std::string want = orvanex_test::source_file(base + ".out.json") +
                           orvanex_test::source_file(base + ".pretty.json");
  for (const char* ext : {".json", ".yaml"}) {
    SCOPED_TRACE(ext);
    const auto format = std::string_view(ext) == ".yaml" ? P::input_format::Yaml : P::input_format::Json;
    const std::string text = orvanex_test::source_file(base + ext);
    EXPECT_EQ(both_forms(text, format, P::teardown::given_back), want);
    EXPECT_EQ(both_forms(text, format, P::teardown::kept_until_exit), want);
  }
}

}  // namespace
