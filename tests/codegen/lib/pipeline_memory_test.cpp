// A long-running program converts document after document: each conversion
// gives back the MIR memory it made (arenas, tableless nodes, sub-anchors)
// before it returns, on success and on failure alike, so the figure the
// library keeps of that memory comes back to where it was after each one.
#include "codegen/lib/pipeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/artifact/startup.hpp"
#include "api/mir/memory.hpp"
#include "kit/common/stack.hpp"
#include "kit/json/json.hpp"
#include "tests/support/support.hpp"

namespace {

namespace P = orvanex::cli::Parse;
namespace json = orvanekit::json;
using orvanex::api::mir::Memory;

void start() {
  static char name[] = "pipeline_memory_test";
  static char* argv[] = {name, nullptr};
  orvanex::start(1, argv);
}

struct Case {
  const char* file;
  P::mode m;
  bool as_dict;
};

// Every example in every mode it converts in, JSON and YAML.
const Case kExamples[] = {
    {"examples/model.json", P::mode::Model, false},         {"examples/model.yaml", P::mode::Model, false},
    {"examples/fun_decomp.json", P::mode::Fun_decomp, false}, {"examples/fun_decomp.yaml", P::mode::Fun_decomp, false},
    {"examples/fun_decomp.json", P::mode::Fun_decomp, true},  {"examples/fun_decomp.yaml", P::mode::Fun_decomp, true},
    {"examples/decl.json", P::mode::Decl, false},           {"examples/decl.yaml", P::mode::Decl, false},
};

P::input_format format_of(const std::string& file) {
  return file.ends_with(".yaml") ? P::input_format::Yaml : P::input_format::Json;
}

// The compact JSON text of a conversion, or its failure's text.
std::string convert(const std::string& file, P::mode m, bool as_dict, P::teardown td = P::teardown::given_back) {
  std::string out;
  orvanekit::common::run_with_large_stack([&] {
    try {
      const auto statements =
          P::convert_document(orvanex_test::source_file(file), format_of(file), m, as_dict, true, td);
      json::String_sink sink;
      json::Writer w(sink);
      statements.write(w);
      out = sink.text;
    } catch (const std::exception& e) {
      out = std::string("failed: ") + e.what();
    }
  });
  return out;
}

TEST(PipelineMemory, EachConversionGivesBackItsMemory) {
  start();
  std::vector<std::string> first;
  for (const Case& c : kExamples) first.push_back(convert(c.file, c.m, c.as_dict));
  const std::size_t start_figure = Memory::held_bytes();
  for (int round = 0; round < 10; ++round) {
    for (std::size_t i = 0; i < std::size(kExamples); ++i) {
      const Case& c = kExamples[i];
      EXPECT_EQ(convert(c.file, c.m, c.as_dict), first[i]) << c.file;
      ASSERT_EQ(Memory::held_bytes(), start_figure) << c.file << " round " << round;
    }
  }
}

// A conversion that fails after its payload was decoded (a model read as a
// declaration) gives back its memory too.
TEST(PipelineMemory, AFailedConversionGivesBackItsMemory) {
  start();
  const std::string failed = convert("examples/model.json", P::mode::Decl, false);
  EXPECT_EQ(failed.rfind("failed: ", 0), 0u) << failed;
  const std::size_t start_figure = Memory::held_bytes();
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(convert("examples/model.json", P::mode::Decl, false), failed);
    EXPECT_EQ(convert("examples/decl.json", P::mode::Fun_decomp, false).rfind("failed: ", 0), 0u);
    ASSERT_EQ(Memory::held_bytes(), start_figure);
  }
}

// The command's way: the memory kept to the end of the process.
TEST(PipelineMemory, TheCommandsTeardownKeepsTheMemoryToTheEnd) {
  start();
  const std::size_t before = Memory::held_bytes();
  const std::string kept = convert("examples/model.json", P::mode::Model, false, P::teardown::kept_until_exit);
  EXPECT_EQ(kept, convert("examples/model.json", P::mode::Model, false));
  EXPECT_GT(Memory::held_bytes(), before);
}

}  // namespace
