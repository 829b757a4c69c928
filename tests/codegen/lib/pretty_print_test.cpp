// The inspection printer of MIR values: every form of types, term views,
// terms, regions and their metadata, function decompositions and
// declarations, with the layout the boxes give at the default margin.
//
// Values are built in the dummy states (generation -42) so that the texts do
// not depend on how many states the process made before.
#include "codegen/lib/pretty_print.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/base/builtin.hpp"
#include "api/base/uid_set.hpp"
#include "api/base/util_braxel.hpp"
#include "api/artifact/startup.hpp"
#include "api/common/decl.hpp"
#include "api/common/fun_decomp.hpp"
#include "api/common/region.hpp"
#include "kit/common/stack.hpp"
#include "kit/top/startup.hpp"
#include "tests/codegen/lib/parse_test_util.hpp"

namespace {

using namespace conv_test;
namespace PP = orvanex::codegen::Pretty_print;
namespace pp = orvanekit::pp;
namespace R = Common::Region;
namespace Fun_def = Common::Fun_def;
namespace Decl = Common::Decl;
namespace Builtin = orvanex::api::Builtin;
namespace Void = orvanex::api::Void;

using meta = R::meta<term>;
using region = R::t_poly<term, ty>;
using decomp = orvanex::api::mir::Fun_decomp::t;
using decl = orvanex::api::mir::Decl::t;
using fun_def = Fun_def::t_poly<term, ty>;
using ty_def = Ty_view::def_poly<ty>;
using ty_decl = Ty_view::decl<Uid::t, ty, Void::t>;
using Q = orvanex::api::Util_braxel::Q::t;

// A view with sub-terms that are plain names.
using sview = Term::view<std::string, ty>;
// Lets a case name one view form with plain-name sub-terms and real types, as S<Term::If>, without
// spelling out both type arguments each time.
template <template <class, class> class F>
using S = F<std::string, ty>;

// Called at the top of most tests, so it runs many times in one process. The name and argument
// array are static, so the pointers handed to startup stay valid after it returns. The kit is
// started before orvanex.
void start() {
  static char name[] = "pretty_print_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

// Builders in the dummy states.
struct Dm : Mk {
  // The process is started before the dummy state is chosen. Every value built through this
  // builder then carries generation -42, which the expected texts hard-code.
  Dm() {
    start();
    st = Term::dummy;
  }
};

// Continuation indentation: a box that breaks puts its next field n columns in.
std::string sp(std::size_t n) { return std::string(n, ' '); }

// The text of the argument-less dummy-state type `name` printed from column c.
std::string ty_at(const std::string& name, std::size_t c) {
  // A record box breaks after its view field, and the next field lines up two columns past the
  // opening brace. For example, ty_at("int", 0) is "{ view = (Constr (int,[]));\n  generation =
  // -42 }".
  return "{ view = (Constr (" + name + ",[]));\n" + sp(c + 2) + "generation = -42 }";
}
// The applied symbol `name` at the type `tname`, printed from column c.
std::string sym_at(const std::string& name, const std::string& tname, std::size_t c) {
  // The type's record opens after "(", the name and " : ", that is name.size() + 4 columns in. For
  // example, symbol "c" at column 5 puts its type at column 10, so its generation line is indented
  // 12.
  return "(" + name + " : " + ty_at(tname, c + name.size() + 4) + ")";
}
// The dummy-state type variable `name` printed from column c.
std::string tyvar_at(const std::string& name, std::size_t c) {
  // Same layout as ty_at, with a Var view in place of an argument-less constructor.
  return "{ view = (Var " + name + ");\n" + sp(c + 2) + "generation = -42 }";
}
// A dummy-state term whose view prints as `v` (already laid out) and whose
// type prints as `ty_text(column)`, from column c.
std::string term_at(const std::string& v, const std::function<std::string(std::size_t)>& ty_text, std::size_t c,
                    const std::string& anchor = "None") {
  // The type's record opens after the two-column indent and "ty = ", at c + 7. The view, ty,
  // generation and sub_anchor fields each take their own line, in that order.
  return "{ view = " + v + ";\n" + sp(c + 2) + "ty = " + ty_text(c + 7) + ";\n" + sp(c + 2) +
         "generation = -42;\n" + sp(c + 2) + "sub_anchor = " + anchor + " }";
}
// A constant of the argument-less type `tname` whose view prints as `v`.
std::string const_at(const std::string& v, const std::string& tname, std::size_t c,
                     const std::string& anchor = "None") {
  // Forwards whatever column term_at computes for the type straight into ty_at.
  return term_at(v, [&](std::size_t k) { return ty_at(tname, k); }, c, anchor);
}

// Sub-terms of an sview are plain strings, written bare so the view's own punctuation is all that
// shows.
void pp_name(pp::Formatter& f, const std::string& s) { f.string(s); }
// Prints a string-term view with pp_name as the sub-term printer, for use with wide and pp::show.
void pp_sview(pp::Formatter& f, const sview& v) { PP::pp_term_view(pp_name, f, v); }

// Printed with a margin wide enough for every box that may stay flat.
template <class P, class T>
std::string wide(const P& p, const T& v) {
  // A fresh formatter per call, so no layout state carries between cases.
  pp::Formatter f;
  // Geometry set before printing so the flat single-line expectations hold whatever the default
  // margin is.
  f.set_geometry(190, 200);
  p(f, v);
  // Returns everything the printer wrote.
  return f.take_contents();
}

// ---- Type views ----

using tview = Ty_view::view<std::string, std::string, std::string>;

std::string show_tview(const tview& v) {
  // Each slot gets a different marker: labels "L:", variables a leading quote, types bare. The
  // expected text then shows which printer each string went through.
  auto pl = [](pp::Formatter& f, const std::string& s) { f.printf("L:%s", s); };
  auto pv = [](pp::Formatter& f, const std::string& s) { f.printf("'%s", s); };
  auto pt = [](pp::Formatter& f, const std::string& s) { f.string(s); };
  // The lambda adapts the four-printer pp_ty_view to pp::show's (formatter, value) shape.
  return pp::show([&](pp::Formatter& f, const tview& x) { PP::pp_ty_view(pl, pv, pt, f, x); }, v);
}

// The printers here do not print real types, so only start() is needed, not the dummy-state
// builder.
TEST(PrettyPrintTypeView, EachFormWithItsPrinters) {
  start();
  using TVar = Ty_view::Var<std::string, std::string, std::string>;
  using TArrow = Ty_view::Arrow<std::string, std::string, std::string>;
  using TTuple = Ty_view::Tuple<std::string, std::string, std::string>;
  using TConstr = Ty_view::Constr<std::string, std::string, std::string>;
  // Eight names of nine characters make the tuple too long for the default line, so it breaks.
  std::vector<std::string> long_items;
  for (int i = 0; i < 8; ++i) long_items.push_back("element_" + std::to_string(i));
  struct Case {
    const char* what;
    tview v;
    std::string text;
  };
  // Column arithmetic in the constructor case: "(Constr (map,[" is 14 characters, so V aligns at
  // column 14.
  const std::vector<Case> cases = {
      {"variable", TVar{"a"}, "(Var 'a)"},
      // Arrows are vertical boxes: label, argument and result one per line.
      {"arrow", TArrow{"x", "A", "B"}, "(Arrow (L:x,\n        A,\n        B))"},
      {"empty tuple", TTuple{{}}, "(Tuple [])"},
      {"tuple", TTuple{{"A", "B", "C"}}, "(Tuple [A; B; C])"},
      {"tuple too long for the line",
       TTuple{long_items},
       "(Tuple\n  [element_0;\n    element_1;\n    element_2;\n    element_3;\n    element_4;\n    element_5;\n"
       "    element_6;\n    element_7])"},
      {"constructor without arguments", TConstr{Uid::persistent("int"), {}}, "(Constr (int,[]))"},
      {"constructor with an argument", TConstr{Uid::generative("list", 3), {"A"}}, "(Constr (list/3,[A]))"},
      // The arguments stand in a vertical box, aligned after the bracket.
      {"constructor with arguments", TConstr{Uid::persistent("map"), {"K", "V"}},
       "(Constr (map,[K;\n" + sp(14) + "V]))"},
  };
  // Default geometry here (pp::show), so the breaking case reflects the default margin.
  for (const auto& c : cases) EXPECT_EQ(show_tview(c.v), c.text) << c.what;
}

// ---- Types ----

TEST(PrettyPrintType, RecordOfViewAndGeneration) {
  // Dummy-state builder: every type below prints generation -42.
  Dm m;
  EXPECT_EQ(pp::show(PP::pp_type, m.int_t()), ty_at("int", 0));
  // A type variable prints its identifier in full.
  ty a3 = Type::make(Type::dummy, Ty_view::Var<Type::unit, Type::var, Type::t>{Uid::generative("a", 3)});
  // A generative identifier prints with its number after a slash.
  EXPECT_EQ(pp::show(PP::pp_type, a3), "{ view = (Var a/3);\n  generation = -42 }");
  // The argument's record opens at column 24, so its generation line is indented 26.
  EXPECT_EQ(pp::show(PP::pp_type, m.list_t(a3)),
            "{ view = (Constr (list,[{ view = (Var a/3);\n"
            "                          generation = -42 }]));\n"
            "  generation = -42 }");
  // Arrow labels print as "()"; the view box breaks when the arrow does not fit.
  EXPECT_EQ(pp::show(PP::pp_type, m.arrow(m.int_t(), m.tc("bool"))),
            "{ view =\n    (Arrow ((),\n            " + ty_at("int", 12) + ",\n            " + ty_at("bool", 12) +
                "));\n  generation = -42 }");
}

// Uses a fresh real state instead of the dummy one, to show the generation printed is the state's
// own.
TEST(PrettyPrintType, GenerationOfARealState) {
  start();
  Type::state st = Type::create();
  ty t = Type::make(st, Ty_view::Constr<Type::unit, Type::var, Type::t>{Uid::persistent("int"), {}});
  // The expected generation is read back from st rather than written out, because it depends on
  // how many states the process made before.
  EXPECT_EQ(pp::show(PP::pp_type, t),
            "{ view = (Constr (int,[]));\n  generation = " + std::to_string(st.generation) + " }");
}

// ---- Term views ----

TEST(PrettyPrintTermView, EachFormWithItsFields) {
  // Printed with wide, so no case breaks and each expected text is a single line where the
  // sub-terms are bare names.
  Dm m;
  // One symbol of type t, shared by every case that needs a constructor, field or row key.
  sym s = m.s("c", m.tc("t"));
  struct Case {
    const char* what;
    sview v;
    std::string text;
  };
  // The column passed to sym_at is the length of the text before the symbol. For example,
  // "Construct {c = " is 15 characters, "Is_a {c = " is 10.
  const std::vector<Case> cases = {
      {"constant", S<Term::Const>{Const::t{Const::Const_z{mpz_class(5)}}}, "(Const 5)"},
      {"if", S<Term::If>{"a", "b", "c"}, "If (a, b, c)"},
      {"apply", S<Term::Apply>{"g", {"x", "y"}}, "Apply {f = g;l = [x;y]}"},
      {"apply to nothing", S<Term::Apply>{"g", {}}, "Apply {f = g;l = []}"},
      {"variable", S<Term::Var>{{Uid::generative("x", 4), m.tc("t")}},
       "(Var { id = x/4; ty = " + ty_at("t", 22) + " })"},
      {"symbol", S<Term::Sym>{s}, "(Sym " + sym_at("c", "t", 5) + ")"},
      // The labels of an inline record are never shown.
      {"construct with labels",
       S<Term::Construct>{s, {"x", "y"}, std::vector<Uid::t>{Uid::persistent("lbl_a"), Uid::persistent("lbl_b")}},
       "Construct {c = " + sym_at("c", "t", 15) + ";args = [x; y]}"},
      {"construct without arguments", S<Term::Construct>{s, {}, std::nullopt},
       "Construct {c = " + sym_at("c", "t", 15) + ";args = []}"},
      {"destruct", S<Term::Destruct>{s, 1, "x"}, "Destruct {c = " + sym_at("c", "t", 14) + ";i = 1;t = x}"},
      {"is_a", S<Term::Is_a>{s, "x"}, "Is_a {c = " + sym_at("c", "t", 10) + ";t = x}"},
      {"tuple", S<Term::Tuple>{{"x", "y"}}, "Tuple {l = [x; y]}"},
      {"field", S<Term::Field>{s, "x"}, "Field {f = " + sym_at("c", "t", 11) + ";t = x}"},
      {"tuple field", S<Term::Tuple_field>{2, "x"}, "Tuple_field {i = 2;t = x}"},
      {"record without rest", S<Term::Record>{{{s, "x"}}, std::nullopt},
       "Record {rows = [(" + sym_at("c", "t", 17) + ", x)];rest = None}"},
      {"record with rest", S<Term::Record>{{}, "r"}, "Record {rows = [];rest = (Some r)}"},
      {"case without default", S<Term::Case>{"u", {{s, "x"}}, std::nullopt},
       "Case {u = u;cases = [(" + sym_at("c", "t", 22) + ", x)];default = None}"},
      {"case with default", S<Term::Case>{"u", {}, "d"}, "Case {u = u;cases = [];default = (Some d)}"},
      {"sequence", S<Term::Sequence>{{"x", "y"}, "z"}, "Sequence ([x; y], z)"},
      {"empty sequence", S<Term::Sequence>{{}, "z"}, "Sequence ([], z)"},
  };
  // The view kind is named in the failure message so a mismatch points at its case.
  for (const auto& c : cases) EXPECT_EQ(wide(pp_sview, c.v), c.text) << c.what;
}

TEST(PrettyPrintTermView, BreaksWhenTooLongForTheLine) {
  Dm m;
  // Three 30-character names are too long for one line at the default margin, so each box below
  // breaks.
  const std::string a(30, 'a'), b(30, 'b'), c(30, 'c');
  // When it breaks, the tuple's parentheses and each argument go on their own lines, two columns
  // in.
  EXPECT_EQ(pp::show(pp_sview, sview{S<Term::If>{a, b, c}}), "If\n  (\n  " + a + ",\n  " + b + ",\n  " + c + "\n  )");
  sym s = m.s("c", m.int_t());
  // The symbol starts after "  c = ", at column 6.
  EXPECT_EQ(pp::show(pp_sview, sview{S<Term::Construct>{s, {"x", "y"}, std::nullopt}}),
            "Construct\n  {\n  c = " + sym_at("c", "int", 6) + ";\n  args = [x; y]\n  }");
  sym st = m.s("c", m.tc("t"));
  // The first row's symbol starts after "    [(" at column 6, the second after "      (" at column
  // 7.
  EXPECT_EQ(pp::show(pp_sview, sview{S<Term::Record>{{{st, "x"}, {st, "y"}}, std::nullopt}}),
            "Record\n  {\n  rows =\n    [(" + sym_at("c", "t", 6) + ", x);\n      (" + sym_at("c", "t", 7) +
                ", y)];\n  rest = None\n  }");
}

// ---- Terms ----

TEST(PrettyPrintTerm, FieldsOnTheirOwnLines) {
  Dm m;
  // A constant's whole record is laid out by const_at from column 0.
  EXPECT_EQ(pp::show(PP::pp_term, m.z(3)), const_at("(Const 3)", "int", 0));
  // Sub-terms print as terms, each on its own lines.
  EXPECT_EQ(pp::show(PP::pp_term, m.if_(m.b(true), m.z(1), m.z(2))),
            "{ view =\n    If\n      (\n      " + const_at("(Const true)", "bool", 6) + ",\n      " +
                const_at("(Const 1)", "int", 6) + ",\n      " + const_at("(Const 2)", "int", 6) +
                "\n      );\n  ty = " + ty_at("int", 7) + ";\n  generation = -42;\n  sub_anchor = None }");
}

TEST(PrettyPrintTerm, SubAnchorIsElided) {
  Dm m;
  // The sub-anchor carries the number 12345.
  term x = Term::make(m.st, Term::V::Const{Const::t{Const::Const_z{mpz_class(1)}}}, m.int_t(),
                      orvanex::api::Sub_anchor::t{{}, 12345});
  std::string out = pp::show(PP::pp_term, x);
  // The anchor prints only as "(Some ...)", not its contents.
  EXPECT_EQ(out, const_at("(Const 1)", "int", 0, "(Some ...)"));
  // The number must not appear anywhere in the output.
  EXPECT_EQ(out.find("12345"), std::string::npos);
}

TEST(PrettyPrintTerm, GenerationsOfRealStates) {
  // Mk is used instead of Dm, so the term and its type come from Mk's own states rather than the
  // dummy ones.
  Mk m;
  start();
  // Both generations are read back from m.st and its ty_st, since real generations are not fixed.
  EXPECT_EQ(pp::show(PP::pp_term, m.z(3)), "{ view = (Const 3);\n  ty = { view = (Constr (int,[]));\n" + sp(9) +
                                               "generation = " + std::to_string(m.st.ty_st.generation) +
                                               " };\n  generation = " + std::to_string(m.st.generation) +
                                               ";\n  sub_anchor = None }");
}

// ---- Regions and function decompositions ----

region plain_region(Dm& m, std::vector<std::pair<std::string, meta>> me, R::status<term, ty> status) {
  // Field order as the printed record shows it: constraints (none here), invariant (true), meta,
  // then status.
  return region{{}, m.b(true), std::move(me), std::move(status)};
}

// A decomposition of one region, printed wide.
std::string wide_region(Dm& m, std::vector<std::pair<std::string, meta>> me, R::status<term, ty> status) {
  // One function f with no arguments and a single region. Printed wide, so each region field stays
  // on one line where it fits.
  decomp d{Uid::persistent("f"), {}, {plain_region(m, std::move(me), std::move(status))}};
  return wide(PP::pp_fun_decomp, d);
}

// Each metadata form is embedded in a region and searched for as a substring, so the region's
// surrounding layout does not matter to these cases.
TEST(PrettyPrintRegion, MetadataValues) {
  Dm m;
  struct Case {
    const char* what;
    meta v;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"null", meta{R::Null{}}, "Null"},
      {"true", meta{R::Bool{true}}, "Bool true"},
      {"false", meta{R::Bool{false}}, "Bool false"},
      {"integer beyond 64 bits", meta{R::Int{mpz_class("-123456789012345678901234567890")}},
       "Int -123456789012345678901234567890"},
      {"rational", meta{R::Real{Q{mpz_class(-3), mpz_class(4)}}}, "Real -3/4"},
      {"whole rational", meta{R::Real{Q{mpz_class(7), mpz_class(1)}}}, "Real 7"},
      {"string with quote and newline", meta{R::String{"a\"b\nc"}}, "String \"a\\\"b\\nc\""},
      {"empty assoc", meta{R::Assoc<term>{}}, "Assoc {}"},
      {"assoc", meta{R::Assoc<term>{{{"x", meta{R::Null{}}}, {"y z", meta{R::Bool{false}}}}}},
       "Assoc {\"x\": Null; \"y z\": Bool false}"},
      {"empty list", meta{R::List<term>{}}, "List []"},
      {"nested list", meta{R::List<term>{{meta{R::String{"s"}}, meta{R::List<term>{{meta{R::Null{}}}}}}}},
       "List [String \"s\"; List [Null]]"},
  };
  for (const auto& c : cases) {
    // Every value is stored under key "k", and the expectation is "meta = [\"k\": TEXT];" followed
    // by a newline.
    std::string out = wide_region(m, {{"k", c.v}}, R::Unknown{});
    EXPECT_NE(out.find("meta = [\"k\": " + c.text + "];\n"), std::string::npos) << c.what << "\n" << out;
  }
  // A term value prints as a term.
  std::string out = wide_region(m, {{"k", meta{R::Term<term>{m.z(1)}}}}, R::Unknown{});
  // Only the start of the term is checked; its full layout is covered by the term tests.
  EXPECT_NE(out.find("meta = [\"k\": Term { view = (Const 1);\n"), std::string::npos) << out;
}

TEST(PrettyPrintRegion, Statuses) {
  Dm m;
  std::string out = wide_region(m, {}, R::Unknown{});
  EXPECT_NE(out.find(" status = Unknown\n"), std::string::npos) << out;
  // The failure message is quoted and its inner quotes escaped in the output.
  out = wide_region(m, {}, R::Feasibility_check_failed{"no \"model\""});
  EXPECT_NE(out.find(" status = Feasibility_check_failed \"no \\\"model\\\"\"\n"), std::string::npos) << out;
  Common::Model::t_poly<term, ty> model;
  // An otherwise default model marked representable, printed as a Feasible status.
  model.representable = true;
  // Prints the model with the same term and type printers the decomposition printer is given.
  auto pp_model = [](pp::Formatter& f, const Common::Model::t_poly<term, ty>& x) {
    Common::Model::pp_t_poly(PP::pp_term, PP::pp_type, f, x);
  };
  out = wide_region(m, {}, R::Feasible<term, ty>{model});
  // The expected status embeds the model as printed on its own with wide, so this checks the
  // embedding rather than the model's layout.
  EXPECT_NE(out.find(" status = Feasible " + wide(pp_model, model) + "\n"), std::string::npos) << out;
}

TEST(PrettyPrintFunDecomp, ThreeRegions) {
  Dm m;
  // The first region has no constraints, no metadata and status Unknown; the second has two
  // constraints, three meta entries and a failed check; the third has one of each.
  region r1{{}, m.b(true), {}, R::Unknown{}};
  region r2{{m.b(true), m.b(false)},
            m.b(false),
            {{"n", meta{R::Null{}}}, {"t", meta{R::Term<term>{m.z(1)}}}, {"b", meta{R::Bool{true}}}},
            R::Feasibility_check_failed{"oops"}};
  region r3{{m.b(false)}, m.b(true), {{"s", meta{R::String{"x"}}}}, R::Unknown{}};
  decomp d{Uid::generative("f", 7), {{Uid::persistent("x"), m.int_t()}, {Uid::generative("y", 2), m.tc("bool")}},
           {r1, r2, r3}};
  // Builders for the true and false constants at a given column, to keep the expected text's
  // column arithmetic readable.
  auto tt = [](std::size_t c) { return const_at("(Const true)", "bool", c); };
  auto ff = [](std::size_t c) { return const_at("(Const false)", "bool", c); };
  // Printed at the default margin: the region list starts with an element count, and every region
  // record breaks, each field on its own line.
  const std::string expected =
      "{ \n"
      "  f_id = f/7;\n"
      "  f_args =\n"
      "    [{ id = x; ty = " + ty_at("int", 20) + " };\n"
      "     { id = y/2; ty = " + ty_at("bool", 22) + " }];\n"
      "  regions =\n"
      "    [(3 elements)\n"
      "     { \n"
      "       constraints = [];\n"
      "       invariant =\n"
      "         " + tt(9) + ";\n"
      "       meta = [];\n"
      "       status = Unknown\n"
      "       };\n"
      "     { \n"
      "       constraints =\n"
      "         [" + tt(10) + ";\n"
      "          " + ff(10) + "];\n"
      "       invariant =\n"
      "         " + ff(9) + ";\n"
      "       meta =\n"
      "         [\"n\": Null;\n"
      "          \"t\":\n"
      "            Term\n"
      "              " + const_at("(Const 1)", "int", 14) + ";\n"
      "          \"b\": Bool true];\n"
      "       status = Feasibility_check_failed \"oops\"\n"
      "       };\n"
      "     { \n"
      "       constraints =\n"
      "         [" + ff(10) + "];\n"
      "       invariant =\n"
      "         " + tt(9) + ";\n"
      "       meta = [\"s\": String \"x\"];\n"
      "       status = Unknown\n"
      "       }]\n"
      "  }";
  EXPECT_EQ(pp::show(PP::pp_fun_decomp, d), expected);
}

TEST(PrettyPrintFunDecomp, NoArgumentsNoRegions) {
  Dm m;
  decomp d{Uid::persistent("g"), {}, {}};
  // With no regions the list still prints its count, "(0 elements)", followed by two blanks.
  EXPECT_EQ(pp::show(PP::pp_fun_decomp, d), "{ \n  f_id = g;\n  f_args = [];\n  regions = [(0 elements)  ]\n  }");
}

// ---- Declarations ----

fun_def id_fun(Dm& m) {
  // The identity on a type variable a: f/2 of type a -> a, one argument x of type a, body x, no
  // clique, a defined macro that is not from a lambda, and empty hints.
  ty a = m.tv("a");
  return fun_def{Fun_def::name_t{Uid::generative("f", 2)},
                 {{Uid::persistent("a")}, m.arrow(a, a)},
                 {{Uid::persistent("x"), a}},
                 m.var("x", a),
                 std::nullopt,
                 Fun_def::Fun_defined{true, false},
                 {}};
}

TEST(PrettyPrintDecl, DefinedFunction) {
  Dm m;
  // Every type in the expected text is the dummy-state variable a, at the column computed here.
  auto va = [](std::size_t c) { return tyvar_at("a", c); };
  const std::string expected =
      "Fun\n"
      "  { \n"
      "  f_name = f/2;\n"
      "  f_ty =\n"
      "    { params = [a];\n"
      "      ty =\n"
      "        { view =\n"
      "            (Arrow ((),\n"
      "                    " + va(20) + ",\n"
      "                    " + va(20) + "));\n"
      "          generation = -42 } };\n"
      "  f_args = [{ id = x; ty = " + va(27) + " }];\n"
      "  f_body =\n"
      "    " + term_at("(Var { id = x; ty = " + va(33) + " })", va, 4) + ";\n"
      "  f_clique = None;\n"
      "  f_kind = Fun_defined { is_macro = true; from_lambda = false };\n"
      "  f_hints = ...\n"
      "  }";
  // Default margin: the declaration breaks into one field per line, and hints always print as
  // "...".
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Fun<term, ty>{id_fun(m)}}), expected);
}

