// Statements made by the builders are valid Python: their JSON form is handed
// to tests/tools/pycheck.py, which rebuilds Python's own syntax tree from it
// and compiles it.  Skipped where python3 is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/codegen/lib/ast_test_util.hpp"

namespace {

using namespace ast_test;
using A::expr;
using A::stmt;

// std::system returns 0 only when the shell ran python3 and "import ast" succeeded. All output of
// that check is discarded.
bool have_python() { return std::system("python3 -c 'import ast' >/dev/null 2>&1") == 0; }

std::string temp_path(const char* tag) {
  // The process id keeps test processes running at the same time from sharing a file. The tag
  // separates the calls made within one test.
  return std::string(::testing::TempDir()) + "pycheck_" + tag + "_" + std::to_string(::getpid()) + ".json";
}

// status is the checker's exit code, or -1 when it did not exit normally. errors is whatever it
// wrote to stderr.
struct Check {
  int status;
  std::string errors;
};

// Runs the checker on a document; its exit status and what it printed.
Check pycheck(const std::string& document, const char* tag) {
  std::string in = temp_path(tag);
  std::string err = in + ".err";
  {
    // The scope closes the stream, so the document is flushed to disk before python3 reads it.
    std::ofstream f(in, std::ios::binary);
    f << document;
  }
  // Both paths are single-quoted for the shell. Only stderr is redirected, so errors holds just
  // the checker's messages.
  std::string cmd = std::string("python3 '") + ORVANEX_SOURCE_DIR + "/tests/tools/pycheck.py' '" + in + "' 2>'" +
                    err + "'";
  int rc = std::system(cmd.c_str());
  std::ifstream e(err);
  std::stringstream ss;
  ss << e.rdbuf();
  // Both temporary files are removed once stderr has been read, whatever the outcome.
  std::remove(in.c_str());
  std::remove(err.c_str());
  // std::system returns a wait status. When the checker was ended by a signal, status becomes -1
  // and so fails the == 0 and == 1 checks.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

std::vector<stmt> builder_statements() {
  using A::TypeApp;
  using A::TypeName;
  std::vector<stmt> out;
  // The statements cover dataclasses with and without type parameters and unions of several
  // members and of one. They also cover tuple annotations of two, one and zero elements, plus
  // escaped strings, special floats, bytes, defaultdicts and test functions.
  out.push_back(A::mk_assign(name("a"), std::nullopt, A::mk_dataclass_value("TypeVar", {A::mk_string_expr("a")}, {})));
  out.push_back(A::mk_dataclass_def("Empty", {}, {}));
  out.push_back(A::mk_dataclass_def(
      "Pair", {"a", "b"},
      {{"fst", TypeName{"a"}},
       {"snd", TypeApp{"list", {TypeApp{"dict", {TypeName{"str"}, TypeName{"b"}}}}}},
       {"trd", TypeApp{"tuple", {TypeName{"int"}, TypeName{"bool"}, TypeName{"float"}}}}}));
  out.push_back(A::mk_dataclass_def("One", {"a"}, {{"arg0", TypeName{"a"}}}));
  out.push_back(A::mk_union_def("Shape", {name("Empty"), name("Pair"), name("One")}));
  out.push_back(A::mk_union_def("Alone", {name("One")}));

  std::vector<expr> bits;
  // Eight booleans are built into the list that char_expr_of_bool_list_expr turns into a single
  // expression.
  for (bool b : {false, true, false, false, false, false, false, true}) bits.push_back(A::mk_bool_expr(b));
  out.push_back(A::mk_assign(name("c"), name("str"), A::char_expr_of_bool_list_expr(bits)));
  out.push_back(A::mk_assign(name("t"), A::tuple_annot_of_annots({name("int"), name("str")}),
                             A::tuple_of_exprs({int_c(-5), A::mk_string_expr("q\"\\\n\t\x01")})));
  out.push_back(A::mk_assign(name("u"), A::tuple_annot_of_annots({name("int")}), A::tuple_of_exprs({int_c(1)})));
  out.push_back(A::mk_assign(name("e"), A::tuple_annot_of_annots({}), A::tuple_of_exprs({})));
  out.push_back(A::mk_assign(name("l"), A::type_annot_of_type_expr(TypeApp{"list", {TypeName{"int"}}}),
                             A::cons_list_expr(int_c(1), A::list_of_exprs({int_c(2), int_c(3)}))));
  out.push_back(A::mk_assign(name("n"), std::nullopt, A::empty_list_expr()));
  // -0.0, infinity and NaN are included because their text forms are not ordinary digits.
  out.push_back(A::mk_assign(
      name("f"), name("list"),
      A::list_of_exprs({float_c(0.5), float_c(-0.0), float_c(1e300), float_c(std::numeric_limits<double>::infinity()),
                        float_c(std::numeric_limits<double>::quiet_NaN())})));
  out.push_back(A::mk_assign(name("b"), std::nullopt,
                             A::Constant{A::constant{A::Bytes{std::string("\0x\x7f", 3)}, std::nullopt}}));
  out.push_back(A::mk_assign(name("none"), std::nullopt, A::Constant{A::constant{A::Unit{}, std::nullopt}}));
  out.push_back(A::mk_assign(name("m"), A::mk_defaultdict_type_annotation("int", "str"),
                             A::mk_defaultdict_value(A::mk_string_expr(""), {{int_c(1), A::mk_string_expr("x")},
                                                                            {int_c(2), A::mk_string_expr("y")}})));
  // A defaultdict with no entries, given only its default value.
  out.push_back(A::mk_assign(name("m0"), std::nullopt, A::mk_defaultdict_value(int_c(0), {})));
  out.push_back(A::mk_assign(name("g"), A::mk_generic_type_annot("Pair", {"int", "str"}),
                             A::mk_dataclass_value("Pair", {int_c(1)}, {{"snd", A::empty_list_expr()},
                                                                        {"trd", A::tuple_of_exprs({})}})));
  out.push_back(A::mk_assign(name("h"), A::type_annot_of_chained_generic_types({"list", "int"}), A::empty_list_expr()));
  out.push_back(A::mk_assert_eq(int_c(1), int_c(1)));
  out.push_back(A::mk_test_function_def("test_f_0", "f", "Region 0:\n  x > 0", {{"x", int_c(1)}, {"y", str_c("s")}},
                                        name("int"), int_c(2)));
  out.push_back(A::mk_test_function_def("test_f_1", "f", std::nullopt, {}, std::nullopt, A::mk_bool_expr(true)));
  out.push_back(A::mk_test_data_dict({"test_0", "test_1"}, {{{"x", int_c(1)}}, {}}, {int_c(2), A::mk_string_expr("e")}));
  return out;
}

// Wraps the statements' JSON in one array. The compact form gets a trailing newline; the pretty
// form is used as returned. The checker must accept both forms.
std::string document(const std::vector<stmt>& stmts, bool pretty) {
  J::array a;
  for (const auto& s : stmts) a.push_back(A::stmt_to_yojson(s));
  J::t doc = J::list(std::move(a));
  return pretty ? J::pretty_string(doc) : J::compact_string(doc) + "\n";
}

TEST(AstPycheck, BuilderOutputCompiles) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  auto stmts = builder_statements();
  Check compact = pycheck(document(stmts, false), "compact");
  EXPECT_EQ(compact.status, 0) << compact.errors;
  Check pretty = pycheck(document(stmts, true), "pretty");
  EXPECT_EQ(pretty.status, 0) << pretty.errors;
  // An empty array, meaning no statements, must also be accepted.
  Check empty = pycheck("[]", "empty");
  EXPECT_EQ(empty.status, 0) << empty.errors;
}

TEST(AstPycheck, CheckerRefusesMalformedDocuments) {
  if (!have_python()) GTEST_SKIP() << "python3 is not installed";
  // Each document breaks one rule. The rules are an unknown constructor name, an empty targets
  // list, a non-integer Int, a non-string id, an extra field, an id that is not an identifier, a
  // keyword used as an id, and a top level that is not an array.
  const char* bad[] = {
      R"([["Pas"]])",
      R"([["Assign", {"targets": [], "value": ["Constant", {"value": ["Int", 1], "kind": null}]}]])",
      R"([["ExprStmt", {"value": ["Constant", {"value": ["Int", 1.5], "kind": null}]}]])",
      R"([["ExprStmt", {"value": ["Name", {"id": 3, "ctx": ["Load"]}]}]])",
      R"([["ExprStmt", {"value": ["Name", {"id": "x", "ctx": ["Load"], "extra": 1}]}]])",
      R"([["ExprStmt", {"value": ["Name", {"id": "not valid", "ctx": ["Load"]}]}]])",
      R"([["ExprStmt", {"value": ["Name", {"id": "class", "ctx": ["Load"]}]}]])",
      R"({"not": "an array"})",
  };
  for (const char* doc : bad) {
    Check c = pycheck(doc, "bad");
    EXPECT_EQ(c.status, 1) << doc;
    // The checker must reject each one with exit status 1 and a message prefixed "pycheck: ".
    EXPECT_NE(c.errors.find("pycheck: "), std::string::npos) << c.errors;
  }
}

}  // namespace
