// Runs the built command and checks standard output, standard error and the
// exit status exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/run.hpp"

namespace {

// ORVANEX_CODEGEN_BIN must be defined at build time. kBin is passed as argv[0] on every run and is
// also embedded in the expected usage text, so the command must quote its program path exactly as
// it received it.
const std::string kBin = ORVANEX_CODEGEN_BIN;

// The expected usage text, byte for byte. Tests append it after an optional one-line error, so any
// change to the command's help wording must also be made here.
std::string usage() {
  return "Usage: " + kBin +
         " [input_file.json|yaml|-] <output_file.json|-> --mode <model|fun-decomp|decl> [--as-dict]\n"
         "  input_file: input JSON/YAML file path, or '-' for stdin (defaults to JSON)\n"
         "  output_file: output JSON file path, or '-' for stdout\n"
         "  --mode: specify parsing mode (model or fun-decomp) [required]\n"
         "  --as-dict: output tests as dict values instead of functions (optional, only for fun-decomp mode)\n";
}

class E2e : public ::testing::Test {
 protected:
  // Each test gets a fresh folder that is also the child's working directory, so relative
  // arguments such as "in.json" resolve inside it. The file data.JSON fails the extension check
  // that data.txt fails, which shows the extension match is case-sensitive.
  void SetUp() override {
    dir_ = e2e::make_temp_dir();
    e2e::write_file(dir_ + "/in.json", "{\"kind\": \"mir.model\", \"data\": \"\", \"api_version\": \"v\"}");
    e2e::write_file(dir_ + "/data.txt", "{}");
    e2e::write_file(dir_ + "/data.JSON", "{}");
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Takes `args` by value so the program path can be put in front without changing the caller's
  // list.
  e2e::Outcome run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), kBin);
    return e2e::run(args, input, dir_);
  }

  std::string dir_;
};

struct Usage_case {
  std::vector<std::string> args;
  std::string first_line;  // printed before the usage text ("" for none)
};

TEST_F(E2e, UsageErrorsPrintOneLineThenTheUsage) {
  // Traced cases: "--mode" takes the next token even when it looks like a flag, so "--as-dict"
  // becomes the mode. An unknown flag ("-x") is reported before the missing --mode. Empty strings
  // count as positional arguments, so the third one is the unexpected argument and is quoted as
  // ''. With no arguments at all, only the usage text is printed.
  const std::vector<Usage_case> cases = {
      {{}, ""},
      {{"in.json", "out.json"}, "Error: --mode flag is required\n"},
      {{"--mode", "model"}, "Error: input file is required\n"},
      {{"in.json", "--mode"}, "Error: --mode requires an argument\n"},
      {{"in.json", "--mode", "json"}, "Error: Invalid mode 'json'. Must be 'model', 'fun-decomp', or 'decl'\n"},
      {{"--mode", "--as-dict", "in.json"},
       "Error: Invalid mode '--as-dict'. Must be 'model', 'fun-decomp', or 'decl'\n"},
      {{"-v", "in.json", "--mode", "model"}, "Error: Unknown flag '-v'\n"},
      {{"--mode=model"}, "Error: Unknown flag '--mode=model'\n"},
      {{"a.json", "b.json", "c.json", "--mode", "model"}, "Error: Unexpected argument 'c.json'\n"},
      {{"a.json", "b.json", "-x", "d.json"}, "Error: Unknown flag '-x'\n"},
      {{"x.json", "--mode", "nope"}, "Error: Invalid mode 'nope'. Must be 'model', 'fun-decomp', or 'decl'\n"},
      {{"", "", "", "--mode", "decl"}, "Error: Unexpected argument ''\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto o = run(c.args);
    // Every usage error exits with status 1 and leaves standard output empty.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.first_line + usage());
  }
}

TEST_F(E2e, InputFileChecksPrintOneLineWithoutUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"x.json", "--mode", "model"}, "Error: Input file 'x.json' does not exist\n"},
      {{"data.txt", "--mode", "model"}, "Error: Input file must be .json, .yaml, or .yml\n"},
      {{"data.JSON", "--mode", "decl"}, "Error: Input file must be .json, .yaml, or .yml\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(E2e, BlankInputIsRefused) {
  // Both an empty stdin and one holding only spaces, newlines, tabs, carriage returns and form
  // feeds count as empty input.
  for (std::string input : {"", " \n\t\r\f \n"}) {
    auto o = run({"-", "--mode", "model"}, input);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "Error parsing input: Empty input: stdin contains no data (check if previous command in pipeline "
              "failed)\n");
  }
}

