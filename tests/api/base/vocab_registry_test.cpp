// The declarations the vocabulary registers at start-up, as one golden list.
#include <gtest/gtest.h>

#include <sstream>

#include "kit/derive/reg.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/api/base/vocab_support.hpp"

namespace {

// Keeps only the lines that begin with one of the module prefixes below, in the dump's own order,
// so declarations registered by other modules in the same process cannot change the golden text.
std::string ours(const std::string& dump) {
  // Each prefix ends in '.', so "Orvanex_api__Uid." matches "Orvanex_api__Uid.t = ..." but not
  // "Orvanex_api__Uid_set.t = ...". No prefix here begins another, so no line is kept twice.
  // In_mem_archive is left out and is checked structurally below.
  static const char* units[] = {"Orvanex_api__Uid.",      "Orvanex_api__Uid_set.",    "Orvanex_api__Clique.",
                                "Orvanex_api__Const.",    "Orvanex_api__Builtin.",    "Orvanex_api__Ty_view.",
                                "Orvanex_api__Sub_anchor.", "Orvanex_api__Anchor.",   "Orvanex_api__Upto.",
                                "Orvanex_api__Stat_time.", "Orvanex_api__Logic_fragment.", "Orvanex_api__As_trigger."};
  std::istringstream in(dump);
  std::string line, out;
  // std::getline drops the newline, so each kept line gets one back. rfind(u, 0) == 0 is a prefix
  // test that only looks at position 0.
  while (std::getline(in, line))
    for (const char* u : units)
      if (line.rfind(u, 0) == 0) out += line + "\n";
  // Empty when no line matches.
  return out;
}

// The expected text lists the modules in the order vocab_support::init calls them. Any added,
// removed, renamed or reordered declaration of these modules changes the string and fails the
// test.
TEST(Vocab_registry, Declarations) {
  // Registers the modules' declarations before the dump is read.
  vocab_support::init();
  EXPECT_EQ(ours(orvanekit::derive::dump_declared()),
            "Orvanex_api__Uid.gen_kind = | Local | To_be_rewritten\n"
            "Orvanex_api__Uid.view = | Generative of { id : int; gen_kind : gen_kind } | Persistent"
            " | Cname of { cname : Cname.t } | Builtin of { kind : Builtin_data.kind }\n"
            "Orvanex_api__Uid.t = { name : string; view : view }\n"
            "Orvanex_api__Uid_set.t = Uid.Set.t\n"
            "Orvanex_api__Clique.t = Uid_set.t\n"
            "Orvanex_api__Const.t = | Const_float of float | Const_string of string | Const_z of Util_braxel.Z.t"
            " | Const_q of Util_braxel.Q.t | Const_real_approx of string | Const_uid of Uid.t | Const_bool of bool\n"
            "Orvanex_api__Builtin.Fun.t = { id : Uid.t; kind : Builtin_data.kind; lassoc : bool; commutative : bool;"
            " connective : bool }\n"
            "Orvanex_api__Builtin.Ty.t = { id : Uid.t; kind : Builtin_data.kind }\n"
            "Orvanex_api__Ty_view.('_tyreg_poly_id, '_tyreg_poly_t) adt_row = { c : '_tyreg_poly_id;"
            " labels : '_tyreg_poly_id list option; args : '_tyreg_poly_t list; doc : string option }\n"
            "Orvanex_api__Ty_view.('_tyreg_poly_id, '_tyreg_poly_t) rec_row = { f : '_tyreg_poly_id;"
            " ty : '_tyreg_poly_t; doc : string option }\n"
            "Orvanex_api__Ty_view.('_tyreg_poly_id, '_tyreg_poly_t, '_tyreg_poly_alias) decl ="
            " | Algebraic of ('_tyreg_poly_id, '_tyreg_poly_t) adt_row list"
            " | Record of ('_tyreg_poly_id, '_tyreg_poly_t) rec_row list"
            " | Alias of { target : '_tyreg_poly_alias;"
            " reexport_def : ('_tyreg_poly_id, '_tyreg_poly_t, '_tyreg_poly_alias) decl option }"
            " | Skolem | Builtin of Builtin.Ty.t | Other\n"
            "Orvanex_api__Ty_view.('_tyreg_poly_lbl, '_tyreg_poly_var, '_tyreg_poly_t) view ="
            " | Var of '_tyreg_poly_var | Arrow of '_tyreg_poly_lbl * '_tyreg_poly_t * '_tyreg_poly_t"
            " | Tuple of '_tyreg_poly_t list | Constr of Uid.t * '_tyreg_poly_t list\n"
            "Orvanex_api__Ty_view.('_tyreg_poly_ty) def_poly = { name : Uid.t; params : Uid.t list;"
            " decl : (Uid.t, '_tyreg_poly_ty, Void.t) decl; clique : Clique.t option; timeout : int option }\n"
            "Orvanex_api__Sub_anchor.fname = string\n"
            "Orvanex_api__Sub_anchor.t = { fname : fname; anchor : int }\n"
            "Orvanex_api__Anchor.t = | Named of Cname.t | Eval of int | Proof_check of t | Decomp of t\n"
            "Orvanex_api__Upto.t = | N_steps of int\n"
            "Orvanex_api__Stat_time.t = { time_s : float } [unboxed]\n"
            "Orvanex_api__Logic_fragment.t = B.t\n"
            "Orvanex_api__As_trigger.t = | Trig_none | Trig_anon | Trig_named of int | Trig_rw\n");
}

// In_mem_archive is checked through the registry's structure rather than the dump text: the third
// field of its raw record, and the alias t.
TEST(Vocab_registry, ArchiveDeclarations) {
  vocab_support::init();
  namespace R = orvanekit::typereg;
  // A null result means nothing is registered under that module and type name; the ASSERT stops
  // the test before any dereference.
  const auto* raw = R::find(R::global(), "Orvanex_api__In_mem_archive", "raw");
  ASSERT_NE(raw, nullptr);
  // std::get throws std::bad_variant_access if raw is not declared as a record.
  const auto& rec = std::get<R::Ty_def::Record>(raw->decl.def);
  // Checked with ASSERT so that fields[2] is never read out of bounds.
  ASSERT_EQ(rec.fields.size(), 3u);
  EXPECT_EQ(rec.fields[2].first, "data");
  // Both sides go through show, so the check is on the printed type: string carrying the attribute
  // braxel.use_bytes with an empty value.
  EXPECT_EQ(R::Ty_expr::show(rec.fields[2].second), R::Ty_expr::show(R::Ty_expr::attrs_({{"braxel.use_bytes", ""}},
                                                                                         R::Ty_expr::cstor("string", {}))));
  const auto* t = R::find(R::global(), "Orvanex_api__In_mem_archive", "t");
  ASSERT_NE(t, nullptr);
  // t takes one parameter, yet its alias body is raw with no arguments, so the parameter does not
  // appear in the representation.
  EXPECT_EQ(t->decl.params, std::vector<std::string>{"_tyreg_poly_a"});
  EXPECT_EQ(R::Ty_expr::show(std::get<R::Ty_def::Alias>(t->decl.def).expr), R::Ty_expr::show(R::Ty_expr::cstor("raw", {})));
}

}  // namespace