TEST(PrettyPrintDecl, FunctionKindsCliquesAndParameters) {
  Dm m;
  fun_def fd = id_fun(m);
  // Two parameters, one generative; the printed list is [a; b/1].
  fd.f_ty.params = {Uid::persistent("a"), Uid::generative("b", 1)};
  fd.f_args = {};
  fd.f_kind = Fun_def::Fun_opaque{};
  fd.f_clique = orvanex::api::Clique::t{Uid::persistent("f"), Uid::persistent("g")};
  // A timeout in the hints, which must not appear because hints print only as "...".
  fd.f_hints.f_timeout = 99;
  std::string out = wide(PP::pp_decl, decl{Decl::Fun<term, ty>{fd}});
  EXPECT_NE(out.find("\n  f_ty = { params = [a; b/1]; ty = { view = (Arrow ((),"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  f_args = [];\n"), std::string::npos) << out;
  // The clique's text is taken from its own printer, so only its embedding in "(Some ...)" is
  // checked.
  EXPECT_NE(out.find("\n  f_clique = (Some " + wide(orvanex::api::Clique::pp, *fd.f_clique) + ");\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n  f_kind = Fun_opaque;\n  f_hints = ...\n  }"), std::string::npos) << out;
  EXPECT_EQ(out.find("99"), std::string::npos) << out;

  // A builtin function kind, checked the same way: its text comes from Builtin::Fun::pp.
  Builtin::Fun::t plus{Uid::persistent("+"), orvanex::api::Builtin_data::Logic_core{"plus"}, true, true, false};
  fd.f_kind = Fun_def::Fun_builtin{plus};
  out = wide(PP::pp_decl, decl{Decl::Fun<term, ty>{fd}});
  EXPECT_NE(out.find("\n  f_kind = Fun_builtin " + wide(Builtin::Fun::pp, plus) + ";\n"), std::string::npos) << out;
}

TEST(PrettyPrintDecl, AlgebraicType) {
  Dm m;
  using Alg = Ty_view::Algebraic<Uid::t, ty, Void::t>;
  // An option-like type with two constructors. The first has no labels, arguments or doc; the
  // second has labels, two argument types and a doc with quotes in it, and the timeout is 5.
  ty_def td{Uid::persistent("option"),
            {Uid::persistent("a")},
            ty_decl{Alg{{{Uid::persistent("None"), std::nullopt, {}, std::nullopt},
                         {Uid::persistent("Some"), std::vector<Uid::t>{Uid::persistent("v"), Uid::generative("w", 5)},
                          {m.tv("a"), m.int_t()}, std::string("the \"some\"")}}}},
            std::nullopt,
            5};
  const std::string expected =
      "Ty\n"
      "  { \n"
      "  name = option;\n"
      "  params = [a];\n"
      "  decl =\n"
      "    Algebraic\n"
      "      [{ \n"
      "         c = None;\n"
      "         labels = None;\n"
      "         args = [];\n"
      "         doc = None\n"
      "         };\n"
      "       { \n"
      "         c = Some;\n"
      "         labels = (Some [v; w/5]);\n"
      "         args =\n"
      "           [" + tyvar_at("a", 12) + ";\n"
      "            " + ty_at("int", 12) + "];\n"
      "         doc = (Some \"the \\\"some\\\"\")\n"
      "         }];\n"
      "  clique = None;\n"
      "  timeout = (Some 5)\n"
      "  }";
  // The doc's quotes are escaped in the printed text, and present optional fields print as "(Some
  // ...)".
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Ty<term, ty>{td}}), expected);
}

