// Fuzz target: the whole road of a run from the bytes of an input document.
//
// The bytes are read as a JSON document and, separately, as a YAML document;
// each value tree goes through the intake for every mode, the decoded payload
// through its converter, and the statements through both JSON text writers.
// Whatever the bytes, every step must end in a value or in one of the
// program's own exceptions: never a crash, an out-of-bounds read, a leak or a
// hang.  The YAML intake's quick look for the members is checked against the
// reader: a text it takes must read without error to the same members.
//
// An unknown kind name makes the intake end the process, as the command
// does; the target looks the kind up first and skips such documents.
//
// Built with libFuzzer under clang (-fsanitize=fuzzer); built with
// -DORVANEX_FUZZ_REPLAY it is a plain executable that replays the files named
// on its command line (for g++ and for debugging a crash).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "api/artifact/artifact.hpp"
#include "api/artifact/startup.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/ast_types.hpp"
#include "codegen/lib/parse.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "kit/top/startup.hpp"
#include "kit/json/json.hpp"

namespace {

namespace json = orvanekit::json;
namespace Art_utils = orvanex::codegen::Art_utils;
namespace Artifact = orvanex::api::artifact::Artifact;
namespace Ast_types = orvanex::codegen::Ast_types;
namespace Conv = orvanex::codegen::Parse;

// Counts the bytes written, so the writers' output is produced and dropped.
class Null_sink final : public json::Sink {
 public:
  void write(const char*, std::size_t size) override { n += size; }
  std::size_t n = 0;
};

void write_both(const std::vector<Ast_types::stmt>& statements) {
  json::array out;
  out.reserve(statements.size());
  for (const auto& s : statements) out.push_back(Ast_types::stmt_to_yojson(s));
  json::t doc = json::list(std::move(out));
  Null_sink sink;
  json::write_compact(sink, doc);
  json::write_pretty(sink, doc);
}

// Runs one step; the program's own exceptions end it quietly.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const orvanekit::common::Exn&) {
  } catch (const std::bad_alloc&) {
  }
}

void convert(const Art_utils::art_data& a) {
  // The intake would end the process on an unknown kind name.
  if (Artifact::kind_of_string(a.kind).index() != 0) return;
  guarded([&] { write_both(Conv::parse_model(Art_utils::art_data_to_model(a.data, a.kind))); });
  guarded([&] {
    auto fd = Art_utils::art_data_to_fun_decomp(a.data, a.kind);
    write_both(Conv::parse_fun_decomp(fd, false));
    write_both(Conv::parse_fun_decomp(fd, true));
  });
  guarded([&] {
    auto r = Conv::parse_decl(Art_utils::art_data_to_decl(a.data, a.kind));
    if (r.is_ok()) write_both(std::move(r).value());
  });
}

// Ends the run loudly: the quick look and the reader disagree.
[[noreturn]] void disagree(const char* what) {
  std::fprintf(stderr, "YAML quick look and reader disagree: %s\n", what);
  std::abort();
}

void compare_quick_look(std::string_view text) {
  static constexpr std::string_view keys[] = {"kind", "data", "api_version"};
  std::string_view values[3];
  if (!orvanex::codegen::Yaml_reader::find_plain_members(text, keys, values, 3)) return;
  try {
    json::t doc = orvanex::codegen::Yaml_reader::of_string(text);
    const Art_utils::art_data a = Art_utils::yaml_to_art(doc);
    if (a.kind != values[0]) disagree("kind");
    if (a.data != values[1]) disagree("data");
    if (json::to_string(json::member("api_version", doc)) != values[2]) disagree("api_version");
  } catch (const orvanekit::common::Exn&) {
    disagree("the reader fails on a text the quick look takes");
  }
}

void one_input(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  compare_quick_look(text);
  guarded([&] {
    json::t doc = json::from_string(text);
    convert(Art_utils::json_to_art_data(doc));
  });
  guarded([&] {
    json::t doc = orvanex::codegen::Yaml_reader::of_string(text);
    convert(Art_utils::yaml_to_art(doc));
  });
}

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  static char name[] = "intake_fuzz";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start();
  one_input(data, size);
  return 0;
}
