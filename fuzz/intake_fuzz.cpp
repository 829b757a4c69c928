// Fuzz target: the whole road of a run from the bytes of an input document.
//
// The bytes are read as a JSON document and, separately, as a YAML document;
// each value tree goes through the intake for every mode and the decoded
// payload through its converter twice: as the command converts it (each
// statement charged to the node budget and recorded as it comes, see
// `Ast_types::Statement_output`) and the plain way (every statement built,
// then the whole output charged and written).  Both must end alike: the same
// units charged and the same text in both forms, or the same failure at the
// same stage; a difference prints both and aborts.  They are compared under
// the command's node budget, again under one unit less than the output
// needs, and again with few levels of nesting allowed.  The plain output is
// also written through the value tree of `stmt_to_yojson`, which must give
// the same text.
//
// Whatever the bytes, every step must end in a value or in one of the
// program's own exceptions: never a crash, an out-of-bounds read, a leak or a
// hang.  The quick looks of the JSON and YAML intakes for the members are
// checked against their readers: a text a look takes must read without error
// to the same members.
//
// Built with libFuzzer under clang (-fsanitize=fuzzer); built with
// -DORVANEX_FUZZ_REPLAY it is a plain executable that replays the files named
// on its command line (for g++ and for debugging a crash).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/artifact/startup.hpp"
#include "api/mir/memory.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/ast_types.hpp"
#include "codegen/lib/parse.hpp"
#include "codegen/lib/statement_output.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/top/startup.hpp"
#include "kit/json/json.hpp"

namespace {

namespace json = orvanekit::json;
namespace Art_utils = orvanex::codegen::Art_utils;
namespace Ast_types = orvanex::codegen::Ast_types;
namespace Conv = orvanex::codegen::Parse;

using Ast_types::stmt;

// The budget the comparison runs under: the command's for an input of this
// size, but no more than this many units.  A document a fuzzer finds can
// expand to the command's whole budget (millions of nodes), which under the
// sanitizers takes seconds a run and shows nothing a smaller budget does not.
constexpr std::int64_t kMaxBudgetUnits = std::int64_t{1} << 20;
// One run allows few levels of nesting: from 2 to 1 + kDepthSpread by the
// input's length.  Ordinary outputs are a few levels deep, so some runs stop
// inside a statement and others pass; and the count stops both ways at the
// same level, where the stack, whose frames differ between them, might not.
constexpr std::int64_t kDepthSpread = 16;

// Runs one step; the program's own exceptions end it quietly.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const orvanekit::common::Exn&) {
  } catch (const std::bad_alloc&) {
  }
}

// One conversion of a decoded payload, made either way.
struct Conversion {
  std::function<std::vector<stmt>()> all;                          // every statement at once
  std::function<void(Ast_types::Statement_output&)> by_statement;  // as the command makes them
};

// How a conversion ended: "ok", the units charged and the output in both
// forms; or the stage and the failure.  When it ended well, `units` repeats
// the units and `statements` holds the plain way's statements.
struct Outcome {
  std::string text;
  std::int64_t units = -1;
  std::vector<stmt> statements;
};

Outcome run_one(const Conversion& c, std::int64_t limit, std::int64_t input_bytes, bool by_statement) {
  Outcome r;
  std::string stage = "while building: ";
  try {
    Ast_types::Node_budget budget(limit, input_bytes);
    Ast_types::Statement_output out;
    if (by_statement)
      c.by_statement(out);
    else
      r.statements = c.all();
    stage = "once built: ";
    if (by_statement)
      out.close();
    else
      Ast_types::charge_statements(r.statements);
    r.units = budget.used();
    r.text = "ok, " + std::to_string(r.units) + " units";
    stage = "while writing: ";
    for (bool pretty : {false, true}) {
      json::String_sink sink;
      auto w = pretty ? std::make_unique<json::Writer>(sink, json::Pretty_options{})
                      : std::make_unique<json::Writer>(sink);
      if (by_statement)
        out.write(*w);
      else
        Ast_types::write_statements(*w, r.statements);
      r.text += "\n" + sink.text;
    }
  } catch (const orvanekit::common::Exn& e) {
    r.text = stage + e.to_string();
    r.units = -1;
    r.statements.clear();
  }
  return r;
}

[[noreturn]] void differ(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s differ.\n--- the command's way:\n%s\n--- the plain way:\n%s\n", what, a.c_str(),
               b.c_str());
  std::abort();
}

// The plain way's statements through the value tree, in both forms, as the
// outcome text holds them after its first line.
void check_value_tree(const Outcome& plain) {
  std::string text;
  try {
    json::array a;
    a.reserve(plain.statements.size());
    for (const auto& s : plain.statements) a.push_back(Ast_types::stmt_to_yojson(s));
    const json::t doc = json::list(std::move(a));
    text = "\n" + json::compact_string(doc) + "\n" + json::pretty_string(doc);
  } catch (const orvanekit::common::Exn&) {
    return;  // deeper than even the large stack holds: nothing to compare
  }
  const std::string written = plain.text.substr(plain.text.find('\n'));
  if (text != written) differ("The value tree's text and the written text", written, text);
}

