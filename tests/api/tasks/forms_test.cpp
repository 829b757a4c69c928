// The result forms' exact texts and bytes, and the order in which map and
// iteration reach the parameters: one table of samples of every form
// (proof-obligation sub-results and results, decomposition results,
// evaluation results), each printed, written, read back and written again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "api/tasks/decomp_res.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/po_res.hpp"
#include "tests/api/common/stand_in.hpp"
#include "tests/api/tasks/start.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace stand_in;
using namespace tasks_test;
namespace PT = orvanex::api::proof::Proof_term;
namespace Eval_res = orvanex::api::tasks::Eval_res;
namespace Val = orvanex::api::eval::Value;

using ResultForms = tasks_test::Suite;

// Builds an Eval anchor, which prints as "(Eval n)".
api::Anchor::t anchor(std::int64_t n) { return api::Anchor::t(api::Anchor::Eval{n}); }

// Only the obligation holds a type ("int") and the term 10, so in po_full these produce the
// trailing "t10 yint" of the map trace.
C::Proof_obligation::t_poly<term, ty> obligation() {
  return {"goal", {{C::Var::t_poly<ty>{api::Uid::generative("x", 1), "int"}}, 10},
          C::Tactic::t_poly<term, ty>(C::Tactic::Default_thm{5, std::nullopt}), false, anchor(3), std::nullopt,
          std::nullopt};
}

// One hypothesis 1, the conclusion 2, no subgoals and a result of Ok.
PR::sub_res<term> sub_ok() { return {{"f.iml", 1}, {{1}, {2}}, {}, Res::Ok<std::monostate>{}}; }
// Has no hypotheses and the conclusion 3, and two subgoals: one concluding 4, and one with
// hypothesis 5 and an empty conclusion. Its error message contains quotes, to exercise escaping.
PR::sub_res<term> sub_err() {
  return {{"f.iml", 2}, {{}, {3}}, {{{}, {4}}, {{5}, {}}}, Res::Error<std::string>{"bad \"x\""}};
}

using PO_success = PR::success<term, ty>;
using PO_error = PR::error<term, ty>;
using PO_result = PR::result<PO_success, term, ty>;

// A proof with id 7 whose conclusion has hypothesis 20 and goal 21; because the terms come in
// sequent order, the map trace shows "t21 t20".
PO_result proof_found() {
  PT::t_poly<term, ty> proof{7, {{20}, {21}}, orvanex::api::proof::View::t<term, ty, PT::t_poly<term, ty>>(
                                                  orvanex::api::proof::View::T_assume{})};
  return Res::Ok<PO_success>{PR::Proof<term, ty>{{anchor(1), proof, api::Sub_anchor::t{"g.iml", 9}}}};
}
// No_proof with an empty model, no subgoals and no sub-anchor; the model still prints as Some.
PO_result no_proof() {
  return Res::Error<PO_error>{PR::No_proof<term, ty>{{error_record("none"), C::Model::t_poly<term, ty>{}, {}, std::nullopt}}};
}

// The shallow form names its obligation only by key. Its report is compressed, and its data is
// three bytes built with an explicit length so the NUL is kept; its sub-results are one group of
// two followed by an empty group.
PR::shallow_poly<term, ty> po_shallow(PO_result res) {
  return {key("hash:po:k"), std::move(res), {1.5}, {"Report.t", true, std::string("\x00\x01\xff", 3)},
          {{sub_ok(), sub_err()}, {}}};
}
// The full form carries the whole obligation, stats of 0.25 seconds, an uncompressed one-byte
// report and a single group holding sub_err.
PR::full_poly<term, ty> po_full(PO_result res) {
  return {obligation(), std::move(res), {0.25}, {"Report.t", false, std::string("r")}, {{sub_err()}}};
}

