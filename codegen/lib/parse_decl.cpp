/*
 * Converts type declarations into Python statements. Each type parameter first becomes a TypeVar
 * assignment; an algebraic type then yields one dataclass per constructor followed by a union
 * alias, and a record type yields one dataclass. Problems are raised, never returned as an error
 * result.
 */
#include "codegen/lib/parse_decl.hpp"

#include <algorithm>
#include <variant>

#include "kit/common/exn.hpp"

namespace orvanex::codegen::Parse_decl {

namespace Uid = orvanex::api::Uid;

// Always throws, which is why callers continue after it without a return.
void wip(const std::string& text) { orvanekit::common::fail("WIP: " + text); }

std::pair<std::string, Ast::type_expr> parse_rec_row_to_dataclass_row(const rec_row& row) {
  // Only the annotation is kept; the variables it mentions are dropped.
  return {row.f.name(), Parse_common::parse_constr_to_type_annot(row.ty.view()).first};
}

std::pair<stmt, expr> parse_adt_row_to_dataclass_def(const adt_row& row) {
  const std::string& n = row.c.name();
  std::vector<std::string> fields;
  if (row.labels.has_value()) {
    fields.reserve(row.labels->size());
    for (const auto& l : *row.labels) fields.push_back(l.name());
  } else {
    // Without labels, field names are generated from the number of arguments.
    fields = Ast::anonymous_arg_names(static_cast<std::int64_t>(row.args.size()));
  }
  std::vector<Ast::type_expr> types;
  std::vector<Uid::t> vars;
  types.reserve(row.args.size());
  for (const auto& a : row.args) {
    auto [te, ids] = Parse_common::parse_constr_to_type_annot(a.view());
    types.push_back(std::move(te));
    vars.insert(vars.end(), ids.begin(), ids.end());
  }
  // Sorting by Uid::compare and then removing adjacent equals gives each variable once, in
  // identifier order, wherever and however often it occurs in the arguments.
  std::stable_sort(vars.begin(), vars.end(), [](const Uid::t& a, const Uid::t& b) { return Uid::compare(a, b) < 0; });
  vars.erase(
      std::unique(vars.begin(), vars.end(), [](const Uid::t& a, const Uid::t& b) { return Uid::compare(a, b) == 0; }),
      vars.end());
  std::vector<std::string> params;
  params.reserve(vars.size());
  for (const auto& v : vars) params.push_back(v.name());
  // Checked after the types are built, so a type error in an argument is raised before a count
  // mismatch.
  if (fields.size() != types.size()) orvanekit::common::invalid_arg("List.combine");
  std::vector<std::pair<std::string, Ast::type_expr>> rows;
  rows.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) rows.emplace_back(std::move(fields[i]), std::move(types[i]));
  return {Ast::mk_dataclass_def(n, params, rows), Ast::mk_generic_type_annot(n, params)};
}

Ast_types::result<std::vector<stmt>> parse_decl(const decl& d) {
  using Alg = Ty_view::Algebraic<Uid::t, Mir_type::t, orvanex::api::Void::t>;
  using Rec = Ty_view::Record<Uid::t, Mir_type::t, orvanex::api::Void::t>;
  if (std::holds_alternative<Decl::Fun<Mir_term::t, Mir_type::t>>(d)) wip("Fun");
  const auto* ty = std::get_if<Decl::Ty<Mir_term::t, Mir_type::t>>(&d);
  if (ty == nullptr) orvanekit::common::invalid_arg("parse_decl: expected Ty | Fun");
  const auto& def = ty->def;
  const std::string& name = def.name.name();
  std::vector<stmt> out;
  for (const auto& p : def.params) out.push_back(Parse_common::type_var_def_of_uid(p));
  if (const auto* alg = std::get_if<Alg>(&def.decl)) {
    std::vector<expr> members;
    std::vector<stmt> classes;
    members.reserve(alg->rows.size());
    classes.reserve(alg->rows.size());
    // Each constructor gives both its dataclass and its union member, kept in matching order.
    for (const auto& row : alg->rows) {
      auto [cls, member] = parse_adt_row_to_dataclass_def(row);
      classes.push_back(std::move(cls));
      members.push_back(std::move(member));
    }
    // The classes are pushed before the alias, so the union follows the definitions it names.
    stmt alias = Ast::mk_union_def(name, std::move(members));
    for (auto& c : classes) out.push_back(std::move(c));
    out.push_back(std::move(alias));
  } else if (const auto* rec = std::get_if<Rec>(&def.decl)) {
    std::vector<std::pair<std::string, Ast::type_expr>> fields;
    fields.reserve(rec->rows.size());
    for (const auto& row : rec->rows) fields.push_back(parse_rec_row_to_dataclass_row(row));
    // A record's dataclass gets no type parameters, even when the declaration has some; their
    // TypeVar definitions were still emitted above.
    out.push_back(Ast::mk_dataclass_def(name, {}, fields));
  } else {
    // Any type kind other than algebraic or record ends here.
    wip("not Algebraic and not Tuple");
  }
  return Ast_types::result<std::vector<stmt>>::ok(std::move(out));
}

}  // namespace orvanex::codegen::Parse_decl
