// Reading the document, decoding its payload for the mode, and turning the
// payload into statements.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "codegen/lib/driver.hpp"
#include "codegen/lib/art_utils.hpp"
#include "codegen/lib/ast_types.hpp"
#include "codegen/lib/node_budget.hpp"
#include "codegen/lib/parse.hpp"
#include "codegen/lib/statement_output.hpp"
#include "codegen/lib/yaml_reader.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/match.hpp"

namespace orvanex::cli::Parse {

namespace json = orvanekit::json;
namespace Art_utils = orvanex::codegen::Art_utils;
namespace Artifact = orvanex::api::artifact::Artifact;

namespace {

// The decoded input handed to the conversion.
using model_payload = Artifact::payload<Artifact::kind::model>;
using fun_decomp_payload = Artifact::payload<Artifact::kind::fun_decomp>;
using decl_payload = Artifact::payload<Artifact::kind::decl>;
using payload = std::variant<model_payload, fun_decomp_payload, decl_payload>;

template <class Doc_to_model, class Doc_to_fun_decomp, class Doc_to_decl>
payload decode_for_mode(mode m, const json::t& doc, Doc_to_model to_model, Doc_to_fun_decomp to_fun_decomp,
                        Doc_to_decl to_decl) {
  switch (m) {
    case mode::Model: return payload(std::in_place_type<model_payload>, to_model(doc, false));
    case mode::Fun_decomp: return payload(std::in_place_type<fun_decomp_payload>, to_fun_decomp(doc, false));
    case mode::Decl: return payload(std::in_place_type<decl_payload>, to_decl(doc, false));
  }
  throw orvanekit::common::Failure("Never: unknown mode");
}

// The members of a document the intake reads, in the order it reads them.
constexpr std::string_view kMemberKeys[] = {"kind", "data", "api_version"};

// Decodes the payload for the mode from the kind and data texts found in
// `text`, releasing the text once the data is decoded.
payload decode_members(mode m, const std::string_view (&members)[3], std::string& text) {
  switch (m) {
    case mode::Model:
      return payload(std::in_place_type<model_payload>,
                     Art_utils::art_data_to_model(members[1], members[0], false, &text));
    case mode::Fun_decomp:
      return payload(std::in_place_type<fun_decomp_payload>,
                     Art_utils::art_data_to_fun_decomp(members[1], members[0], false, &text));
    case mode::Decl:
      return payload(std::in_place_type<decl_payload>,
                     Art_utils::art_data_to_decl(members[1], members[0], false, &text));
  }
  throw orvanekit::common::Failure("Never: unknown mode");
}

payload parse_yaml_input(mode m, const input_source& src, bool quiet, std::size_t& input_size) {
  log(quiet, "Parsing YAML file...\n");
  std::string text = read_content(src);
  input_size = text.size();
  validate_content(text);
  // A document of plain `key: value` lines is decoded from its text in place,
  // as a plain JSON document is; anything else goes through libyaml, which
  // reports every error as always.
  std::string_view members[3];
  if (orvanex::codegen::Yaml_reader::find_plain_members(text, kMemberKeys, members, 3))
    return decode_members(m, members, text);
  json::t doc = orvanex::codegen::Yaml_reader::of_string(text);
  return decode_for_mode(m, doc, Art_utils::yaml_to_model, Art_utils::yaml_to_fun_decomp, Art_utils::yaml_to_decl);
}

payload parse_json_input(mode m, const input_source& src, bool quiet, std::size_t& input_size) {
  log(quiet, "Parsing JSON file...\n");
  std::string text = read_content(src);
  input_size = text.size();
  validate_content(text);
  // A plain document is decoded from its text in place: the "data" string is
  // not copied into a value tree first.  Anything else is read in full, which
  // reports every error as always.
  std::string_view members[3];
  if (json::find_plain_strings(text, kMemberKeys, members, 3)) return decode_members(m, members, text);
  json::t doc = json::from_string(text);
  return decode_for_mode(m, doc, Art_utils::json_to_model, Art_utils::json_to_fun_decomp, Art_utils::json_to_decl);
}

payload parse_input(const config& cfg, bool quiet, std::size_t& input_size) {
  return cfg.format == input_format::Yaml ? parse_yaml_input(cfg.mode_, cfg.input, quiet, input_size)
                                          : parse_json_input(cfg.mode_, cfg.input, quiet, input_size);
}

namespace Ast_types = orvanex::codegen::Ast_types;
namespace Conv = orvanex::codegen::Parse;

// A decomposition is handed over, so that its regions go once read, and its
// statements go to the output one at a time as they are made.
void convert_to_ast(payload& p, bool quiet, bool as_dict, Ast_types::Statement_output& out) {
  log(quiet, "Converting to Python AST...\n");
  orvanekit::common::match(
      p, [&](const model_payload& m) { out.add_all(Conv::parse_model(m)); },
      [&](fun_decomp_payload& d) {
        Conv::parse_fun_decomp(std::move(d), as_dict, [&out](Ast_types::stmt s) { out.add(std::move(s)); });
      },
      [&](const decl_payload& d) {
        auto r = Conv::parse_decl(d);
        if (!r.is_ok()) throw orvanekit::common::Failure(r.error());
        out.add_all(std::move(r).value());
      });
}

}  // namespace

Ast_types::Statement_output parse_and_convert(const config& cfg, bool quiet) {
  std::size_t input_size = 0;
  payload p = parse_input(cfg, quiet, input_size);
  log(quiet, "Successfully parsed input\n");
  // Shared terms are expanded into trees from here on: bound the work by the
  // size of the input, so that a small document cannot expand without end.
  const auto bytes = static_cast<std::int64_t>(input_size);
  Ast_types::Node_budget budget(Ast_types::Node_budget::limit_for_input(bytes), bytes);
  // The output is charged as it is made (see `Statement_output`), so that an
  // output too large fails before a byte of it is written.
  Ast_types::Statement_output statements;
  convert_to_ast(p, quiet, cfg.as_dict, statements);
  log(quiet, "Generated %zu statements\n", statements.size());
  statements.close();
  keep_until_exit(std::move(p));
  return statements;
}

}  // namespace orvanex::cli::Parse
