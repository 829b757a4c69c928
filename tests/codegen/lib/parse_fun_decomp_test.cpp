// Function decompositions to Python tests.
#include "codegen/lib/parse_fun_decomp.hpp"

#include <gtest/gtest.h>

#include "tests/codegen/lib/parse_test_util.hpp"

namespace {

using namespace conv_test;
namespace PF = orvanex::codegen::Parse_fun_decomp;
namespace R = Common::Region;
using region = R::t_poly<term, ty>;
using meta = R::meta<term>;
using entries = std::vector<std::pair<std::string, meta>>;
using fun_decomp = Common::Fun_decomp::t_poly<term, ty>;

// Wraps each text as a metadata string inside a metadata list, the shape expected for
// "constraints".
meta strings(const std::vector<std::string>& ss) {
  R::List<term> l;
  for (const auto& s : ss) l.items.push_back(R::String{s});
  return l;
}

// Builds the three metadata entries the converter reads: "model" maps argument names to terms,
// "model_eval" holds the expected term, and "str" holds the invariant text and the list of
// constraint texts.
entries meta_of(const std::vector<std::pair<std::string, term>>& args, const term& expected, const std::string& inv,
                const std::vector<std::string>& cs) {
  R::Assoc<term> model;
  for (const auto& [n, t] : args) model.entries.emplace_back(n, R::Term<term>{t});
  R::Assoc<term> str;
  str.entries.emplace_back("invariant", R::String{inv});
  str.entries.emplace_back("constraints", strings(cs));
  return {{"model", model}, {"model_eval", R::Term<term>{expected}}, {"str", str}};
}

// Only the metadata differs between regions in these tests; the other fields are always true,
// false and Unknown.
region region_of(Mk& m, entries e) {
  region r{{m.b(true)}, m.b(false), std::move(e), R::Unknown{}};
  return r;
}

// The function is always f with one int parameter x; the call's keyword arguments come from each
// region's model, not from this parameter list, as the y argument in the tests shows.
fun_decomp decomp(Mk& m, std::vector<region> rs) {
  return fun_decomp{Uid::persistent("f"), {{Uid::persistent("x"), m.int_t()}}, std::move(rs)};
}

// Expected JSON of an expression statement holding a string, which is how the docstring appears.
std::string docstring_json(const std::string& doc) { return "[\"ExprStmt\",{\"value\":" + jx::str(doc) + "}]"; }

// Expected JSON of assert result == expected, with no message.
std::string compare_json() {
  return "[\"Assert\",{\"test\":[\"Compare\",{\"left\":" + jx::name("result") +
         ",\"ops\":[[\"Eq\"]],\"comparators\":[" + jx::name("expected") + "]}],\"msg\":null}]";
}

// Each region gives a function test_N whose docstring is its name, a blank line and the Markdown
// list. The call passes model entries as keywords in model order, f(x=1, y="a"); result and
// expected are both annotated with the type of the expected value, int here.
TEST(ParseFunDecomp, OneTestFunctionPerRegion) {
  Mk m;
  auto fd = decomp(m, {region_of(m, meta_of({{"x", m.z(1)}, {"y", m.str("a")}}, m.z(3), "z = 1", {"x > 0", "y < 3"}))});
  auto out = PF::parse_fun_decomp(fd);
  const std::string doc = "test_1\n\n- invariant: z = 1\n- constraints:\n    - x > 0\n    - y < 3\n";
  std::string call = jx::call("f", {}, {{"x", jx::int_(1)}, {"y", jx::str("a")}});
  std::string body = docstring_json(doc) + "," + jx::ann(jx::name("result"), jx::name("int"), call) + "," +
                     jx::ann(jx::name("expected"), jx::name("int"), jx::int_(3)) + "," + compare_json();
  EXPECT_EQ(json_of(out), "[[\"FunctionDef\",{\"name\":\"test_1\",\"args\":" + jx::no_args + ",\"body\":[" + body +
                              "],\"decorator_list\":[],\"returns\":null,\"type_comment\":null,\"type_params\":[]}]]");
}

// An empty expected list is not annotated, and with an empty model neither is the result; the call
// then has no arguments.
TEST(ParseFunDecomp, EmptyExpectedListIsNotAnnotated) {
  Mk m;
  auto fd = decomp(m, {region_of(m, meta_of({}, m.list({}, m.int_t()), "true", {}))});
  auto out = PF::parse_fun_decomp(fd);
  ASSERT_EQ(out.size(), 1U);
  const auto* def = out[0].get_if<A::FunctionDef>();
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->v->body.size(), 4U);
  EXPECT_EQ(json_of(def->v->body[0]), docstring_json("test_1\n\n- invariant: true\n- constraints:\n"));
  EXPECT_EQ(json_of(def->v->body[1]), jx::assign(jx::name("result"), jx::call("f", {})));
  EXPECT_EQ(json_of(def->v->body[2]), jx::assign(jx::name("expected"), "[\"List\",{\"elts\":[],\"ctx\":[\"Load\"]}]"));
}