TEST(PrettyPrintDecl, RecordType) {
  Dm m;
  using Rec = Ty_view::Record<Uid::t, ty, Void::t>;
  // A two-field record type in a one-member clique, with no timeout.
  ty_def td{Uid::persistent("point"),
            {},
            ty_decl{Rec{{{Uid::persistent("x"), m.int_t(), std::nullopt},
                         {Uid::persistent("y"), m.int_t(), std::string("vertical")}}}},
            orvanex::api::Clique::t{Uid::persistent("point")},
            std::nullopt};
  const std::string expected =
      "Ty\n"
      "  { \n"
      "  name = point;\n"
      "  params = [];\n"
      "  decl =\n"
      "    Record\n"
      "      [{ \n"
      "         f = x;\n"
      "         ty = " + ty_at("int", 14) + ";\n"
      "         doc = None\n"
      "         };\n"
      "       { \n"
      "         f = y;\n"
      "         ty = " + ty_at("int", 14) + ";\n"
      "         doc = (Some \"vertical\")\n"
      "         }];\n"
      "  clique = (Some " + pp::show(orvanex::api::Clique::pp, *td.clique) + ");\n"
      "  timeout = None\n"
      "  }";
  // The clique text is computed from its printer at the default margin, matching how the whole
  // declaration is printed.
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Ty<term, ty>{td}}), expected);
}

