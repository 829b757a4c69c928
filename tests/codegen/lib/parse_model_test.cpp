// Models to one Python assignment.
#include "codegen/lib/parse_model.hpp"

#include <gtest/gtest.h>

#include "tests/codegen/lib/parse_test_util.hpp"

namespace {

using namespace conv_test;
namespace PM = orvanex::codegen::Parse_model;
using model = PM::model;

// Each constant's symbol is given the type of its value.
model with_consts(Mk& m, std::vector<std::pair<std::string, term>> consts) {
  model md;
  for (auto& [n, v] : consts) md.consts.emplace_back(m.s(n, v->ty), v);
  return md;
}

TEST(ParseModel, OneConstant) {
  Mk m;
  // An integer constant becomes one assignment annotated int.
  auto out = PM::parse_model(with_consts(m, {{"x", m.z(5)}}));
  EXPECT_EQ(json_of(out), "[" + jx::ann(jx::name("x"), jx::name("int"), jx::int_(5)) + "]");
}

TEST(ParseModel, EmptyListHasNoAnnotation) {
  Mk m;
  // As with decomposition results, an empty list is assigned without an annotation.
  auto out = PM::parse_model(with_consts(m, {{"xs", m.list({}, m.int_t())}}));
  EXPECT_EQ(json_of(out), "[" + jx::assign(jx::name("xs"), "[\"List\",{\"elts\":[],\"ctx\":[\"Load\"]}]") + "]");
}

TEST(ParseModel, MapConstant) {
  Mk m;
  // A map becomes defaultdict[(key, value)], built from a lambda returning the default and a dict
  // of the explicit entries, here 1 -> 10 with default 0.
  auto md = with_consts(m, {{"m", m.map(m.z(0), {{m.z(1), m.z(10)}}, m.int_t(), m.int_t())}});
  auto out = PM::parse_model(md);
  std::string lambda = "[\"Lambda\",{\"args\":" + jx::no_args + ",\"body\":" + jx::int_(0) + "}]";
  EXPECT_EQ(json_of(out),
            "[" +
                jx::ann(jx::name("m"), jx::sub(jx::name("defaultdict"), jx::tuple({jx::name("int"), jx::name("int")})),
                        jx::call("defaultdict", {lambda, jx::dict({{jx::int_(1), jx::int_(10)}})})) +
                "]");
}

// Only the constants count: types, functions and flags are not looked at.
TEST(ParseModel, OtherPartsIgnored) {
  // The function's body is a variable, which would be refused if it were converted, so success
  // shows the function table is never read.
  Mk m;
  auto md = with_consts(m, {{"b", m.b(false)}});
  md.representable = true;
  md.completed = true;
  md.ty_subst.emplace_back(Uid::persistent("a"), m.arrow(m.int_t(), m.int_t()));
  md.funs.emplace_back(m.s("f", m.arrow(m.int_t(), m.int_t())),
                       Common::Model::fi<term, ty>{{}, m.int_t(), {}, m.var("junk", m.int_t())});
  EXPECT_EQ(json_of(PM::parse_model(md)),
            "[" + jx::ann(jx::name("b"), jx::name("bool"), jx::cst("[\"Bool\",false]")) + "]");
}

// Fewer or more than one constant is refused. In the three-constant case the first value is a real
// that would fail on its own, yet the count message comes out, so the count is checked first. A
// real, a variable, an integer too large for the conversion and a tuple holding an untyped empty
// list each fail with their own text.
TEST(ParseModel, Refusals) {
  Mk m;
  EXPECT_EQ(failure_of([&] { PM::parse_model(model{}); }), "Failure: No constants\n");
  // The count is checked before any value is looked at.
  auto three = with_consts(m, {{"a", m.real_approx("1")}, {"b", m.z(1)}, {"c", m.z(2)}});
  EXPECT_EQ(failure_of([&] { PM::parse_model(three); }), "Failure: more than 1 const, not supported\n len = 3");
  EXPECT_EQ(failure_of([&] {
              PM::parse_model(with_consts(m, {{"r", m.real_approx("3.14")}}));
            }),
            "Failure: unhandled const 3.14");
  EXPECT_EQ(failure_of([&] {
              PM::parse_model(with_consts(m, {{"v", m.var("y", m.int_t())}}));
            }),
            "Failure: case other than const, construct, or apply");
  EXPECT_EQ(failure_of([&] {
              PM::parse_model(with_consts(m, {{"big", m.zbig("9223372036854775807")}}));
            }),
            "Z.Overflow");
  EXPECT_EQ(failure_of([&] {
              PM::parse_model(with_consts(m, {{"t", m.tuple({m.list({}, m.int_t())})}}));
            }),
            "Invalid_argument: Tuple element has no type annotation");
}

// Unpacking returns the only constant's symbol and the very same term object, not a copy, as
// same() checks.
TEST(ParseModel, UnpackModel) {
  Mk m;
  auto md = with_consts(m, {{"k", m.z(7)}});
  auto [s, t] = PM::unpack_model(md);
  EXPECT_EQ(s.sym.id.name(), "k");
  EXPECT_TRUE(t.same(md.consts[0].second));
}

// Each value becomes a model named x, and all assignments go into one module: an int, an empty
// list, a map with a string default and a record.
TEST(ParseModel, OutputIsPython) {
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  Mk m;
  std::vector<A::stmt> all;
  for (auto t : {m.z(5), m.list({}, m.int_t()), m.map(m.str("d"), {{m.z(1), m.str("one")}}, m.int_t(), m.tc("string")),
                 m.record({{"x", m.z(1)}}, m.tc("point"))})
    for (auto& s : PM::parse_model(with_consts(m, {{"x", t}}))) all.push_back(s);
  EXPECT_EQ(pycheck(all, "model"), "");
}

}  // namespace