using D_result = DR::result<DR::success<term, ty>>;
// The decomposition is of f/2 with one argument a/3 of type "bool" and no regions, which prints as
// "(0 elements)".
D_result d_ok() {
  return Res::Ok<DR::success<term, ty>>{{anchor(4), C::Fun_decomp::t_poly<term, ty>{
                                                   api::Uid::generative("f", 2),
                                                   {C::Var::t_poly<ty>{api::Uid::generative("a", 3), "bool"}}, {}}}};
}
D_result d_err() { return Res::Error<DR::error>{DR::error(DR::Error{error_record("e")})}; }

DR::shallow_poly<term, ty> d_shallow(D_result res) {
  return {key("hash:d:k"), std::move(res), {0.5}, {"Report.t", false, std::string("abc")}};
}
// The request merges the term 30 with a Get of "g". In the full form it is the only term, so the
// map trace is "ybool t30"; the report is compressed but empty, which prints as 0B.
DR::full_poly<term, ty> d_full(D_result res) {
  DT::decomp_poly<term, ty> req =
      DT::Merge<term, ty>{DT::share(DT::decomp_poly<term, ty>(DT::Term<term>{30})), DT::share(DT::decomp_poly<term, ty>(DT::Get{"g"}))};
  return {std::move(req), std::move(res), {2.0}, {"Report.t", true, std::string()}};
}

// Compile time 0.0042 and execution time 1.0 print as "4.20ms" and "1s".
Eval_res::t e_ok() {
  Val::t v(Val::V{Val::V_string<Val::t, Val::erased_closure>{"v"}});
  return {Err::result<Eval_res::success>(Res::Ok<Eval_res::success>{Eval_res::success{v}}), {0.0042, 1.0}};
}
// Times of 0.25 and 60.0 print as "250.0ms" and "1m0s".
Eval_res::t e_err() { return {Err::result<Eval_res::success>(Res::Error<Err::t>{error_record("boom")}), {0.25, 60.0}}; }

// One sample: its text, its bytes, and the text and bytes of what they read back as.
struct Sample {
  std::string name;
  std::function<std::string()> show;
  std::function<std::string()> write;
  // Checks that encoding is stable: the bytes are decoded, then encoded again.
  std::function<std::string(const std::string&)> reread;  // the bytes of the value read from the bytes
  std::function<std::string(const std::string&)> reshow;  // the text of the value read from the bytes
};

// Packs a value with its printer, writer and reader into a Sample, wiring reread and reshow
// through decode so that both start from bytes.
template <class V, class Pp, class W, class R>
Sample sample(std::string name, V v, Pp pp, W w, R r) {
  return Sample{std::move(name), [v, pp] { return pp(v); }, [v, w] { return encode(w, v); },
                [w, r](const std::string& b) { return encode(w, decode(r, b)); },
                [pp, r](const std::string& b) { return pp(decode(r, b)); }};
}

