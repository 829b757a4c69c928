// Registered declarations of the records, and deep metadata trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/common.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/reg.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace C = orvanex::api::common;

TEST(Registry, DeclarationsOfEveryModule) {
  C::init();
  C::init();  // once only
  // dump_declared returns every registered declaration as text, one per line; the search below
  // depends on that line layout.
  std::string dump = orvanekit::derive::dump_declared();
  // Each entry is a whole expected line. Several of them refer to another unit's t_poly:
  // Typed_symbol uses Type_schema.t_poly, and Model uses Applied_symbol.t_poly and Var.t_poly.
  const std::vector<std::string> declared = {
      "Orvanex_api_common__Var.('_tyreg_poly_ty) t_poly = { id : Orvanex_api.Uid.t; ty : '_tyreg_poly_ty }",
      "Orvanex_api_common__Type_schema.('_tyreg_poly_ty) t_poly = { params : Orvanex_api.Uid.t list; ty : "
      "'_tyreg_poly_ty }",
      "Orvanex_api_common__Typed_symbol.('_tyreg_poly_ty) t_poly = { id : Orvanex_api.Uid.t; ty : '_tyreg_poly_ty "
      "Type_schema.t_poly }",
      "Orvanex_api_common__Applied_symbol.('_tyreg_poly_ty) t_poly = { sym : '_tyreg_poly_ty Typed_symbol.t_poly; "
      "args : '_tyreg_poly_ty list; ty : '_tyreg_poly_ty }",
      "Orvanex_api_common__Hints.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { f_validate_strat : "
      "('_tyreg_poly_term, '_tyreg_poly_ty) validation_strategy; f_unroll_def : int option; f_enable : "
      "Orvanex_api.Uid.t list; f_disable : Orvanex_api.Uid.t list; f_timeout : int option; f_admission : "
      "Admission.t option; f_decomp : '_tyreg_poly_term option }",
      "Orvanex_api_common__Verify.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { verify_link : "
      "('_tyreg_poly_term, '_tyreg_poly_ty) Fun_def.t_poly; verify_simplify : bool; verify_nonlin : bool; "
      "verify_upto : Orvanex_api.Upto.t option; verify_is_instance : bool; verify_minimize : '_tyreg_poly_term "
      "list; verify_by : ('_tyreg_poly_ty Var.t_poly list * '_tyreg_poly_term) option }",
      "Orvanex_api_common__Sequent.('_tyreg_poly_term) t_poly = { hyps : '_tyreg_poly_term list; concls : "
      "'_tyreg_poly_term list }",
      "Orvanex_api_common__Model.('_tyreg_poly_term, '_tyreg_poly_ty) ty_def = | Ty_finite of '_tyreg_poly_term "
      "list | Ty_alias_unit of '_tyreg_poly_ty",
      "Orvanex_api_common__Model.('_tyreg_poly_term, '_tyreg_poly_ty) fi = { fi_args : '_tyreg_poly_ty Var.t_poly "
      "list; fi_ty_ret : '_tyreg_poly_ty; fi_cases : ('_tyreg_poly_term list * '_tyreg_poly_term) list; fi_else : "
      "'_tyreg_poly_term }",
      "Orvanex_api_common__Model.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { tys : ('_tyreg_poly_ty * "
      "('_tyreg_poly_term, '_tyreg_poly_ty) ty_def) list; consts : ('_tyreg_poly_ty Applied_symbol.t_poly * "
      "'_tyreg_poly_term) list; funs : ('_tyreg_poly_ty Applied_symbol.t_poly * ('_tyreg_poly_term, "
      "'_tyreg_poly_ty) fi) list; representable : bool; completed : bool; ty_subst : (Orvanex_api.Uid.t * "
      "'_tyreg_poly_ty) list }",
      "Orvanex_api_common__Region.('_tyreg_poly_term, '_tyreg_poly_ty) status = | Unknown | Feasible of "
      "('_tyreg_poly_term, '_tyreg_poly_ty) Model.t_poly | Feasibility_check_failed of string",
      "Orvanex_api_common__Region.('_tyreg_poly_term) meta = | Null | Bool of bool | Int of Util_braxel.Z.t | Real "
      "of Util_braxel.Q.t | String of string | Assoc of (string * '_tyreg_poly_term meta) list | Term of "
      "'_tyreg_poly_term | List of '_tyreg_poly_term meta list",
      "Orvanex_api_common__Region.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { constraints : '_tyreg_poly_term "
      "list; invariant : '_tyreg_poly_term; meta : (string * '_tyreg_poly_term meta) list; status : "
      "('_tyreg_poly_term, '_tyreg_poly_ty) status }",
      "Orvanex_api_common__Fun_decomp.('_tyreg_poly_a) list_with_len = '_tyreg_poly_a list",
      "Orvanex_api_common__Fun_decomp.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { f_id : Orvanex_api.Uid.t; "
      "f_args : '_tyreg_poly_ty Var.t_poly list; regions : ('_tyreg_poly_term, '_tyreg_poly_ty) Region.t_poly "
      "list_with_len }",
      "Orvanex_api_common__Decl.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = | Fun of ('_tyreg_poly_term, "
      "'_tyreg_poly_ty) Fun_def.t_poly | Ty of '_tyreg_poly_ty Orvanex_api.Ty_view.def_poly | Theorem of "
      "('_tyreg_poly_term, '_tyreg_poly_ty) Theorem.t_poly | Rule_spec of ('_tyreg_poly_term, '_tyreg_poly_ty) "
      "Rule_spec.t_poly | Verify of ('_tyreg_poly_term, '_tyreg_poly_ty) Verify.t_poly",
  };
  // Every declaration is there; a module's own declarations come in their
  // order (modules start in the order their first user asks for them).
  std::string last_unit;
  // last holds the offset where the previous entry was found. It is compared only when that entry
  // belongs to the same unit.
  std::size_t last = 0;
  for (const auto& line : declared) {
    // The appended "\n" anchors the match at a line end, so an entry cannot match a longer
    // declaration that merely starts with the same text.
    std::size_t at = dump.find(line + "\n");
    ASSERT_NE(at, std::string::npos) << line;
    // The unit is the text before the first '.'. The three Model entries all give
    // "Orvanex_api_common__Model", so ty_def, fi and t_poly must appear at rising offsets.
    std::string unit = line.substr(0, line.find('.'));
    // No order is required between different units. The offset is compared only when consecutive
    // entries share a unit.
    if (unit == last_unit) {
      EXPECT_GT(at, last) << line;
    }
    last_unit = unit;
    last = at;
  }
  // The type registry is read after init, so any unit missing here was not registered by the calls
  // above.
  const auto& reg = orvanekit::typereg::global();
  // find returns nullptr when the unit has no type with that name.
  for (const char* unit : {"Orvanex_api_common__Var", "Orvanex_api_common__Region", "Orvanex_api_common__Decl"})
    EXPECT_NE(orvanekit::typereg::find(reg, unit, "t_poly"), nullptr) << unit;
}