TEST(PrettyPrintDecl, OtherTypeDefinitions) {
  // Only start(): these definitions hold no terms or dummy-state types.
  start();
  Builtin::Ty::t int_b{Uid::persistent("int"), orvanex::api::Builtin_data::Logic_core{"int"}};
  struct Case {
    const char* what;
    ty_decl d;
    std::string text;
  };
  // The builtin type's expected text comes from its own printer; skolem and other types print just
  // their tag.
  const std::vector<Case> cases = {
      {"builtin", ty_decl{Ty_view::Builtin<Uid::t, ty, Void::t>{int_b}}, "Builtin " + wide(Builtin::Ty::pp, int_b)},
      {"skolem", ty_decl{Ty_view::Skolem<Uid::t, ty, Void::t>{}}, "Skolem"},
      {"other", ty_decl{Ty_view::Other<Uid::t, ty, Void::t>{}}, "Other"},
  };
  for (const auto& c : cases) {
    // Each case is wrapped in the same type t/9 with two parameters and timeout 30, so only the
    // decl field differs.
    ty_def td{Uid::generative("t", 9), {Uid::persistent("a"), Uid::persistent("b")}, c.d, std::nullopt, 30};
    EXPECT_EQ(wide(PP::pp_decl, decl{Decl::Ty<term, ty>{td}}),
              "Ty\n  { \n  name = t/9;\n  params = [a; b];\n  decl = " + c.text +
                  ";\n  clique = None;\n  timeout = (Some 30)\n  }")
        << c.what;
  }
}