// Every name here must have an entry in wants(), because TextsAndBytes looks up the expected text
// and bytes by name.
std::vector<Sample> samples() {
  auto pp_sub = [](const PR::sub_res<term>& x) { return PR::show_sub_res(pp_term, x); };
  auto w_sub = [](Enc::t& e, const PR::sub_res<term>& x) { return PR::sub_res_to_braxel(w_term, e, x); };
  auto r_sub = [](Dec::t& d, Dec::offset o) { return PR::sub_res_of_braxel(r_term, d, o); };
  auto pp_ps = [](const PR::shallow_poly<term, ty>& x) { return PR::show_shallow_poly(pp_term, pp_ty, x); };
  auto w_ps = [](Enc::t& e, const PR::shallow_poly<term, ty>& x) { return PR::shallow_poly_to_braxel(w_term, w_ty, e, x); };
  auto r_ps = [](Dec::t& d, Dec::offset o) { return PR::shallow_poly_of_braxel(r_term, r_ty, d, o); };
  auto pp_pf = [](const PR::full_poly<term, ty>& x) { return PR::show_full_poly(pp_term, pp_ty, x); };
  auto w_pf = [](Enc::t& e, const PR::full_poly<term, ty>& x) { return PR::full_poly_to_braxel(w_term, w_ty, e, x); };
  auto r_pf = [](Dec::t& d, Dec::offset o) { return PR::full_poly_of_braxel(r_term, r_ty, d, o); };
  auto pp_ds = [](const DR::shallow_poly<term, ty>& x) { return DR::show_shallow_poly(pp_term, pp_ty, x); };
  auto w_ds = [](Enc::t& e, const DR::shallow_poly<term, ty>& x) { return DR::shallow_poly_to_braxel(w_term, w_ty, e, x); };
  auto r_ds = [](Dec::t& d, Dec::offset o) { return DR::shallow_poly_of_braxel(r_term, r_ty, d, o); };
  auto pp_df = [](const DR::full_poly<term, ty>& x) { return DR::show_full_poly(pp_term, pp_ty, x); };
  auto w_df = [](Enc::t& e, const DR::full_poly<term, ty>& x) { return DR::full_poly_to_braxel(w_term, w_ty, e, x); };
  auto r_df = [](Dec::t& d, Dec::offset o) { return DR::full_poly_of_braxel(r_term, r_ty, d, o); };
  auto pp_e = [](const Eval_res::t& x) { return Eval_res::show(x); };
  auto w_e = [](Enc::t& e, const Eval_res::t& x) { return Eval_res::to_braxel(e, x); };
  auto r_e = [](Dec::t& d, Dec::offset o) { return Eval_res::of_braxel(d, o); };
  return {
      sample("sub_res ok", sub_ok(), pp_sub, w_sub, r_sub),
      sample("sub_res error", sub_err(), pp_sub, w_sub, r_sub),
      sample("po shallow proof", po_shallow(proof_found()), pp_ps, w_ps, r_ps),
      sample("po shallow no proof", po_shallow(no_proof()), pp_ps, w_ps, r_ps),
      sample("po shallow invalid model",
             po_shallow(Res::Error<PO_error>{PR::Invalid_model<term, ty>{error_record("m"), {}}}), pp_ps, w_ps, r_ps),
      sample("po full verified",
             po_full(Res::Ok<PO_success>{PR::Verified_upto{{anchor(2), api::Upto::t(api::Upto::N_steps{3})}}}), pp_pf,
             w_pf, r_pf),
      sample("po full error", po_full(Res::Error<PO_error>{PR::Error{error_record("plain")}}), pp_pf, w_pf, r_pf),
      sample("decomp shallow ok", d_shallow(d_ok()), pp_ds, w_ds, r_ds),
      sample("decomp shallow error", d_shallow(d_err()), pp_ds, w_ds, r_ds),
      sample("decomp full ok", d_full(d_ok()), pp_df, w_df, r_df),
      sample("eval ok", e_ok(), pp_e, w_e, r_e),
      sample("eval error", e_err(), pp_e, w_e, r_e),
  };
}

// ---- Expected texts ----
// Blocks that several forms print alike, written once. Mapped values print their terms times ten (`k`) and their
// types primed; a block printed inside a deeper box is shifted right by the box's indentation.

using orvanex_test::shifted;

// A vertical bar followed by 70 dashes.
const std::string rule = "|" + std::string(70, '-');  // a sequent's line between hypotheses and conclusion

// The term n as it prints after mapping by k: for example num(10, 21) gives "210", and k = 1 gives
// the term unmapped.
std::string num(int k, int n) { return std::to_string(k * n); }

// A hypothesis prints as "H0." followed by the term, then comes the rule line, then the
// conclusion, with the sequent closed by ";".
std::string sub_ok_text(int k) {
  return "{ sub_anchor = { fname = \"f.iml\"; anchor = 1 };\n"
         "  goal =\n"
         "  \n"
         "   H0. " + num(k, 1) + "\n"
         "  " + rule + "\n"
         "   " + num(k, 2) + "\n"
         "  ; sub_goals = []; res = (Ok ()) }";
}