// Tests are numbered from 1 in region order; expected values 10 and 20 check that the regions are
// not reordered.
TEST(ParseFunDecomp, RegionsInOrder) {
  Mk m;
  auto fd = decomp(m, {region_of(m, meta_of({{"x", m.z(1)}}, m.z(10), "a", {})),
                       region_of(m, meta_of({{"x", m.z(2)}}, m.z(20), "b", {}))});
  auto out = PF::parse_fun_decomp(fd);
  ASSERT_EQ(out.size(), 2U);
  for (int i = 0; i < 2; ++i) {
    const auto* def = out[i].get_if<A::FunctionDef>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->v->name, "test_" + std::to_string(i + 1));
    EXPECT_EQ(json_of(def->v->body[2]), jx::ann(jx::name("expected"), jx::name("int"), jx::int_(10 * (i + 1))));
  }
  // With no regions the plain form gives no statements at all.
  EXPECT_TRUE(PF::parse_fun_decomp(decomp(m, {})).empty());
}

// The dictionary form is one annotated assignment, tests: dict[str, dict[str, Any]], with a test_N
// key per region holding input_kwargs in model order (y before x) and expected. With no regions it
// is still one statement, holding an empty dict.
TEST(ParseFunDecomp, AsDict) {
  Mk m;
  auto fd = decomp(m, {region_of(m, meta_of({{"y", m.z(1)}, {"x", m.b(true)}}, m.z(10), "a", {"c"})),
                       region_of(m, meta_of({}, m.str("s"), "b", {}))});
  auto out = PF::parse_fun_decomp(fd, true);
  std::string annot =
      jx::sub(jx::name("dict"),
              jx::tuple({jx::name("str"), jx::sub(jx::name("dict"), jx::tuple({jx::name("str"), jx::name("Any")}))}));
  auto entry = [](const std::string& kwargs, const std::string& expected) {
    return jx::dict({{jx::str("input_kwargs"), kwargs}, {jx::str("expected"), expected}});
  };
  std::string value = jx::dict(
      {{jx::str("test_1"),
        entry(jx::dict({{jx::str("y"), jx::int_(1)}, {jx::str("x"), jx::cst("[\"Bool\",true]")}}), jx::int_(10))},
       {jx::str("test_2"), entry(jx::dict({}), jx::str("s"))}});
  EXPECT_EQ(json_of(out), "[" + jx::ann(jx::name("tests"), annot, value) + "]");
  EXPECT_EQ(json_of(PF::parse_fun_decomp(decomp(m, {}), true)),
            "[" + jx::ann(jx::name("tests"), annot, jx::dict({})) + "]");
}

// A decomposition handed over converts as a borrowed one does, in both
// forms, and gives its regions up.
TEST(ParseFunDecomp, HandedOverConvertsTheSame) {
  Mk m;
  auto fd = decomp(m, {region_of(m, meta_of({{"x", m.z(1)}, {"y", m.str("a")}}, m.z(3), "z = 1", {"x > 0"})),
                       region_of(m, meta_of({}, m.list({}, m.int_t()), "true", {})),
                       region_of(m, meta_of({{"x", m.z(2)}}, m.str("s"), "b", {"c", "d"}))});
  for (bool as_dict : {false, true}) {
    // A fresh copy is made on each pass because the moved-from copy loses its regions, while fd
    // must stay whole for the borrowed call.
    auto handed = fd;
    const std::string borrowed = json_of(PF::parse_fun_decomp(fd, as_dict));
    EXPECT_EQ(json_of(PF::parse_fun_decomp(std::move(handed), as_dict)), borrowed) << as_dict;
    EXPECT_TRUE(handed.regions.empty());  // NOLINT: released on purpose
    EXPECT_EQ(fd.regions.size(), 3U);
  }
}

