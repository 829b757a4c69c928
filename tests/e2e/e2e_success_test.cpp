// Successful runs of the built command on the bundled examples, checked
// against outputs written by an independent tool (tests/tools/fixture_examples.py),
// and runs on artifacts that are cut short, flipped or hostile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/common/sanitizers.hpp"
#include "tests/e2e/run.hpp"
#include "tests/support/support.hpp"

namespace {

const std::string kBin = ORVANEX_CODEGEN_BIN;
const std::string kSrc = ORVANEX_SOURCE_DIR;
const std::string kExamples = kSrc + "/examples/";
const std::string kFixtures = kSrc + "/tests/fixtures/examples/";

std::string example(const std::string& name) { return e2e::read_file(kExamples + name); }
std::string fixture(const std::string& name) { return e2e::read_file(kFixtures + name); }

bool have_python() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

// ---- Base64 and the "data" member, for documents made from the examples.

using orvanex_test::base64_encode;

using orvanex_test::base64_decode;

// The braxel bytes of an example's JSON document.
std::string data_of(const std::string& json_doc) {
  const std::string key = "\"data\": \"";
  auto at = json_doc.find(key);
  if (at == std::string::npos) throw std::runtime_error("no data member");
  at += key.size();
  return base64_decode(json_doc.substr(at, json_doc.find('"', at) - at));
}

std::string document(const std::string& kind, const std::string& bytes) {
  return "{\"kind\": \"" + kind + "\", \"data\": \"" + base64_encode(bytes) + "\", \"api_version\": \"1.0\"}";
}

// The JSON text without the blanks and line breaks outside strings.
std::string minified(const std::string& text) {
  std::string out;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out += c;
    } else if (c != ' ' && c != '\n') {
      out += c;
    }
  }
  return out;
}

struct Example {
  std::string file;  // in examples/
  std::string mode;
  std::vector<std::string> extra;
  std::string expected;  // base name in tests/fixtures/examples/
  std::string kind;
};

const std::vector<Example> kExamples_ = {
    {"model.json", "model", {}, "model", "mir.model"},
    {"model.yaml", "model", {}, "model", "mir.model"},
    {"fun_decomp.json", "fun-decomp", {}, "fun_decomp", "mir.fun_decomp"},
    {"fun_decomp.yaml", "fun-decomp", {}, "fun_decomp", "mir.fun_decomp"},
    {"fun_decomp.json", "fun-decomp", {"--as-dict"}, "fun_decomp.as_dict", "mir.fun_decomp"},
    {"fun_decomp.yaml", "fun-decomp", {"--as-dict"}, "fun_decomp.as_dict", "mir.fun_decomp"},
    {"decl.json", "decl", {}, "decl", "mir.decl"},
    {"decl.yaml", "decl", {}, "decl", "mir.decl"},
    {"decl.json", "decl", {"--as-dict"}, "decl", "mir.decl"},
};

bool is_yaml(const std::string& f) { return f.size() > 5 && f.compare(f.size() - 5, 5, ".yaml") == 0; }

class E2e_success : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = e2e::make_temp_dir(); }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  e2e::Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(kBin);
    for (const auto& a : args) argv.push_back(a);
    return e2e::run(argv, input, dir_);
  }

  // Compiles an output document with the Python check, when python3 is present.
  void expect_python(const std::string& output) {
    if (!have_python()) return;
    auto o = e2e::run({"/usr/bin/env", "python3", kSrc + "/tests/tools/pycheck.py", "-"}, output, dir_);
    EXPECT_EQ(o.status, 0) << o.err;
  }

  // Names in the run's folder other than the given ones (leftover temporary files).
  std::vector<std::string> others(const std::vector<std::string>& known) {
    auto o = e2e::run({"/bin/ls", "-A", dir_}, "", dir_);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < o.out.size()) {
      auto nl = o.out.find('\n', start);
      std::string name = o.out.substr(start, nl - start);
      start = nl + 1;
      bool seen = false;
      for (const auto& k : known) seen = seen || k == name;
      if (!seen) out.push_back(name);
    }
    return out;
  }

  std::string dir_;
};