// With no hypotheses, the goal starts directly at the rule line; the second subgoal's empty
// conclusion prints as "false".
std::string sub_err_text(int k) {
  return "{ sub_anchor = { fname = \"f.iml\"; anchor = 2 };\n"
         "  goal =\n"
         "  \n"
         "  " + rule + "\n"
         "   " + num(k, 3) + "\n"
         "  ;\n"
         "  sub_goals =\n"
         "  [\n"
         "    " + rule + "\n"
         "     " + num(k, 4) + "\n"
         "    ;\n"
         "    \n"
         "     H0. " + num(k, 5) + "\n"
         "    " + rule + "\n"
         "     false\n"
         "    ];\n"
         "  res = (Error \"bad \\\"x\\\"\") }";
}

// The sub-results of po_shallow (sub_ok, sub_err, then an empty group) and of po_full (sub_err), closing the record.
std::string shallow_subs_text(int k) {
  // Each sub-result block is shifted 4 columns after the opening "  [[" and then 5 columns after
  // the indent on the next line, so that its continuation lines line up under its first.
  return "  sub_res =\n"
         "  [[" + shifted(sub_ok_text(k), 4) + ";\n"
         "     " + shifted(sub_err_text(k), 5) + "\n"
         "     ];\n"
         "    []]\n"
         "  }";
}
std::string full_subs_text(int k) {
  return "  sub_res =\n"
         "  [[" + shifted(sub_err_text(k), 4) + "\n"
         "     ]\n"
         "    ]\n"
         "  }";
}

// The `from` of po_full: the obligation.
std::string obligation_text(const std::string& ty, int k) {
  // ty is "int" when the value is unmapped and "int'" after mapping, and the goal prints as a pair
  // of its variable list and num(k, 10).
  return "{ from =\n"
         "  { descr = \"goal\"; goal = ([{ id = x/1; ty = " + ty + " }], " + num(k, 10) + ");\n"
         "    tactic = Default_thm {max_steps = 5; upto = None}; is_instance = false;\n"
         "    anchor = (Eval 3); timeout = None; upto = None };\n";
}

// proof_found() as a `res`.
std::string proof_found_text(int k) {
  // The proof sits three box levels deep, so its sequent lines are indented further than those of
  // a sub-result.
  return "  (Ok (Proof\n"
         "         { anchor = (Eval 1);\n"
         "           proof =\n"
         "           { id = 7;\n"
         "             concl =\n"
         "             \n"
         "              H0. " + num(k, 20) + "\n"
         "             " + rule + "\n"
         "              " + num(k, 21) + "\n"
         "             ; view = T_assume };\n"
         "           sub_anchor = (Some { fname = \"g.iml\"; anchor = 9 }) }));\n";
}

// no_proof() as a `res`.
const std::string no_proof_text =
    "  (Error (No_proof\n"
    "            { err = Error{ Kind.name = \"SomeKind\" }:\n"
    "                      none;\n"
    "              counter_model =\n"
    "              (Some { tys = []; consts = []; funs = [];\n"
    "                      representable = false; completed = false; ty_subst = []\n"
    "                      });\n"
    "              subgoals = []; sub_anchor = None }));\n";

// d_ok() as a `res`.
std::string d_ok_text(const std::string& ty) {
  // ty is "bool" when the value is unmapped and "bool'" after mapping; a decomposition has no
  // terms of its own to scale.
  return "  (Ok { anchor = (Eval 4);\n"
         "        decomp =\n"
         "        { f_id = f/2; f_args = [{ id = a/3; ty = " + ty + " }];\n"
         "          regions = [(0 elements) ] }\n"
         "        });\n";
}

