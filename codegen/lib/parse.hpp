// The converters under one name: everything the term, model,
// function-decomposition and declaration converters offer.
#pragma once

#include "codegen/lib/parse_decl.hpp"
#include "codegen/lib/parse_fun_decomp.hpp"
#include "codegen/lib/parse_model.hpp"
#include "codegen/lib/parse_term.hpp"

namespace orvanex::codegen::Parse {

// Terms.
using Parse_term::Overflow;
using Parse_term::parse_term;
using Parse_term::split_last;

// Models.
using Parse_model::parse_model;
using Parse_model::unpack_model;

// Function decompositions.
using Parse_fun_decomp::format_invariant_constraints_as_markdown_list;
using Parse_fun_decomp::format_invariant_constraints_as_yaml_string;
using Parse_fun_decomp::indent;
using Parse_fun_decomp::parse_fun_decomp;
using Parse_fun_decomp::parse_region;
using Parse_fun_decomp::region_data;
using Parse_fun_decomp::uniq_stmts;

// Declarations.
using Parse_decl::parse_adt_row_to_dataclass_def;
using Parse_decl::parse_decl;
using Parse_decl::parse_rec_row_to_dataclass_row;
using Parse_decl::wip;

}  // namespace orvanex::codegen::Parse