// A metadata entry of the wrong kind fails with a "Never:" message naming it, while a missing key
// fails with Not_found. replace overwrites every entry with the given key, replace_str does the
// same inside the "str" entry, and drop removes the key.
TEST(ParseFunDecomp, MetadataShapes) {
  Mk m;
  term one = m.z(1);
  auto base = [&] { return meta_of({{"x", one}}, one, "inv", {"c1"}); };
  auto replace = [](entries e, const std::string& key, meta v) {
    for (auto& [k, x] : e)
      if (k == key) x = v;
    return e;
  };
  auto replace_str = [&](const std::string& key, meta v) {
    entries e = base();
    for (auto& [k, x] : e)
      if (k == "str") {
        auto& s = std::get<R::Assoc<term>>(x);
        for (auto& [k2, y] : s.entries)
          if (k2 == key) y = v;
      }
    return e;
  };
  auto drop = [](entries e, const std::string& key) {
    std::erase_if(e, [&](const auto& kv) { return kv.first == key; });
    return e;
  };
  // The model value is a plain integer rather than a term, so the model's shape is right but the
  // value is not.
  R::Assoc<term> bad_model;
  bad_model.entries.emplace_back("x", R::Int{mpz_class(1)});
  R::List<term> bad_constraints;
  // The first constraint is valid, so the failure comes from the second item, which is a term
  // instead of a string.
  bad_constraints.items.push_back(R::String{"ok"});
  bad_constraints.items.push_back(R::Term<term>{one});
  struct Case {
    const char* what;
    entries e;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"model not an assoc", replace(base(), "model", R::Term<term>{one}), "Failure: Never: model should be an Assoc"},
      {"model value not a term", replace(base(), "model", bad_model),
       "Failure: Never: values of model assoc should be a term"},
      {"model_eval not a term", replace(base(), "model_eval", R::Null{}),
       "Failure: Never: model_eval should be a term"},
      {"str not an assoc", replace(base(), "str", R::String{"x"}), "Failure: Never: meta_str should be an Assoc"},
      {"invariant not a string", replace_str("invariant", R::Bool{true}),
       "Failure: Never: invariant should be a meta string"},
      {"constraints a string", replace_str("constraints", R::String{"x > 0"}),
       "Failure: Never: constraints should be a meta list"},
      {"a constraint a term", replace_str("constraints", bad_constraints),
       "Failure: Never: constraint should be a meta string"},
      {"no model", drop(base(), "model"), "Not_found"},
      {"no model_eval", drop(base(), "model_eval"), "Not_found"},
      {"no str", drop(base(), "str"), "Not_found"},
      {"no invariant", replace(base(), "str", R::Assoc<term>{{{"constraints", strings({})}}}), "Not_found"},
      {"no constraints", replace(base(), "str", R::Assoc<term>{{{"invariant", R::String{"i"}}}}), "Not_found"},
  };
  // Each case is a single region, so its failure is the only one that can be reported.
  for (const auto& c : cases) {
    auto fd = decomp(m, {region_of(m, c.e)});
    EXPECT_EQ(failure_of([&] { PF::parse_fun_decomp(fd); }), c.failure) << c.what;
  }
}

// The duplicate keys come after the first set, and an unknown key comes first. The first entry of
// each key is used and unknown keys are skipped, so the later expected value, a variable the
// converter refuses, is never converted.
TEST(ParseFunDecomp, FirstEntryOfAKeyCounts) {
  Mk m;
  entries e = meta_of({{"x", m.z(1)}}, m.z(2), "first", {});
  entries later = meta_of({{"other", m.z(9)}}, m.var("v", m.int_t()), "second", {"ignored"});
  e.insert(e.end(), later.begin(), later.end());
  e.insert(e.begin(), {"unrelated", R::Null{}});
  auto out = PF::parse_fun_decomp(decomp(m, {region_of(m, e)}));
  auto data = PF::parse_region(region_of(m, e));
  EXPECT_EQ(data.invariant, "first");
  EXPECT_TRUE(data.constraints.empty());
  ASSERT_EQ(data.args.size(), 1U);
  EXPECT_EQ(data.args[0].first, "x");
  EXPECT_EQ(py(PF::parse_term(data.expected).value().value), "2");
  EXPECT_EQ(out.size(), 1U);
}

// All metadata is read before any term is converted, and every region's
// arguments before any expected value.
TEST(ParseFunDecomp, OrderOfFailures) {
  // bad_arg has an unconvertible real argument, bad_expected an unconvertible variable as expected
  // value, and bad_meta a malformed model. In the first call the later region's metadata error
  // wins; in the second the later region's argument error wins over the earlier expected error.
  // The dictionary form converts expected values as well.
  Mk m;
  region bad_arg = region_of(m, meta_of({{"x", m.real_approx("1.5")}}, m.z(1), "i", {}));
  region bad_expected = region_of(m, meta_of({{"x", m.z(1)}}, m.var("v", m.int_t()), "i", {}));
  region bad_meta = region_of(m, {{"model", R::Null{}}});
  EXPECT_EQ(failure_of([&] {
              PF::parse_fun_decomp(decomp(m, {bad_arg, bad_meta}));
            }),
            "Failure: Never: model should be an Assoc");
  EXPECT_EQ(failure_of([&] {
              PF::parse_fun_decomp(decomp(m, {bad_expected, bad_arg}));
            }),
            "Failure: unhandled const 1.5");
  EXPECT_EQ(failure_of([&] { PF::parse_fun_decomp(decomp(m, {bad_expected}), true); }),
            "Failure: case other than const, construct, or apply");
}