const std::string po_shallow_from = "{ from = (cstore.key hash:po:k);\n";
// 1.5 seconds prints as "1.5s", and the three data bytes print only as their size.
const std::string po_shallow_stats =
    "  stats = { time_s = 1.5s };\n"
    "  report = { ty = \"Report.t\"; compressed = true; data = <data :size 3B> };\n";
// 0.25 seconds prints as "250.0ms", and the one data byte prints as 1B.
const std::string po_full_stats =
    "  stats = { time_s = 250.0ms };\n"
    "  report = { ty = \"Report.t\"; compressed = false; data = <data :size 1B> };\n";
// The unmapped Merge request of d_full; its mapped form, with 300, is written out in
// MapAndIterationOrder.
const std::string decomp_merge_from_30 =
    "{ from = (Decomp_task.Merge ((Decomp_task.Term 30), (Decomp_task.Get \"g\")));\n";

// The expected printing and the spaced uppercase hex of one sample, found by the sample's name.
struct Want {
  const char* name;
  std::string text;
  const char* hex;
};

std::vector<Want> wants() {
  return {
      {"sub_res ok",
       sub_ok_text(1),
       "B0 02 60 61 12 61 11 62 F2 F5 62 45 66 2E 69 6D 6C 11 64 F8 FC FF 03 FF 07 06"},
      {"sub_res error",
       sub_err_text(1),
       "B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 06"},
      {"po shallow proof",
       po_shallow_from + "  res =\n" + proof_found_text(1) + po_shallow_stats + shallow_subs_text(1),
       "B0 02 60 61 12 61 11 62 F2 F5 62 45 66 2E 69 6D 6C 11 64 F8 FC FF 03 FF 07 B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 62 FF 25 F9 60 62 F5 F2 63 48 52 65 70 6F 72 74 2E 74 01 53 00 01 FF 62 45 67 2E 69 6D 6C 19 61 F8 61 1F 06 61 1F 05 62 F3 F7 63 17 F4 A0 B1 11 63 F2 F7 FF 04 B0 F5 B0 F2 87 49 68 61 73 68 3A 70 6F 3A 6B 65 FB FE 31 00 00 00 00 00 00 F8 3F FF 38 FF 3D 0F"},
      {"po shallow no proof",
       po_shallow_from + "  res =\n" + no_proof_text + po_shallow_stats + shallow_subs_text(1),
       "B0 02 60 61 12 61 11 62 F2 F5 62 45 66 2E 69 6D 6C 11 64 F8 FC FF 03 FF 07 B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 62 FF 25 F9 60 62 F5 F2 63 48 52 65 70 6F 72 74 2E 74 01 53 00 01 FF 60 60 60 60 60 66 F1 F3 F5 00 00 F9 61 F7 60 70 63 44 6E 6F 6E 65 F6 02 64 44 70 72 6F 63 48 53 6F 6D 65 4B 69 6E 64 FF 07 FF 0B 64 FF 04 FF 12 FF 20 02 B0 F8 B1 F2 87 49 68 61 73 68 3A 70 6F 3A 6B 65 FB FE 31 00 00 00 00 00 00 F8 3F FF 4D FF 52 0F"},
      {"po shallow invalid model",
       po_shallow_from +
           "  res =\n"
           "  (Error (Invalid_model (Error{ Kind.name = \"SomeKind\" }:\n"
           "                           m,\n"
           "            { tys = []; consts = []; funs = []; representable = false;\n"
           "              completed = false; ty_subst = [] }\n"
           "            )));\n" +
           po_shallow_stats + shallow_subs_text(1),
       "B0 02 60 61 12 61 11 62 F2 F5 62 45 66 2E 69 6D 6C 11 64 F8 FC FF 03 FF 07 B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 62 FF 25 F9 60 62 F5 F2 63 48 52 65 70 6F 72 74 2E 74 01 53 00 01 FF 60 60 60 60 66 F1 F3 F5 00 00 F9 60 70 63 41 6D F3 02 64 44 70 72 6F 63 48 53 6F 6D 65 4B 69 6E 64 FF 04 FF 08 C2 02 FF 05 FF 15 B1 F6 87 49 68 61 73 68 3A 70 6F 3A 6B 65 FB FE 31 00 00 00 00 00 00 F8 3F FF 43 FF 48 0F"},
      {"po full verified",
       obligation_text("int", 1) +
           "  res = (Ok (Verified_upto { anchor = (Eval 2); upto = (N_steps 3) }));\n" +
           po_full_stats + full_subs_text(1),
       "B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 61 F7 61 F2 63 48 52 65 70 6F 72 74 2E 74 00 51 72 B0 13 B1 12 62 F2 F5 B2 F3 B0 F2 B1 13 C1 02 15 02 C0 02 11 A0 62 41 78 F6 62 F4 43 69 6E 74 61 F6 62 F2 1A 67 44 67 6F 61 6C F8 FF 0E 00 FF 13 02 02 65 FE FF 1B 31 00 00 00 00 00 00 D0 3F FF 3C FF 40 10"},
      {"po full error",
       obligation_text("int", 1) +
           "  res = (Error (Error Error{ Kind.name = \"SomeKind\" }:\n"
           "                        plain));\n" +
           po_full_stats + full_subs_text(1),
       "B1 47 62 61 64 20 22 78 22 61 14 60 62 F1 F4 60 61 15 62 F2 F4 62 F9 F4 61 13 60 62 F1 F4 62 45 66 2E 69 6D 6C 12 64 F8 FC FF 04 FF 1B 61 F7 61 F2 63 48 52 65 70 6F 72 74 2E 74 00 51 72 60 70 63 45 70 6C 61 69 6E F7 02 64 44 70 72 6F 63 48 53 6F 6D 65 4B 69 6E 64 FF 08 FF 0C B3 FF 04 B1 F3 B1 13 C1 02 15 02 C0 02 11 A0 62 41 78 F6 62 F4 43 69 6E 74 61 F6 62 F2 1A 67 44 67 6F 61 6C F8 FF 0E 00 FF 13 02 02 65 FE FF 1B 31 00 00 00 00 00 00 D0 3F FF 54 FF 58 10"},
      {"decomp shallow ok",
       "{ from = (cstore.key hash:d:k);\n"
           "  res =\n" + d_ok_text("bool") +
           "  stats = { time_s = 500.0ms };\n"
           "  report = { ty = \"Report.t\"; compressed = false; data = <data :size 3B> } }",
       "63 48 52 65 70 6F 72 74 2E 74 00 53 61 62 63 60 C0 02 13 A0 62 41 61 F6 62 F4 44 62 6F 6F 6C 61 F7 C0 02 12 A0 62 41 66 F6 63 F4 FB FF 0D B1 14 62 F2 F8 B0 F3 87 48 68 61 73 68 3A 64 3A 6B 64 FA FD 31 00 00 00 00 00 00 E0 3F FF 3B 0D"},
      {"decomp shallow error",
       "{ from = (cstore.key hash:d:k);\n"
       "  res = (Error (Error Error{ Kind.name = \"SomeKind\" }:\n"
       "                        e));\n"
       "  stats = { time_s = 500.0ms };\n"
       "  report = { ty = \"Report.t\"; compressed = false; data = <data :size 3B> } }",
       "63 48 52 65 70 6F 72 74 2E 74 00 53 61 62 63 60 70 63 41 65 F3 02 64 44 70 72 6F 63 48 53 6F 6D 65 4B 69 6E 64 FF 04 FF 08 B0 FF 04 B1 F3 87 48 68 61 73 68 3A 64 3A 6B 64 FA FD 31 00 00 00 00 00 00 E0 3F FF 34 0D"},
      {"decomp full ok",
       decomp_merge_from_30 + "  res =\n" + d_ok_text("bool") +
           "  stats = { time_s = 2s };\n"
           "  report = { ty = \"Report.t\"; compressed = true; data = <data :size 0B> } }",
       "63 48 52 65 70 6F 72 74 2E 74 01 50 60 C0 02 13 A0 62 41 61 F6 62 F4 44 62 6F 6F 6C 61 F7 C0 02 12 A0 62 41 66 F6 63 F4 FB FF 0D B1 14 62 F2 F8 B0 F3 B7 41 67 B1 1F 0F C4 02 F4 F8 64 F4 FD 31 00 00 00 00 00 00 00 40 FF 38 0D"},
      {"eval ok",
       "{ res = (Ok { v = (V_string \"v\") });\n"
       "  stats = { compile_time = 4.20ms; exec_time = 1s } }",
       "62 31 15 8C 4A EA 04 34 71 3F 31 00 00 00 00 00 00 F0 3F B4 41 76 B0 F3 62 F2 FF 0A 03"},
      {"eval error",
       "{ res = (Error Error{ Kind.name = \"SomeKind\" }:\n"
       "                 boom);\n"
       "  stats = { compile_time = 250.0ms; exec_time = 1m0s } }",
       "62 31 00 00 00 00 00 00 D0 3F 31 00 00 00 00 00 00 4E 40 60 70 63 44 62 6F 6F 6D F6 02 64 44 70 72 6F 63 48 53 6F 6D 65 4B 69 6E 64 FF 07 FF 0B B1 FF 04 62 F3 FF 25 03"},
  };
}