TEST(PrettyPrintDecl, TheoremsRulesAndVerificationsArePlaceholders) {
  Dm m;
  // Theorems, rule specs and verifications all print this fixed text, whatever their contents.
  const std::string placeholder = "(* Other Decl variants not implemented yet *)";
  Common::Theorem::t_poly<term, ty> thm{id_fun(m), true, false, false, false, false, {}, false, {{}, m.b(true)}};
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Theorem<term, ty>{thm}}), placeholder);
  Common::Rule_spec::t_poly<term, ty> rs{false, true, false, id_fun(m), {}};
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Rule_spec<term, ty>{rs}}), placeholder);
  Common::Verify::t_poly<term, ty> vf{id_fun(m), false, false, std::nullopt, false, {}, std::nullopt};
  EXPECT_EQ(pp::show(PP::pp_decl, decl{Decl::Verify<term, ty>{vf}}), placeholder);
}

// ---- Depth ----

TEST(PrettyPrintDepth, DeepValuesEndInStackOverflow) {
  Dm m;
  ty deep_ty = m.int_t();
  // 300 levels of list nesting in the type, 300 of one-element tuples in the term, and 300 of
  // lists in the metadata below.
  for (int i = 0; i < 300; ++i) deep_ty = m.list_t(deep_ty);
  term deep_term = m.z(1);
  for (int i = 0; i < 300; ++i) deep_term = m.tuple_at({deep_term}, m.int_t());
  meta deep_meta{R::Null{}};
  for (int i = 0; i < 300; ++i) deep_meta = meta{R::List<term>{{deep_meta}}};
  decomp d{Uid::persistent("f"), {}, {plain_region(m, {{"k", deep_meta}}, R::Unknown{})}};
  // The values are built before the limit takes effect. While it is in scope, a depth of 100 is
  // less than any of the 300-deep values needs.
  orvanekit::common::Scoped_depth_limit limit(100);
  // failure_of gives the text of the failure the call raised; each printer, term and metadata
  // alike, ends in "Stack overflow".
  EXPECT_EQ(failure_of([&] { (void)pp::show(PP::pp_type, deep_ty); }), "Stack overflow");
  EXPECT_EQ(failure_of([&] { (void)pp::show(PP::pp_term, deep_term); }), "Stack overflow");
  EXPECT_EQ(failure_of([&] { (void)pp::show(PP::pp_fun_decomp, d); }), "Stack overflow");
}

TEST(PrettyPrintDepth, HostileNestingWithoutALimit) {
  Dm m;
  ty deep = m.int_t();
  // 200,000 nested lists and no limit set in this test: printing must still end in the "Stack
  // overflow" failure.
  for (int i = 0; i < 200000; ++i) deep = m.list_t(deep);
  EXPECT_EQ(failure_of([&] { (void)pp::show(PP::pp_type, deep); }), "Stack overflow");
}

TEST(PrettyPrintDepth, LongListsDoNotNest) {
  Dm m;
  std::vector<term> xs;
  // 5,000 siblings at a single level: the nesting depth stays shallow however long the list is.
  for (int i = 0; i < 5000; ++i) xs.push_back(m.z(i));
  term t = m.tuple_at(xs, m.int_t());
  // A limit of 20 is far below the list's length but above its depth, so the print must finish.
  orvanekit::common::Scoped_depth_limit limit(20);
  std::string out = pp::show(PP::pp_term, t);
  // The last element is present, so nothing was cut short.
  EXPECT_NE(out.find("(Const 4999)"), std::string::npos);
}

}  // namespace
