// Type declarations to Python type definitions.
#include "codegen/lib/parse_decl.hpp"

#include <gtest/gtest.h>

#include "tests/codegen/lib/parse_test_util.hpp"

namespace {

using namespace conv_test;
namespace PD = orvanex::codegen::Parse_decl;
using PD::adt_row;
using PD::rec_row;
using decl_t = Ty_view::decl<Uid::t, ty, orvanex::api::Void::t>;
using Alg = Ty_view::Algebraic<Uid::t, ty, orvanex::api::Void::t>;
using Rec = Ty_view::Record<Uid::t, ty, orvanex::api::Void::t>;

// Builds a constructor row whose name and optional labels become persistent identifiers; with no
// labels the converter names fields by position (arg0, arg1, ...), and with labels the field names
// are the labels, paired one to one with the argument types.
adt_row row(const std::string& c, std::vector<ty> args, std::optional<std::vector<std::string>> labels = std::nullopt) {
  std::optional<std::vector<Uid::t>> ls;
  if (labels) {
    ls.emplace();
    for (const auto& l : *labels) ls->push_back(Uid::persistent(l));
  }
  return adt_row{Uid::persistent(c), std::move(ls), std::move(args), std::nullopt};
}

// Wraps a type definition as a Ty declaration; the parameter identifiers are pushed in the given
// order, which is the order the TypeVar statements come out in.
PD::decl ty_decl(const std::string& name, const std::vector<std::string>& params, decl_t d) {
  Ty_view::def_poly<ty> def{Uid::persistent(name), {}, std::move(d), std::nullopt, std::nullopt};
  for (const auto& p : params) def.params.push_back(Uid::persistent(p));
  return PD::decl{Common::Decl::Ty<term, ty>{std::move(def)}};
}

// Expected JSON of the Generic base: one parameter is subscripted bare, two or more as a tuple, so
// {"a", "b"} gives Generic[(a, b)].
std::string generic(const std::vector<std::string>& ps) {
  if (ps.size() == 1) return jx::sub(jx::name("Generic"), jx::name(ps[0]));
  std::vector<std::string> names;
  for (const auto& p : ps) names.push_back(jx::name(p));
  return jx::sub(jx::name("Generic"), jx::tuple(names));
}

// Any conversion error is recorded as a test failure here, so callers compare only the statements.
std::vector<A::stmt> convert(const PD::decl& d) {
  auto r = PD::parse_decl(d);
  EXPECT_TRUE(r.is_ok());
  return r.value();
}

// Output order: one TypeVar per declared parameter, one class per constructor in row order, then
// the alias. The alias is a left-nested chain of | over the members, ((((Leaf | One[a]) | Two[(a,
// b)]) | Named[...]) | Many[...]). A constructor with no type variables is a bare member and a
// class with no Generic base.
TEST(ParseDecl, VariantType) {
  Mk m;
  auto a = m.tv("a");
  auto b = m.tv("b");
  auto d = ty_decl("t", {"a", "b"},
                   Alg{{row("Leaf", {}), row("One", {a}), row("Two", {a, b}),
                        row("Named", {a, b}, std::vector<std::string>{"first", "second"}),
                        row("Many", {m.list_t(a), m.list_t(b)})}});
  auto ab = jx::tuple({jx::name("a"), jx::name("b")});
  std::vector<std::string> expected = {
      jx::typevar("a"),
      jx::typevar("b"),
      jx::classdef("Leaf", {}, {jx::pass}),
      jx::classdef("One", {generic({"a"})}, {jx::field("arg0", jx::name("a"))}),
      jx::classdef("Two", {generic({"a", "b"})}, {jx::field("arg0", jx::name("a")), jx::field("arg1", jx::name("b"))}),
      jx::classdef("Named", {generic({"a", "b"})},
                   {jx::field("first", jx::name("a")), jx::field("second", jx::name("b"))}),
      jx::classdef("Many", {generic({"a", "b"})},
                   {jx::field("arg0", jx::sub(jx::name("list"), jx::name("a"))),
                    jx::field("arg1", jx::sub(jx::name("list"), jx::name("b")))}),
      jx::assign(jx::name("t"),
                 jx::bitor_(jx::bitor_(jx::bitor_(jx::bitor_(jx::name("Leaf"), jx::sub(jx::name("One"), jx::name("a"))),
                                                  jx::sub(jx::name("Two"), ab)),
                                       jx::sub(jx::name("Named"), ab)),
                            jx::sub(jx::name("Many"), ab))),
  };
  EXPECT_EQ(json_of(convert(d)), "[" + jx::join(expected) + "]");
}

// With no parameters there is no TypeVar, and with one constructor the alias is that name alone,
// with no | at all.
TEST(ParseDecl, SingleConstantConstructor) {
  auto d = ty_decl("unit_t", {}, Alg{{row("U", {})}});
  EXPECT_EQ(json_of(convert(d)),
            "[" + jx::classdef("U", {}, {jx::pass}) + "," + jx::assign(jx::name("unit_t"), jx::name("U")) + "]");
}

TEST(ParseDecl, ConstructorParameters) {
  Mk m;
  auto a = m.tv("a");
  auto b = m.tv("b");
  // Only b is mentioned: Generic[b], member C[b]; both TypeVars all the same.
  auto only_b = convert(ty_decl("t", {"a", "b"}, Alg{{row("C", {b})}}));
  // Four statements: the two TypeVars, class C and the alias.
  ASSERT_EQ(only_b.size(), 4U);
  EXPECT_EQ(json_of(only_b[0]), jx::typevar("a"));
  EXPECT_EQ(json_of(only_b[2]), jx::classdef("C", {generic({"b"})}, {jx::field("arg0", jx::name("b"))}));
  EXPECT_EQ(json_of(only_b[3]), jx::assign(jx::name("t"), jx::sub(jx::name("C"), jx::name("b"))));
  // Arguments b then a: parameters sorted by name, fields in argument order.
  auto [cls, member] = PD::parse_adt_row_to_dataclass_def(row("C", {b, a, b}));
  EXPECT_EQ(json_of(cls), jx::classdef("C", {generic({"a", "b"})},
                                       {jx::field("arg0", jx::name("b")), jx::field("arg1", jx::name("a")),
                                        jx::field("arg2", jx::name("b"))}));
  // b appears twice among the arguments but only once among the parameters, and a comes first by
  // name.
  EXPECT_EQ(py(member), "C[(a, b)]");
  // Builtin names in field types.
  auto [cls2, member2] = PD::parse_adt_row_to_dataclass_def(row("S", {m.list_t(m.tc("string")), m.tc("real")}));
  // string becomes str and real becomes float; with no type variable the class has no Generic base
  // and the member is the bare name.
  EXPECT_EQ(json_of(cls2), jx::classdef("S", {},
                                        {jx::field("arg0", jx::sub(jx::name("list"), jx::name("str"))),
                                         jx::field("arg1", jx::name("float"))}));
  EXPECT_EQ(py(member2), "S");
  // Variables with one name but different identifiers both count, in identifier order.
  auto g1 = Uid::generative("x", 1);
  auto g2 = Uid::generative("x", 2);
  auto [cls3, member3] = PD::parse_adt_row_to_dataclass_def(
      row("D", {Type::make(m.st.ty_st, Ty_view::Var<Type::unit, Type::var, Type::t>{g2}),
                Type::make(m.st.ty_st, Ty_view::Var<Type::unit, Type::var, Type::t>{g1}),
                Type::make(m.st.ty_st, Ty_view::Var<Type::unit, Type::var, Type::t>{g2})}));
  // g2, g1, g2 gives two parameters, not three: the repeated g2 counts once, and g1 is listed
  // before g2 even though g2 comes first among the arguments.
  EXPECT_EQ(py(member3), "D[(x, x)]");
}

// A record is one class named after the type, with fields named by the labels. The TypeVar is
// still emitted, but the class gets no Generic base even though field x uses a, and the row's doc
// text does not appear in the output.
TEST(ParseDecl, RecordType) {
  Mk m;
  rec_row x{Uid::persistent("x"), m.tv("a"), std::nullopt};
  rec_row names{Uid::persistent("names"), m.list_t(m.tc("string")), std::string("doc")};
  auto out = convert(ty_decl("r", {"a"}, Rec{{x, names}}));
  EXPECT_EQ(json_of(out), "[" + jx::typevar("a") + "," +
                              jx::classdef("r", {},
                                           {jx::field("x", jx::name("a")),
                                            jx::field("names", jx::sub(jx::name("list"), jx::name("str")))}) +
                              "]");
  // The record row converter gives the label text and a type expression that becomes an
  // annotation.
  auto [f, te] = PD::parse_rec_row_to_dataclass_row(names);
  EXPECT_EQ(f, "names");
  EXPECT_EQ(py(A::type_annot_of_type_expr(te)), "list[str]");
  // An empty record gives a class whose body is a pass statement.
  EXPECT_EQ(json_of(convert(ty_decl("empty", {}, Rec{{}}))), "[" + jx::classdef("empty", {}, {jx::pass}) + "]");
}

// Each case pairs a declaration with the exact failure text. Function types are refused both as a
// direct argument and nested inside list, and so are tuple types. An empty union and a mismatch
// between label and argument counts fail with Invalid_argument instead.
TEST(ParseDecl, Refusals) {
  Mk m;
  auto fn = m.arrow(m.int_t(), m.int_t());
  struct Case {
    const char* what;
    PD::decl d;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"abstract type", ty_decl("t", {}, Ty_view::Skolem<Uid::t, ty, orvanex::api::Void::t>{}),
       "Failure: WIP: not Algebraic and not Tuple"},
      {"other type", ty_decl("t", {"a"}, Ty_view::Other<Uid::t, ty, orvanex::api::Void::t>{}),
       "Failure: WIP: not Algebraic and not Tuple"},
      {"function-typed argument", ty_decl("t", {}, Alg{{row("F", {fn})}}),
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      {"function type nested in a field", ty_decl("t", {}, Rec{{{Uid::persistent("f"), m.list_t(fn), std::nullopt}}}),
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      {"tuple-typed field", ty_decl("t", {}, Rec{{{Uid::persistent("p"), m.ttuple({m.int_t()}), std::nullopt}}}),
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
      {"no constructor", ty_decl("t", {}, Alg{{}}), "Invalid_argument: def_union: empty union"},
      {"labels and arguments differ",
       ty_decl("t", {}, Alg{{row("C", {m.int_t()}, std::vector<std::string>{"a", "b"})}}),
       "Invalid_argument: List.combine"},
      // The argument types are looked at before the labels are paired with them.
      {"labels differ, function argument", ty_decl("t", {}, Alg{{row("C", {fn}, std::vector<std::string>{})}}),
       "Failure: parse_constr_to_type_annot: expected Constr or Var"},
  };
  // The case name is streamed into the message so a failing row can be identified.
  for (const auto& c : cases) EXPECT_EQ(failure_of([&] { (void)PD::parse_decl(c.d); }), c.failure) << c.what;
  // wip raises a Failure whose text is the given words prefixed with "WIP: ".
  EXPECT_EQ(failure_of([] { PD::wip("later"); }), "Failure: WIP: later");

  // Declarations that are not types.
  namespace C = Common;
  // A function declaration is refused as unfinished work, while theorems, rule specs and verify
  // requests share one Invalid_argument text; all of them reuse this one definition.
  C::Fun_def::t_poly<term, ty> def{Uid::persistent("f"), {{}, m.int_t()},          {}, m.z(1),
                                   std::nullopt,         C::Fun_def::Fun_opaque{}, {}};
  EXPECT_EQ(failure_of([&] { (void)PD::parse_decl(PD::decl{C::Decl::Fun<term, ty>{def}}); }), "Failure: WIP: Fun");
  C::Theorem::t_poly<term, ty> thm{def, false, false, false, false, false, {}, false, {{}, m.b(true)}};
  C::Rule_spec::t_poly<term, ty> rule{false, false, false, def, {}};
  C::Verify::t_poly<term, ty> req{def, false, false, std::nullopt, false, {}, std::nullopt};
  for (const auto& d : {PD::decl{C::Decl::Theorem<term, ty>{thm}}, PD::decl{C::Decl::Rule_spec<term, ty>{rule}},
                        PD::decl{C::Decl::Verify<term, ty>{req}}})
    EXPECT_EQ(failure_of([&] { (void)PD::parse_decl(d); }), "Invalid_argument: parse_decl: expected Ty | Fun");
}

// Skipped when no python3 is found. The statements of all three declarations go into one module,
// which also covers a constructor whose argument is the type t itself, option[b] and labelled
// builtin fields, and the check must report no text.
TEST(ParseDecl, OutputIsPython) {
  if (!have_python()) GTEST_SKIP() << "python3 not installed";
  Mk m;
  auto a = m.tv("a");
  auto b = m.tv("b");
  std::vector<A::stmt> all;
  for (const auto& d :
       {ty_decl("t", {"a", "b"},
                Alg{{row("Leaf", {}), row("Node", {m.tc("t", {a, b}), a, m.tc("option", {b})}),
                     row("Named", {m.tc("string"), m.tc("real")}, std::vector<std::string>{"s", "r"})}}),
        ty_decl("r", {"a"},
                Rec{{{Uid::persistent("x"), a, std::nullopt}, {Uid::persistent("y"), m.int_t(), std::nullopt}}}),
        ty_decl("single", {}, Alg{{row("Only", {})}})})
    for (auto& s : convert(d)) all.push_back(s);
  EXPECT_EQ(pycheck(all, "decl"), "");
}

}  // namespace
