/*
 * Turns a model's single constant into one annotated Python assignment named after its symbol,
 * with the value from the term converter.
 */
#include "codegen/lib/parse_model.hpp"

#include <cstdio>

#include "kit/common/exn.hpp"

namespace orvanex::codegen::Parse_model {

std::pair<Applied_symbol::t_poly<Mir_type::t>, Mir_term::t> unpack_model(const model& m) {
  if (m.consts.empty()) orvanekit::common::fail("No constants\n");
  if (m.consts.size() > 1) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "more than 1 const, not supported\n len = %zu", m.consts.size());
    orvanekit::common::fail(msg);
  }
  return m.consts.front();
}

std::vector<stmt> parse_model(const model& m) {
  auto [sym, term] = unpack_model(m);
  auto r = parse_term(term);
  // A converter error result is raised as a Failure with its message, so only a converted pair
  // reaches the assignment.
  if (!r.is_ok()) orvanekit::common::fail(r.error());
  auto& [annot, value] = r.value();
  return {Ast::mk_assign(Ast::mk_name_expr(sym.sym.id.name()), std::move(annot), std::move(value))};
}

}  // namespace orvanex::codegen::Parse_model