// For each sample, checks four things: its text, its bytes, that its bytes read back to the same
// text, and that reading and re-writing keeps the bytes.
TEST_F(ResultForms, TextsAndBytes) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    std::string text = s.show();
    std::string bytes = s.write();
    const Want* w = nullptr;
    // w points into this local vector, so the vector must live until the end of the iteration.
    const std::vector<Want> all = wants();
    for (const Want& x : all)
      if (s.name == x.name) w = &x;
    // An ASSERT inside the loop ends the whole test at the first sample that has no expected
    // entry.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text, w->text);
    EXPECT_EQ(hex(bytes), w->hex);
    // Reading the bytes back must print the same text as the original value.
    EXPECT_EQ(s.reshow(bytes), text);
    EXPECT_EQ(hex(s.reread(bytes)), hex(bytes));
  }
}

// What map and iteration meet, in order: "t<term>" and "y<type>".
using Trace = std::vector<std::string>;

// Runs map with recorders that multiply terms by 10 and prime types, then runs iteration on the
// original x, and returns both orders together with the printed mapped value.
template <class Map, class Iter, class X, class Show>
std::tuple<Trace, Trace, std::string> walk(const Map& map, const Iter& iter, const X& x, const Show& show) {
  Trace m, i;
  auto mapped = map(
      [&](const term& t) {
        m.push_back("t" + std::to_string(t));
        return t * 10;
      },
      [&](const ty& s) {
        m.push_back("y" + s);
        return s + "'";
      },
      x);
  iter([&](const term& t) { i.push_back("t" + std::to_string(t)); }, [&](const ty& s) { i.push_back("y" + s); }, x);
  return {m, i, show(mapped)};
}