// Stdin is parsed as JSON, so YAML text fails the JSON parse. `rfind(prefix, 0) == 0` is a
// starts-with check.
TEST_F(E2e, YamlOnStandardInputIsAJsonErrorWithHint) {
  auto o = run({"-", "--mode", "model"}, "kind: mir.model\ndata: AAAA\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  ASSERT_EQ(o.err.rfind("JSON parse error: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("\nHint: Ensure stdin contains valid JSON (use 'yq -o json' to convert YAML to JSON)\n"),
            std::string::npos);
  // The same bad JSON from a file gets no hint.
  e2e::write_file(dir_ + "/bad.json", "kind: mir.model\n");
  o = run({"bad.json", "--mode", "model"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("JSON parse error: ", 0), 0u) << o.err;
  EXPECT_EQ(o.err.find("Hint:"), std::string::npos);
}

TEST_F(E2e, AsDictWarningOnlyInModelMode) {
  // The input "  " is blank, so the run fails. Only the first line of standard error is checked
  // for the warning.
  auto o = run({"-", "--mode", "model", "--as-dict"}, "  ");
  EXPECT_EQ(o.err.rfind("Warning: --as-dict flag is ignored for model mode\n", 0), 0u) << o.err;
  o = run({"-", "--mode", "decl", "--as-dict"}, "  ");
  EXPECT_EQ(o.err.find("Warning"), std::string::npos) << o.err;
}

TEST_F(E2e, ProgressLinesOnlyWhenWritingToAFile) {
  // in.json holds empty data, so fun-decomp fails with status 1, but only after the four progress
  // lines have been written to stdout.
  auto o = run({"in.json", "out.json", "--mode", "fun-decomp"}, "");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out.rfind("Reading from: in.json\nMode: fun-decomp\nOutput to: out.json\nParsing JSON file...\n", 0),
            0u)
      << o.out;
  // With no output file named, a failing parse leaves standard output empty.
  o = run({"-", "--mode", "fun-decomp"}, "{\"kind\": 1");
  EXPECT_EQ(o.out, "");
}