TEST_F(E2e_success, ExamplesToStandardOutputFromFileAndStdin) {
  for (const auto& ex : kExamples_) {
    const std::string want = fixture(ex.expected + ".out.json");
    std::vector<std::vector<std::string>> arg_lists = {{kExamples + ex.file, "--mode", ex.mode},
                                                       {"--mode", ex.mode, kExamples + ex.file, "-"}};
    if (!is_yaml(ex.file)) arg_lists.push_back({"-", "--mode", ex.mode});  // standard input is JSON
    for (auto args : arg_lists) {
      args.insert(args.end(), ex.extra.begin(), ex.extra.end());
      SCOPED_TRACE(::testing::PrintToString(args));
      auto o = run(args, args[0] == "-" ? example(ex.file) : "");
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.out, want);
    }
    expect_python(want);
  }
}

TEST_F(E2e_success, LargeDocumentsConvertAlikeWithOrWithoutHugePages) {
  // A document of 1 MiB or more may make the command start itself once more
  // with a different heap: what it prints, writes and exits with stays the
  // same, whether that happens or is turned off, for a good run and a failing
  // one alike, and standard input redirected from a file counts as a file.
  const std::string pad(std::size_t{2} << 20, ' ');
  e2e::write_file(dir_ + "/big.json", example("model.json") + pad);
  e2e::write_file(dir_ + "/bad.json", "{\"kind\":\"mir.model\",\"data\":\"AAA\",\"api_version\":\"1\"}" + pad);
  const std::string want = fixture("model.out.json");
  ASSERT_EQ(run({kExamples + "model.json", "small.json", "--mode", "model"}).status, 0);
  const std::string want_file = e2e::read_file(dir_ + "/small.json");
  const char* old = std::getenv("GLIBC_TUNABLES");
  const std::string saved = old != nullptr ? old : "";
  for (const char* tunables : {"", "glibc.malloc.hugetlb=0"}) {
    SCOPED_TRACE(tunables);
    if (*tunables != 0)
      setenv("GLIBC_TUNABLES", tunables, 1);
    else
      unsetenv("GLIBC_TUNABLES");
    auto o = run({"big.json", "--mode", "model"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, want);
    o = run({"big.json", "out.json", "--mode", "model"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(e2e::read_file(dir_ + "/out.json"), want_file);
    o = e2e::run({"/bin/sh", "-c", "exec \"$0\" - --mode model < big.json", kBin}, "", dir_);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, want);
    o = run({"bad.json", "--mode", "model"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Unexpected error: Invalid_argument(\"Wrong padding\")\n");
  }
  if (old != nullptr)
    setenv("GLIBC_TUNABLES", saved.c_str(), 1);
  else
    unsetenv("GLIBC_TUNABLES");
}

TEST_F(E2e_success, AsDictInModelModeWarnsAndConverts) {
  auto o = run({"--as-dict", kExamples + "model.yaml", "--mode", "model"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "Warning: --as-dict flag is ignored for model mode\n");
  EXPECT_EQ(o.out, fixture("model.out.json"));
}

TEST_F(E2e_success, ToAFileWithProgressLines) {
  for (const auto& ex : kExamples_) {
    SCOPED_TRACE(ex.file + " " + ex.expected);
    std::vector<std::string> args = {kExamples + ex.file, "out.json", "--mode", ex.mode};
    args.insert(args.end(), ex.extra.begin(), ex.extra.end());
    auto o = run(args);
    const std::string want_pretty = fixture(ex.expected + ".pretty.json");
    std::string statements = std::to_string(ex.expected == "decl" ? 4 : ex.expected == "fun_decomp" ? 3 : 1);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "Reading from: " + kExamples + ex.file + "\nMode: " + ex.mode +
                         "\nOutput to: out.json\n" + (is_yaml(ex.file) ? "Parsing YAML file...\n" : "Parsing JSON file...\n") +
                         "Successfully parsed input\nConverting to Python AST...\nGenerated " + statements +
                         " statements\nWriting output to: out.json\nDone. Output written to out.json\n");
    std::string text = e2e::read_file(dir_ + "/out.json");
    EXPECT_EQ(text, want_pretty);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    // The pretty form holds the same value as the compact one.
    const std::string compact = fixture(ex.expected + ".out.json");
    EXPECT_EQ(minified(text) + "\n", compact);
    EXPECT_EQ(others({"out.json"}), std::vector<std::string>{});
    std::remove((dir_ + "/out.json").c_str());
  }
  // Standard input to a file.
  auto o = run({"-", "sub.json", "--mode", "decl"}, example("decl.json"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("Reading from: stdin\nMode: decl\nOutput to: sub.json\nParsing JSON file...\n", 0), 0u) << o.out;
  EXPECT_EQ(e2e::read_file(dir_ + "/sub.json"), fixture("decl.pretty.json"));
}

TEST_F(E2e_success, NewFileModeFollowsTheUmask) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  auto o = run({kExamples + "model.json", "new.json", "--mode", "model"});
  ASSERT_EQ(o.status, 0) << o.err;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/new.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
}

TEST_F(E2e_success, AnExistingFileIsReplacedWhole) {
  // A second name for the old file keeps the old text: the new text went to a
  // new file that was renamed over the target, not into the old one.
  const std::string out = dir_ + "/out.json";
  e2e::write_file(out, std::string(100000, 'x'));
  ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
  ASSERT_EQ(::link(out.c_str(), (dir_ + "/old.json").c_str()), 0);
  auto o = run({kExamples + "decl.json", "out.json", "--mode", "decl"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(e2e::read_file(out), fixture("decl.pretty.json"));
  EXPECT_EQ(e2e::read_file(dir_ + "/old.json"), std::string(100000, 'x'));
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(others({"out.json", "old.json"}), std::vector<std::string>{});
}

TEST_F(E2e_success, ConverterFailureLeavesTheOutputUntouched) {
  e2e::write_file(dir_ + "/out.json", "precious");
  const std::string in = kFixtures + "model_two_constants.json";
  auto o = run({in, "out.json", "--mode", "model"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "Reading from: " + in +
                       "\nMode: model\nOutput to: out.json\nParsing JSON file...\nSuccessfully parsed input\n"
                       "Converting to Python AST...\n");
  EXPECT_EQ(o.err, "Error parsing input: more than 1 const, not supported\n len = 2\n");
  EXPECT_EQ(e2e::read_file(dir_ + "/out.json"), "precious");
  EXPECT_EQ(others({"out.json"}), std::vector<std::string>{});
}

TEST_F(E2e_success, ConverterFailuresAreWordedByKind) {
  struct Case {
    std::string file, mode, err;
  };
  const std::vector<Case> cases = {
      {"model_two_constants.json", "model", "Error parsing input: more than 1 const, not supported\n len = 2\n"},
      {"fun_decomp_without_str.json", "fun-decomp", "Unexpected error: Not_found\n"},
      {"decl_fun.json", "decl", "Error parsing input: WIP: Fun\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto o = run({kFixtures + c.file, "--mode", c.mode});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(E2e_success, WrongKindForTheModeIsRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"model.json", "fun-decomp"}, {"model.yaml", "decl"},  {"fun_decomp.json", "model"},
      {"fun_decomp.yaml", "decl"},  {"decl.json", "model"}, {"decl.yaml", "fun-decomp"},
  };
  for (const auto& [file, mode] : cases) {
    SCOPED_TRACE(file + " " + mode);
    auto o = run({kExamples + file, "--mode", mode});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Error parsing input: Error: artifact is not a model\n");
  }
}

// A run on damaged data ends either in a successful conversion or in one
// handler line and status 1: never a crash, a fatal error or a second line.
void expect_clean(const e2e::Outcome& o) {
  ASSERT_TRUE(o.status == 0 || o.status == 1) << "status " << o.status << "\n" << o.err;
  if (o.status == 0) {
    EXPECT_EQ(o.err, "");
    ASSERT_FALSE(o.out.empty());
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1);
    return;
  }
  EXPECT_EQ(o.out, "");
  const bool handled = o.err.rfind("Unexpected error: ", 0) == 0 || o.err.rfind("Error parsing input: ", 0) == 0;
  EXPECT_TRUE(handled) << o.err;
  // Only the converters' two texts that end in a newline, or carry one, span lines.
  if (o.err.find("more than 1 const") == std::string::npos && o.err.find("No constants") == std::string::npos) {
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }
}

TEST_F(E2e_success, TruncatedDataEndsInAHandledError) {
  for (const auto& ex : {Example{"model.json", "model", {}, "", "mir.model"},
                         Example{"fun_decomp.json", "fun-decomp", {}, "", "mir.fun_decomp"},
                         Example{"decl.json", "decl", {}, "", "mir.decl"}}) {
    const std::string bytes = data_of(example(ex.file));
    const std::size_t step = bytes.size() / 150 + 1;  // about 150 cuts per example
    for (std::size_t n = 0; n < bytes.size(); n += step) {
      SCOPED_TRACE(ex.file + " cut to " + std::to_string(n));
      auto o = run({"-", "--mode", ex.mode}, document(ex.kind, bytes.substr(0, n)));
      expect_clean(o);
      if (n == 0) {
        EXPECT_EQ(o.err, "Unexpected error: File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed\n");
      }
    }
  }
}

TEST_F(E2e_success, FlippedBitsEndInAHandledError) {
  for (const auto& ex : {Example{"decl.json", "decl", {}, "", "mir.decl"},
                         Example{"model.json", "model", {}, "", "mir.model"},
                         Example{"fun_decomp.json", "fun-decomp", {}, "", "mir.fun_decomp"}}) {
    const std::string bytes = data_of(example(ex.file));
    const std::size_t step = bytes.size() * 8 / 400 + 1;  // about 400 flips per example, spread evenly
    for (std::size_t bit = 0; bit < bytes.size() * 8; bit += step) {
      std::string flipped = bytes;
      flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
      SCOPED_TRACE(ex.file + " bit " + std::to_string(bit));
      expect_clean(run({"-", "--mode", ex.mode}, document(ex.kind, flipped)));
    }
  }
}

TEST_F(E2e_success, HostileBraxelEndsInACodecError) {
  for (const std::string file : {"cyclic_type.json", "huge_count.json"}) {
    SCOPED_TRACE(file);
    auto o = run({kFixtures + file, "--mode", "model"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("Unexpected error: Orvanekit_braxel__Types.Error(\"", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }
}

// A decomposition whose decoding runs out of work far down the large stack
// (found by fuzzing): the failure unwinds a deep stack, and every build ends
// with the same one line (a sanitized build once added reports of its own).
TEST_F(E2e_success, AFailureRaisedDeepEndsInOneLine) {
  const std::string doc = kSrc + "/fuzz/corpus/intake/deep_failure.json";
  for (const std::string mode : {"fun-decomp", "model", "decl"}) {
    SCOPED_TRACE(mode);
    auto o = run({doc, "--mode", mode});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "Unexpected error: Orvanekit_braxel__Types.Error(\"Braxel: decode: work budget exceeded (1120896 steps "
              "for 1130 bytes of data)\")\n");
  }
}

// A few hundred bytes whose terms or types share their parts level by level
// (2^64 leaves) decode in linear time; expanding them into a syntax tree stops
// at the node budget, a fixed allowance plus 32 nodes per byte of input.
TEST_F(E2e_success, ExponentialSharingStopsAtTheNodeBudget) {
  for (const auto& [file, mode] : {std::pair<std::string, std::string>{"exponential_tuple.json", "model"},
                                   std::pair<std::string, std::string>{"exponential_decl.json", "decl"}}) {
    SCOPED_TRACE(file);
    const auto size = static_cast<long long>(std::filesystem::file_size(kFixtures + file));
    // A memory limit keeps a broken budget from taking the whole machine down.
#if ORVANEKIT_ASAN
    const std::string limit = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=8000\" ";
#else
    const std::string limit = "ulimit -v 16000000; ";
#endif
    const std::string cmd = limit + "exec '" + kBin + "' '" + kFixtures + file + "' --mode " + mode;
    auto o = e2e::run({"/bin/sh", "-c", cmd}, "", dir_);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Error parsing input: Output too large: more than " + std::to_string((1LL << 23) + 32 * size) +
                         " syntax-tree nodes for " + std::to_string(size) + " bytes of input\n");
  }
}

// One string of 64 KiB that many list cells share.  Written as a separate
// term per cell, each term reads the string again: the decoder counts the
// bytes it reads and stops.  Written as one term that every cell points to,
// the string is read once, and the syntax tree counts the text it copies.
TEST_F(E2e_success, SharedLongStringsStopAtTheBudgets) {
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  struct Case {
    std::string large, count, expected_prefix;
  };
  for (const auto& c : {Case{"shared_string", "20000",
                             "Unexpected error: Orvanekit_braxel__Types.Error(\"Braxel: decode: work budget exceeded ("},
                        Case{"shared_string_term", "20000", "Error parsing input: Output too large: more than "}}) {
    SCOPED_TRACE(c.large);
    const std::string doc = dir_ + "/" + c.large + ".json";
    auto g = e2e::run({"/usr/bin/env", "python3", kSrc + "/tests/tools/fixture_examples.py", "--large", c.large,
                       "--count", c.count, "--out", doc},
                      "", dir_);
    ASSERT_EQ(g.status, 0) << g.err;
    auto o = run({doc, "--mode", "model"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind(c.expected_prefix, 0), 0u) << o.err.substr(0, 300);
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1);
  }
}

// A value nested far deeper than the pretty form's indentation cap, written to a file: no line starts past column
// 68, the deepest lines start at it, and the file reads back as the value the command prints on standard output.
TEST_F(E2e_success, DeepOutputFileKeepsTheIndentationCap) {
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  const std::string doc = dir_ + "/deep.json";
  auto g = e2e::run({"/usr/bin/env", "python3", kSrc + "/tests/tools/fixture_examples.py", "--large", "deep_tuple",
                     "--count", "40", "--out", doc},
                    "", dir_);
  ASSERT_EQ(g.status, 0) << g.err;
  const auto compact = run({doc, "--mode", "model"});
  ASSERT_EQ(compact.status, 0) << compact.err;
  const auto o = run({doc, "out.json", "--mode", "model"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = e2e::read_file(dir_ + "/out.json");

  // Two columns a level would take the deepest value far past the cap.
  int depth = 0, deepest = 0;
  const std::string flat = minified(text);
  for (std::size_t i = 0; i < flat.size(); ++i) {
    if (flat[i] == '"') {
      while (++i < flat.size() && flat[i] != '"') i += flat[i] == '\\';
    } else if (flat[i] == '[' || flat[i] == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (flat[i] == ']' || flat[i] == '}') {
      --depth;
    }
  }
  EXPECT_GT(2 * deepest, 2 * 68);
  std::size_t past_cap = 0, at_cap = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t blanks = text.find_first_not_of(' ', start) - start;
    past_cap += blanks > 68;
    at_cap += blanks == 68;
    start = end + 1;
  }
  EXPECT_EQ(past_cap, 0u);
  EXPECT_GT(at_cap, 0u);

  EXPECT_EQ(flat + "\n", compact.out);
  // Read back by another JSON reader, as the same value.
  auto same = e2e::run({"/usr/bin/env", "python3", "-c",
                        "import json, sys\n"
                        "sys.exit(0 if json.load(open(sys.argv[1])) == json.loads(sys.stdin.read()) else 3)",
                        dir_ + "/out.json"},
                       compact.out, dir_);
  EXPECT_EQ(same.status, 0) << same.err;
}

}  // namespace