// Both ways under one budget and depth limit; the plain way's outcome.
Outcome compare(const Conversion& c, std::int64_t limit, std::int64_t input_bytes, long depth) {
  orvanekit::common::Scoped_depth_limit guard(depth);
  const Outcome command = run_one(c, limit, input_bytes, true);
  Outcome plain = run_one(c, limit, input_bytes, false);
  if (command.text != plain.text) differ("The outcomes", command.text, plain.text);
  return plain;
}

void check_conversion(const Conversion& c, std::int64_t input_bytes) {
  const std::int64_t limit = std::min(Ast_types::Node_budget::limit_for_input(input_bytes), kMaxBudgetUnits);
  // The converters build a few nodes once per process or thread (common
  // names) and charge them to the budget of the conversion that builds them
  // first.  A first conversion builds them, so that both ways find them
  // built; when it runs out of budget some may not be, and the ways could
  // differ by them.
  const Outcome first = run_one(c, limit, input_bytes, false);
  if (first.units < 0 && first.text.find("Output too large") != std::string::npos) return;
  const Outcome plain = compare(c, limit, input_bytes, -1);
  if (plain.units < 0) return;
  check_value_tree(plain);
  if (plain.units == 0) return;
  // One unit too few: the budget runs out at the very end.
  compare(c, plain.units - 1, input_bytes, -1);
  // Few levels allowed: deep statements fail by the count of levels.
  compare(c, limit, input_bytes, static_cast<long>(2 + input_bytes % kDepthSpread));
}

void convert(const Art_utils::art_data& a, std::int64_t input_bytes) {
  guarded([&] {
    const auto m = Art_utils::art_data_to_model(a.data, a.kind);
    check_conversion({[&] { return Conv::parse_model(m); },
                      [&](Ast_types::Statement_output& out) { out.add_all(Conv::parse_model(m)); }},
                     input_bytes);
  });
  guarded([&] {
    const auto fd = Art_utils::art_data_to_fun_decomp(a.data, a.kind);
    for (bool as_dict : {false, true}) {
      check_conversion({[&] { return Conv::parse_fun_decomp(fd, as_dict); },
                        [&](Ast_types::Statement_output& out) {
                          auto handed = fd;
                          Conv::parse_fun_decomp(std::move(handed), as_dict,
                                                 [&out](stmt s) { out.add(std::move(s)); });
                        }},
                       input_bytes);
    }
  });
  guarded([&] {
    const auto d = Art_utils::art_data_to_decl(a.data, a.kind);
    // As the command does: a refusal is a failure.
    auto statements = [&] {
      auto r = Conv::parse_decl(d);
      if (!r.is_ok()) throw orvanekit::common::Failure(r.error());
      return std::move(r).value();
    };
    check_conversion({statements, [&](Ast_types::Statement_output& out) { out.add_all(statements()); }},
                     input_bytes);
  });
}

// Ends the run loudly: a quick look and its reader disagree.
[[noreturn]] void disagree(const char* form, const char* what) {
  std::fprintf(stderr, "%s quick look and reader disagree: %s\n", form, what);
  std::abort();
}

constexpr std::string_view kMemberKeys[] = {"kind", "data", "api_version"};

// A text a quick look takes must read without error, through the command's
// own full road, to the same members.
template <class Read, class To_art>
void compare_quick_look(const char* form, bool took, const std::string_view (&values)[3], Read read,
                        To_art to_art) {
  if (!took) return;
  try {
    json::t doc = read();
    const Art_utils::art_data a = to_art(doc);
    if (a.kind != values[0]) disagree(form, "kind");
    if (a.data != values[1]) disagree(form, "data");
    if (json::to_string(json::member("api_version", doc)) != values[2]) disagree(form, "api_version");
  } catch (const orvanekit::common::Exn&) {
    disagree(form, "the reader fails on a text the quick look takes");
  }
}

void compare_quick_looks(std::string_view text) {
  std::string_view values[3];
  compare_quick_look(
      "YAML", orvanex::codegen::Yaml_reader::find_plain_members(text, kMemberKeys, values, 3), values,
      [&] { return orvanex::codegen::Yaml_reader::of_string(text); },
      [](const json::t& doc) { return Art_utils::yaml_to_art(doc); });
  std::string_view json_values[3];
  compare_quick_look(
      "JSON", json::find_plain_strings(text, kMemberKeys, json_values, 3), json_values,
      [&] { return json::from_string(text); }, [](const json::t& doc) { return Art_utils::json_to_art_data(doc); });
}

void one_input(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  compare_quick_looks(text);
  const auto bytes = static_cast<std::int64_t>(size);
  // On a large stack, as the command converts: a deep output fails by the
  // count of levels or not at all.
  orvanekit::common::run_with_large_stack([&] {
    // Every state of this input, and every node read into them, goes when
    // it is done (on the thread that converts): the target's memory stays
    // flat however long it runs.
    orvanex::api::mir::Memory memory;
    guarded([&] {
      json::t doc = json::from_string(text);
      convert(Art_utils::json_to_art_data(doc), bytes);
    });
    guarded([&] {
      json::t doc = orvanex::codegen::Yaml_reader::of_string(text);
      convert(Art_utils::yaml_to_art(doc), bytes);
    });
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