// indent drops leading space, tab, newline, carriage return and form feed but not a vertical tab,
// keeps trailing space, and adds n spaces, so empty text becomes n spaces. Each constraint line is
// indented four spaces, and extra lines of a text get no indent.
TEST(ParseFunDecomp, Texts) {
  EXPECT_EQ(PF::indent(4, "- x"), "    - x");
  EXPECT_EQ(PF::indent(2, " \t\n\r\fx y "), "  x y ");
  EXPECT_EQ(PF::indent(0, "\vx"), "\vx");
  EXPECT_EQ(PF::indent(3, ""), "   ");
  EXPECT_EQ(PF::format_invariant_constraints_as_markdown_list("z = 1", {"x > 0", "y < 3"}),
            "- invariant: z = 1\n- constraints:\n    - x > 0\n    - y < 3\n");
  EXPECT_EQ(PF::format_invariant_constraints_as_markdown_list("a\nb", {}), "- invariant: a\nb\n- constraints:\n");
  // A constraint's text is kept as it is (the "- " in front leaves nothing to strip).
  EXPECT_EQ(PF::format_invariant_constraints_as_markdown_list("i", {"  spaced\nnext"}),
            "- invariant: i\n- constraints:\n    -   spaced\nnext\n");
}

// The YAML uses block lists, flow [] when empty, and quotes texts YAML would misread, such as
// true. With the fence flag the text is wrapped in a yaml code fence and has no final newline.
TEST(ParseFunDecomp, YamlText) {
  EXPECT_EQ(PF::format_invariant_constraints_as_yaml_string("z = 1", {"x > 0", "y < 3"}),
            "invariant: z = 1\nconstraints:\n- x > 0\n- y < 3\n");
  EXPECT_EQ(PF::format_invariant_constraints_as_yaml_string("z = 1", {"x > 0"}, true),
            "```yaml\ninvariant: z = 1\nconstraints:\n- x > 0\n```");
  EXPECT_EQ(PF::format_invariant_constraints_as_yaml_string("true", {}), "invariant: 'true'\nconstraints: []\n");
  // Texts that YAML would read otherwise are quoted.
  std::string y = PF::format_invariant_constraints_as_yaml_string("a: b", {"- x", "#c"});
  EXPECT_EQ(y, "invariant: 'a: b'\nconstraints:\n- '- x'\n- '#c'\n");
}

// Duplicates are removed by content, not identity: s1_again is a separate value equal to s1. First
// occurrences keep their order, so [s1, s2, s1, s2, s1] gives [s1, s2].
TEST(ParseFunDecomp, UniqStmts) {
  auto s1 = A::mk_assign(A::mk_name_expr("a"), std::nullopt, A::mk_string_expr("x"));
  auto s2 = A::mk_assign(A::mk_name_expr("b"), std::nullopt, A::mk_string_expr("x"));
  auto s1_again = A::mk_assign(A::mk_name_expr("a"), std::nullopt, A::mk_string_expr("x"));
  auto out = PF::uniq_stmts({s1, s2, s1_again, s2, s1});
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(json_of(out), json_of(std::vector<A::stmt>{s1, s2}));
  EXPECT_TRUE(PF::uniq_stmts({}).empty());
}

// Covers a constructor argument, a map, a tuple, a quoted invariant and a multi-line constraint;
// both output forms must pass the Python check.
TEST(ParseFunDecomp, OutputIsPython) {
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  Mk m;
  auto o = m.tc("option", {m.int_t()});
  auto fd = decomp(m, {region_of(m, meta_of({{"x", m.z(1)}, {"y", m.cons("Some", {m.z(2)}, o)}},
                                            m.list({m.z(3)}, m.int_t()), "x > 0 \"quoted\"", {"y <> None", "a\nb"})),
                       region_of(m, meta_of({}, m.list({}, m.int_t()), "true", {})),
                       region_of(m, meta_of({{"m", m.map(m.z(0), {{m.z(1), m.z(2)}}, m.int_t(), m.int_t())}},
                                            m.tuple({m.z(1), m.str("s")}), "i", {"c"}))});
  EXPECT_EQ(pycheck(PF::parse_fun_decomp(fd), "fun_decomp"), "");
  EXPECT_EQ(pycheck(PF::parse_fun_decomp(fd, true), "fun_decomp_dict"), "");
}

}  // namespace
