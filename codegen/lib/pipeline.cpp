// Reading the document, decoding its payload for the mode, and turning the
// payload into statements; the modes in one table.
#include "codegen/lib/pipeline.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>

#include "api/mir/memory.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/ast_types.hpp"
#include "codegen/lib/node_budget.hpp"
#include "codegen/lib/parse.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::cli::Parse {

namespace json = orvanekit::json;
namespace Art_utils = orvanex::codegen::Art_utils;
namespace Artifact = orvanex::api::artifact::Artifact;
namespace Ast_types = orvanex::codegen::Ast_types;
namespace Conv = orvanex::codegen::Parse;

namespace {

// The members of a document the intake reads, in the order it reads them.
constexpr std::string_view kMemberKeys[] = {"kind", "data", "api_version"};

// The payload a mode's intake reads from the document `text`, read as
// `format`; the text goes when this returns, or as soon as the data is
// decoded when the data is read from the text in place.
template <auto Of_members, auto Of_json, auto Of_yaml>
auto read_payload(std::string text, input_format format) {
  std::string_view members[3];
  if (format == input_format::Yaml) {
    // A document of plain `key: value` lines is decoded from its text in place,
    // as a plain JSON document is; anything else goes through libyaml, which
    // reports every error as always.
    if (orvanex::codegen::Yaml_reader::find_plain_members(text, kMemberKeys, members, 3))
      return Of_members(members[1], members[0], false, &text);
    return Of_yaml(orvanex::codegen::Yaml_reader::of_string(text), false);
  }
  // A plain document is decoded from its text in place: the "data" string is
  // not copied into a value tree first.  Anything else is read in full, which
  // reports every error as always.
  if (json::find_plain_strings(text, kMemberKeys, members, 3)) return Of_members(members[1], members[0], false, &text);
  return Of_json(json::from_string(text), false);
}

// A run of one mode, with the steps its row names.
template <auto Of_members, auto Of_json, auto Of_yaml, auto Convert>
Ast_types::Statement_output run(std::string text, input_format format, bool as_dict, bool quiet, teardown td) {
  const auto bytes = static_cast<std::int64_t>(text.size());
  // Every MIR state of the run is made under this owner, and goes with it:
  // after the payload, which holds handles into them.  Under none, the
  // states' memory is kept to the end of the process.
  std::optional<orvanex::api::mir::Memory> memory;
  if (td == teardown::given_back) memory.emplace();
  auto payload = read_payload<Of_members, Of_json, Of_yaml>(std::move(text), format);
  log(quiet, "Successfully parsed input\n");
  // Shared terms are expanded into trees from here on: bound the work by the
  // size of the input, so that a small document cannot expand without end.
  Ast_types::Node_budget budget(Ast_types::Node_budget::limit_for_input(bytes), bytes);
  // The output is charged as it is made (see `Statement_output`), so that an
  // output too large fails before a byte of it is written.
  Ast_types::Statement_output statements;
  log(quiet, "Converting to Python AST...\n");
  Convert(payload, as_dict, statements);
  log(quiet, "Generated %zu statements\n", statements.size());
  statements.close();
  if (td == teardown::kept_until_exit) keep_until_exit(std::move(payload));
  return statements;
}

// The converters, each from the payload of its mode's kind.

void convert_model(Artifact::payload<Artifact::kind::model>& m, bool, Ast_types::Statement_output& out) {
  out.add_all(Conv::parse_model(m));
}

// A decomposition is handed over, so that its regions go once read, and its
// statements go to the output one at a time as they are made.
void convert_fun_decomp(Artifact::payload<Artifact::kind::fun_decomp>& d, bool as_dict,
                        Ast_types::Statement_output& out) {
  Conv::parse_fun_decomp(std::move(d), as_dict, [&out](Ast_types::stmt s) { out.add(std::move(s)); });
}

void convert_decl(Artifact::payload<Artifact::kind::decl>& d, bool, Ast_types::Statement_output& out) {
  auto r = Conv::parse_decl(d);
  if (!r.is_ok()) throw orvanekit::common::Failure(r.error());
  out.add_all(std::move(r).value());
}

// One mode: its name on the command line and its run, made by `row` from the
// mode's steps.
struct Mode_row {
  mode m;
  const char* name;
  Ast_types::Statement_output (*run)(std::string text, input_format format, bool as_dict, bool quiet, teardown td);
};

// A row from a mode's steps: its intake from the "kind" and "data" texts
// (which checks the kind and decodes the data), its intakes from a JSON and
// from a YAML value tree (for documents that are not plain), its converter.
template <auto Of_members, auto Of_json, auto Of_yaml, auto Convert>
constexpr Mode_row row(mode m, const char* name) {
  return {m, name, &run<Of_members, Of_json, Of_yaml, Convert>};
}

// Every mode, in the order of `mode`.
constexpr Mode_row kModes[] = {
    row<Art_utils::art_data_to_model, Art_utils::json_to_model, Art_utils::yaml_to_model, convert_model>(
        mode::Model, "model"),
    row<Art_utils::art_data_to_fun_decomp, Art_utils::json_to_fun_decomp, Art_utils::yaml_to_fun_decomp,
        convert_fun_decomp>(mode::Fun_decomp, "fun-decomp"),
    row<Art_utils::art_data_to_decl, Art_utils::json_to_decl, Art_utils::yaml_to_decl, convert_decl>(mode::Decl,
                                                                                                      "decl"),
};

constexpr bool rows_in_mode_order() {
  for (std::size_t i = 0; i < std::size(kModes); ++i)
    if (kModes[i].m != static_cast<mode>(i)) return false;
  return true;
}
static_assert(rows_in_mode_order(), "kModes has one row per mode, in the order of `mode`");

// The row of a mode; none for a value outside the enumeration.
const Mode_row* row_of(mode m) noexcept {
  const auto i = static_cast<std::size_t>(m);
  return i < std::size(kModes) ? &kModes[i] : nullptr;
}

}  // namespace

const char* mode_name(mode m) noexcept {
  const Mode_row* r = row_of(m);
  return r != nullptr ? r->name : kModes[0].name;
}

std::optional<mode> mode_of_name(std::string_view name) {
  for (const Mode_row& r : kModes)
    if (name == r.name) return r.m;
  return std::nullopt;
}

void log(bool quiet, const char* fmt, ...) {
  if (quiet) return;
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
}

Ast_types::Statement_output convert_document(std::string text, input_format format, mode m, bool as_dict,
                                             bool quiet, teardown td) {
  const Mode_row* r = row_of(m);
  if (r == nullptr) throw orvanekit::common::Failure("Never: unknown mode");
  return r->run(std::move(text), format, as_dict, quiet, td);
}

void keep_until_exit_erased(std::shared_ptr<void> value) {
  // Never destroyed: the values stay reachable, so leak checkers stay quiet.
  static auto* kept = new std::vector<std::shared_ptr<void>>();
  static auto* m = new std::mutex();
  std::lock_guard<std::mutex> lock(*m);
  kept->push_back(std::move(value));
}

}  // namespace orvanex::cli::Parse