TEST_F(E2e, FailedRunLeavesAnExistingOutputUntouched) {
  e2e::write_file(dir_ + "/out.json", "precious");
  // in.json fails in model mode, and the existing out.json must keep its old content.
  auto o = run({"in.json", "out.json", "--mode", "model"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(e2e::read_file(dir_ + "/out.json"), "precious");
}

TEST_F(E2e, DocumentFailuresAreWordedByKind) {
  struct Case {
    std::string file;  // written into the run's folder; "-" reads the text from standard input
    std::string text;
    std::string mode;
    std::string err;
  };
  // These cases reach different stages. A YAML sequence or a comment-only file is not a mapping.
  // An unquoted 1.0 is a number, not a string, so api_version is rejected. The kind match is
  // case-sensitive ("Mir.Model"). For data, "!!!!" is malformed and "AAA" has wrong padding. Empty
  // data passes model mode's parse but fails the decode assertion in fun-decomp.
  const std::vector<Case> cases = {
      {"seq.yaml", "- a\n- b\n", "model", "Error parsing input: Expected YAML mapping (object)\n"},
      {"comment.yaml", "# nothing here\n", "decl", "Error parsing input: Expected YAML mapping (object)\n"},
      {"num.yaml", "kind: mir.model\ndata: AAAA\napi_version: 1.0\n", "model",
       "Error parsing input: Missing or invalid field: api_version\n"},
      {"nulldata.yaml", "kind: mir.model\ndata: null\napi_version: '1'\n", "model",
       "Error parsing input: Missing or invalid field: data\n"},
      {"anchor.yaml", "a: &x 1\nb: *x\n", "decl",
       "Unexpected error: Invalid_argument(\"Anchors are not supported when serialising to JSON\")\n"},
      {"-", "{\"kind\":\"Mir.Model\",\"data\":\"!!\",\"api_version\":\"1\"}", "model",
       "Error parsing kind: Unknown artifact kind: \"Mir.Model\"\n"},
      {"-", "{\"kind\":\"mir.model\",\"data\":\"!!!!\",\"api_version\":\"1\"}", "model",
       "Unexpected error: Invalid_argument(\"Malformed input\")\n"},
      {"-", "{\"kind\":\"mir.model\",\"data\":\"AAA\",\"api_version\":\"1\"}", "model",
       "Unexpected error: Invalid_argument(\"Wrong padding\")\n"},
      {"-", "{\"kind\":\"mir.model\",\"data\":\"\",\"api_version\":\"1\"}", "fun-decomp",
       "Unexpected error: File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed\n"},
      {"-", "{\"kind\":\"mir.model\",\"data\":\"\",\"api_version\":1}", "model",
       "Unexpected error: Json.Type_error(\"Expected string, got int\")\n"},
      {"-", "[1]", "model", "Unexpected error: Json.Type_error(\"Can't get member 'kind' of non-object type array\")\n"},
      {"-", "{\"data\":\"\",\"api_version\":\"1\"}", "decl",
       "Unexpected error: Json.Type_error(\"Expected string, got null\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.text);
    e2e::Outcome o;
    // "-" cases send the text on stdin; the others write the file into the run's folder and pass
    // its relative name.
    if (c.file == "-") {
      o = run({"-", "--mode", c.mode}, c.text);
    } else {
      e2e::write_file(dir_ + "/" + c.file, c.text);
      o = run({c.file, "--mode", c.mode});
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

// An unknown kind in each form of document the intake reads (a plain one read in place, any other through a value
// tree): the progress lines up to the parsing, the one error line, and the output file as it was.
TEST_F(E2e, UnknownKindEndsTheRunWithItsLineAndLeavesTheOutput) {
  struct Case {
    std::string file;
    std::string text;
    std::string kind;  // as the error line quotes it
  };
  // The kind is quoted with its escapes intact: the newline in tree.json's kind shows up as \n,
  // and the leading space in tree.yaml's flow mapping is kept.
  const std::vector<Case> cases = {
      {"plain.json", "{\"kind\": \"Mir.Model\", \"data\": \"!!\", \"api_version\": \"1\"}", "\"Mir.Model\""},
      {"tree.json", "{\"kind\": \"mir.model\\n\", \"data\": \"!!\", \"api_version\": \"1\", \"n\": [1]}",
       "\"mir.model\\n\""},
      {"plain.yaml", "kind: Mir.Model\ndata: '!!'\napi_version: '1'\n", "\"Mir.Model\""},
      {"tree.yaml", "{kind: ' term', data: not Base64!, api_version: '1'}\n", "\" term\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The progress line names the format: "YAML" for .yaml files and "JSON" otherwise.
    const bool yaml = c.file.ends_with(".yaml");
    e2e::write_file(dir_ + "/" + c.file, c.text);
    // Rewritten before each case so that each case checks only its own run.
    e2e::write_file(dir_ + "/out.json", "precious");
    auto o = run({c.file, "out.json", "--mode", "decl"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Reading from: " + c.file + "\nMode: decl\nOutput to: out.json\nParsing " +
                         (yaml ? "YAML" : "JSON") + " file...\n");
    EXPECT_EQ(o.err, "Error parsing kind: Unknown artifact kind: " + c.kind + "\n");
    EXPECT_EQ(e2e::read_file(dir_ + "/out.json"), "precious");
  }
}

}  // namespace