// Joins the trace with single spaces; an empty trace gives "".
std::string joined(const Trace& t) {
  std::string s;
  for (const auto& x : t) s += (s.empty() ? "" : " ") + x;
  return s;
}

TEST_F(ResultForms, MapAndIterationOrder) {
  auto check = [](const char* name, const auto& got, const char* map_want, const char* iter_want,
                  const std::string& shown_want) {
    const auto& [m, i, shown] = got;
    SCOPED_TRACE(name);
    EXPECT_EQ(joined(m), map_want);
    EXPECT_EQ(joined(i), iter_want);
    EXPECT_EQ(shown, shown_want);
  };
  // The map visits each record's fields from last to first but keeps list elements in order: first
  // the subgoals 4 and 5 of sub_err, then its goal 3, then the proof's 21 and 20, then the
  // obligation. Iteration goes field by field from first to last.
  check("po full",
        walk([](auto f, auto g, const auto& x) { return PR::map_full_poly(f, g, x); },
             [](auto f, auto g, const auto& x) { PR::iter_full_poly(f, g, x); }, po_full(proof_found()),
             [](const auto& x) { return PR::show_full_poly(pp_term, pp_ty, x); }),
        "t4 t5 t3 t21 t20 t10 yint", "yint t10 t20 t21 t3 t4 t5",
        obligation_text("int'", 10) + "  res =\n" + proof_found_text(10) + po_full_stats + full_subs_text(10));
  // With no_proof the result holds no terms, so only the sub-result and the obligation appear, in
  // the same order as map_full_poly.
  check("po full through Full",
        walk([](auto f, auto g, const auto& x) { return PR::Full::map_t_poly(f, g, x); },
             [](auto f, auto g, const auto& x) { PR::Full::iter_t_poly(f, g, x); }, po_full(no_proof()),
             [](const auto& x) { return PR::Full::show_t_poly(pp_term, pp_ty, x); }),
        "t4 t5 t3 t10 yint", "yint t10 t3 t4 t5",
        obligation_text("int'", 10) + "  res =\n" + no_proof_text + po_full_stats + full_subs_text(10));
  // The shallow form's key holds no terms or types. Sub-results come first in the map (sub_ok's 2
  // and 1, then sub_err), but last in iteration, after the proof's 20 and 21.
  check("po shallow",
        walk([](auto f, auto g, const auto& x) { return PR::map_shallow_poly(f, g, x); },
             [](auto f, auto g, const auto& x) { PR::iter_shallow_poly(f, g, x); }, po_shallow(proof_found()),
             [](const auto& x) { return PR::show_shallow_poly(pp_term, pp_ty, x); }),
        "t2 t1 t4 t5 t3 t21 t20", "t20 t21 t1 t2 t3 t4 t5",
        po_shallow_from + "  res =\n" + proof_found_text(10) + po_shallow_stats + shallow_subs_text(10));
  // The map reaches the result's argument type before the request's term 30, and iteration reaches
  // them the other way round; in the printed form the 30 becomes 300.
  check("decomp full",
        walk([](auto f, auto g, const auto& x) { return DR::Full::map_t_poly(f, g, x); },
             [](auto f, auto g, const auto& x) { DR::Full::iter_t_poly(f, g, x); }, d_full(d_ok()),
             [](const auto& x) { return DR::show_full_poly(pp_term, pp_ty, x); }),
        "ybool t30", "t30 ybool",
        "{ from = (Decomp_task.Merge ((Decomp_task.Term 300), (Decomp_task.Get \"g\")));\n"
        "  res =\n" + d_ok_text("bool'") +
            "  stats = { time_s = 2s };\n"
            "  report = { ty = \"Report.t\"; compressed = true; data = <data :size 0B> } }");
  // An error result and a key hold no terms or types, so both traces are empty and the mapped
  // value prints exactly like the unmapped one.
  check("decomp shallow",
        walk([](auto f, auto g, const auto& x) { return DR::Shallow::map_t_poly(f, g, x); },
             [](auto f, auto g, const auto& x) { DR::Shallow::iter_t_poly(f, g, x); }, d_shallow(d_err()),
             [](const auto& x) { return DR::show_shallow_poly(pp_term, pp_ty, x); }),
        "", "",
        "{ from = (cstore.key hash:d:k);\n"
        "  res = (Error (Error Error{ Kind.name = \"SomeKind\" }:\n"
        "                        e));\n"
        "  stats = { time_s = 500.0ms };\n"
        "  report = { ty = \"Report.t\"; compressed = false; data = <data :size 3B> } }");
}

}  // namespace