// A metadata value nested `depth` levels deep in List constructors.
std::string nested_lists(int depth) {
  // Every reference points to bytes already written, so the value is built from the innermost
  // level outward without recursion; prev starts at the Null.
  std::string s = bytes({0xa0});  // Null at 0
  std::int64_t prev = 0;
  for (int i = 0; i < depth; ++i) {
    // arr records where this level's first piece starts before it is written, so the second piece
    // can refer back to it.
    auto arr = static_cast<std::int64_t>(s.size());
    s += bytes({0x61});
    // The first piece refers to the previous level: the Null when i is 0, and otherwise the second
    // piece of level i-1.
    ptr(s, prev);
    // prev moves to the start of this level's second piece. That piece is the next level's target,
    // and after the loop it is the root.
    prev = static_cast<std::int64_t>(s.size());
    s += bytes({0xb7});
    ptr(s, arr);
  }
  // The last level written is the outermost, so its offset is passed as the document root; with
  // depth 0 the root is the Null at 0.
  return doc(s, prev);
}

// Checks that each recursive walker over region metadata gives up with Stack_overflow under a
// depth limit, instead of recursing without bound.
TEST(Registry, DeepMetadataStopsCleanly) {
  C::Region::init();
  // The lambda adapts meta_of_braxel to the decode helper's reader signature and supplies r_term
  // for any embedded terms.
  auto r = [](Dec::t& d, Dec::offset o) { return C::Region::meta_of_braxel(r_term, d, o); };
  // 200 levels decode under the default limit but are far deeper than the limit of 64 set below.
  std::string s = nested_lists(200);
  auto m = decode(r, s);
  // Only a 27-character prefix is compared: two nested List constructors show that the outer
  // levels decoded as lists.
  EXPECT_EQ(C::Region::show_meta(pp_term, m).substr(0, 27), "(Region.List\n   [(Region.Li");
  // m was decoded before this point, so the printing, mapping, iteration and encoding below all
  // run on the full 200-level value under the limit.
  orvanekit::common::Scoped_depth_limit limit(64);
  EXPECT_THROW(decode(r, s), orvanekit::common::Stack_overflow);
  EXPECT_THROW(C::Region::show_meta(pp_term, m), orvanekit::common::Stack_overflow);
  // The callbacks change nothing, so the exception can come only from the walk's depth.
  EXPECT_THROW(C::Region::map_meta([](const term& t) { return t; }, m), orvanekit::common::Stack_overflow);
  EXPECT_THROW(C::Region::iter_meta([](const term&) {}, m), orvanekit::common::Stack_overflow);
  // The encoder is created fresh because the encoding call below is expected to throw part way
  // through.
  Enc::t e = Enc::create();
  EXPECT_THROW(C::Region::meta_to_braxel(w_term, e, m), orvanekit::common::Stack_overflow);
}

}  // namespace
