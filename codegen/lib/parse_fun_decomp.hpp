// Function decompositions to Python tests.
//
// Each region of a decomposition carries, in its metadata, a sample input
// ("model": argument name -> term), the function's result on it
// ("model_eval": a term) and the texts of its invariant and constraints
// ("str": {"invariant": text; "constraints": [text...]}).  Region i becomes
//
//   def test_i():
//       """test_i
//
//       - invariant: <invariant>
//       - constraints:
//           - <constraint>
//       """
//       result: T = f(x=..., y=...)
//       expected: T = <expected>
//       assert result == expected
//
// or, with `as_dict`, one entry of a single table
//   tests: dict[str, dict[str, Any]] = {"test_i": {"input_kwargs": {...}, "expected": ...}, ...}
//
// Failures are raised: `Failure` "Never: ..." for metadata of the wrong shape,
// `Not_found` for a missing key, and whatever the term converter raises.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/common/fun_decomp.hpp"
#include "api/common/region.hpp"
#include "codegen/lib/parse_common.hpp"
#include "codegen/lib/parse_term.hpp"

namespace orvanex::codegen::Parse_fun_decomp {

namespace Mir_term = Parse_common::Mir_term;
namespace Mir_type = Parse_common::Mir_type;
namespace Region = orvanex::api::common::Region;
namespace Fun_decomp = orvanex::api::common::Fun_decomp;
using Ast_types::expr;
using Ast_types::stmt;
using Parse_term::parse_term;

// What a test is made of: the arguments (name, term) in the order of the
// region's "model", the expected term, the invariant text and the
// constraint texts.
struct region_data {
  std::vector<std::pair<std::string, Mir_term::t>> args;
  Mir_term::t expected;
  std::string invariant;
  std::vector<std::string> constraints;
};

// Reads a region's metadata (the first entry of each key counts).
region_data parse_region(const Region::t_poly<Mir_term::t, Mir_type::t>& r);

// The statements without repeats (structural equality), first occurrences
// kept in order.
std::vector<stmt> uniq_stmts(const std::vector<stmt>& stmts);

// The YAML mapping {invariant: ...; constraints: [...]}, as libyaml writes it
// by default; fenced, the trimmed text between "```yaml\n" and "\n```".
std::string format_invariant_constraints_as_yaml_string(const std::string& invariant,
                                                        const std::vector<std::string>& constraints,
                                                        bool fenced = false);

// n spaces, then the text without its leading blanks.
std::string indent(std::size_t n, std::string_view text);

// "- invariant: <inv>\n- constraints:\n" then "    - <c>\n" per constraint.
std::string format_invariant_constraints_as_markdown_list(const std::string& invariant,
                                                          const std::vector<std::string>& constraints);

// One test function per region, or with `as_dict` the one table of tests.
std::vector<stmt> parse_fun_decomp(const Fun_decomp::t_poly<Mir_term::t, Mir_type::t>& fd, bool as_dict = false);
// The same from a decomposition handed over: its regions are released once
// read, so that their decoded form and the statements are not held at once.
std::vector<stmt> parse_fun_decomp(Fun_decomp::t_poly<Mir_term::t, Mir_type::t>&& fd, bool as_dict = false);

// Takes each statement of a conversion as soon as it is made.
using statement_sink = std::function<void(stmt)>;
// The same statements handed to `emit` one at a time, in order, so that the
// caller need not hold them all.
void parse_fun_decomp(Fun_decomp::t_poly<Mir_term::t, Mir_type::t>&& fd, bool as_dict, const statement_sink& emit);

}  // namespace orvanex::codegen::Parse_fun_decomp
