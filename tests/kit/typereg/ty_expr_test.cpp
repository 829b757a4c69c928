/*
 * Tests type-expression values themselves: construction, shallow map and iteration over direct
 * children, structural equality, the JSON form and its refusals, and printed forms with line
 * breaking. Shared helpers supply a list of a variable and an arrow with an optional label whose
 * result is a tuple. JSON decoding returns a variant with the value at index 0 or an error text at
 * index 1, which err_of turns into a string.
 */
#include "kit/typereg/ty_expr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace te = orvanekit::typereg::Ty_expr;
namespace json = orvanekit::json;

namespace {

te::t list_of_a() { return te::cstor("list", {te::var("a")}); }

te::t sample_arrow() {
  return te::arrow(std::make_pair(te::label_kind::Optional, std::string("x")), te::var("a"),
                   te::tuple({te::cstor("int", {}), te::var("b")}));
}

// Gives "(ok)" on success, so a mismatch against an expected error still prints something
// readable.
std::string err_of(const te::json_result<te::t>& r) { return r.index() == 1 ? std::get<1>(r) : "(ok)"; }

}  // namespace

TEST(TyExpr, ConstructorsAndTraversals) {
  auto e = te::var("a");
  // An empty attribute list returns the input itself, not a wrapper.
  EXPECT_TRUE(te::attrs_({}, e).same(e));
  auto wrapped = te::attrs_({{"k", "v"}}, e);
  // A non-empty list gives the Attrs alternative, index 4 of the variant.
  EXPECT_EQ(wrapped.index(), 4u);

  std::vector<std::string> seen;
  // Records each child visited and replaces it with Var "z".
  auto note = [&](const te::t& c) {
    seen.push_back(te::show(c));
    return te::var("z");
  };
  auto mapped = te::map_shallow(note, sample_arrow());
  // The result is visited before the argument; the label stays.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "(Var \"a\")");
  EXPECT_TRUE(te::equal(mapped, te::arrow(std::make_pair(te::label_kind::Optional, std::string("x")), te::var("z"),
                                          te::var("z"))));
  seen.clear();
  // iter_shallow visits the argument first, the opposite order to map_shallow above.
  te::iter_shallow([&](const te::t& c) { seen.push_back(te::show(c)); }, sample_arrow());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "(Var \"a\")");
  // A Var has no children, so mapping returns the very same value.
  EXPECT_TRUE(te::map_shallow(note, e).same(e));
}

TEST(TyExpr, StructuralEquality) {
  EXPECT_TRUE(te::equal(list_of_a(), list_of_a()));
  EXPECT_FALSE(te::equal(list_of_a(), te::cstor("list", {te::var("b")})));
  // A different argument count makes two constructors unequal.
  EXPECT_FALSE(te::equal(list_of_a(), te::cstor("list", {})));
  // A Var and a nullary Cstor with the same name differ.
  EXPECT_FALSE(te::equal(te::var("a"), te::cstor("a", {})));
  EXPECT_TRUE(te::equal(sample_arrow(), sample_arrow()));
  EXPECT_FALSE(te::equal(sample_arrow(), te::arrow(std::nullopt, te::var("a"), te::var("b"))));
  // The label kind matters even when the names match.
  EXPECT_FALSE(te::equal(te::arrow(std::make_pair(te::label_kind::Label, std::string("x")), te::var("a"), te::var("a")),
                         te::arrow(std::make_pair(te::label_kind::Optional, std::string("x")), te::var("a"),
                                   te::var("a"))));
  EXPECT_TRUE(te::equal(te::attrs_({{"k", "v"}}, list_of_a()), te::attrs_({{"k", "v"}}, list_of_a())));
  // Attribute values are compared, not just keys.
  EXPECT_FALSE(te::equal(te::attrs_({{"k", "v"}}, list_of_a()), te::attrs_({{"k", "w"}}, list_of_a())));
}

TEST(TyExpr, JsonForm) {
  // Each variant is a tagged array with the constructor name first. An absent label is null, and a
  // label kind is a one-element array.
  EXPECT_EQ(json::compact_string(te::to_yojson(list_of_a())), R"(["Cstor","list",[["Var","a"]]])");
  EXPECT_EQ(json::compact_string(te::to_yojson(sample_arrow())),
            R"(["Arrow",[["Optional"],"x"],["Var","a"],["Tuple",[["Cstor","int",[]],["Var","b"]]]])");
  EXPECT_EQ(json::compact_string(te::to_yojson(te::arrow(std::nullopt, te::var("a"), te::var("b")))),
            R"(["Arrow",null,["Var","a"],["Var","b"]])");
  EXPECT_EQ(json::compact_string(te::to_yojson(te::attrs_({{"k", "v"}}, te::var("a")))),
            R"(["Attrs",["Var","a"],[["k","v"]]])");
  for (const auto& e : {list_of_a(), sample_arrow(), te::attrs_({{"k", "v"}, {"l", ""}}, te::tuple({}))}) {
    // Round trip: print compactly, parse, decode, then compare structurally.
    auto back = te::of_yojson(json::from_string(json::compact_string(te::to_yojson(e))));
    ASSERT_EQ(back.index(), 0u) << err_of(back);
    EXPECT_TRUE(te::equal(std::get<0>(back), e));
  }
}

TEST(TyExpr, JsonRefusals) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The error names the type being read: label_kind when the kind array has an extra field, attrs
  // for a bad pair, and otherwise t, even for faults inside nested parts.
  const Case cases[] = {
      {R"(["Var","a","b"])", "Ty_expr.t"},
      {R"(["Var"])", "Ty_expr.t"},
      {R"(["Var",1])", "Ty_expr.t"},
      {R"(["Nope","a"])", "Ty_expr.t"},
      {R"("Var")", "Ty_expr.t"},
      {R"([])", "Ty_expr.t"},
      {R"(["Cstor","list",[["Var",2]]])", "Ty_expr.t"},
      {R"(["Cstor","list",{}])", "Ty_expr.t"},
      {R"(["Arrow",[["Label",1],"x"],["Var","a"],["Var","b"]])", "Ty_expr.label_kind"},
      {R"(["Arrow",[["Label"]],["Var","a"],["Var","b"]])", "Ty_expr.t"},
      {R"(["Arrow",[["Label"],3],["Var","a"],["Var","b"]])", "Ty_expr.t"},
      {R"(["Attrs",["Var","a"],[["k"]]])", "Ty_expr.attrs"},
      {R"(["Attrs",["Var"],[]])", "Ty_expr.t"},
  };
  for (const auto& c : cases) EXPECT_EQ(err_of(te::of_yojson(json::from_string(c.text))), c.error) << c.text;
  // The label_kind reader on its own gives the same error text.
  auto k = te::label_kind_of_yojson(json::from_string(R"(["Label",1])"));
  ASSERT_EQ(k.index(), 1u);
  EXPECT_EQ(std::get<1>(k), "Ty_expr.label_kind");
  auto ok = te::label_kind_of_yojson(json::from_string(R"(["Optional"])"));
  ASSERT_EQ(ok.index(), 0u);
  EXPECT_EQ(std::get<0>(ok), te::label_kind::Optional);
}

TEST(TyExpr, PrintedForms) {
  struct Case {
    te::t e;
    const char* text;
  };
  // Printed forms mirror constructor syntax: strings are quoted with escapes, list items are
  // separated by ";", and an absent label prints as None.
  const Case cases[] = {
      {te::var("a"), R"((Var "a"))"},
      {list_of_a(), R"((Cstor ("list", [(Var "a")])))"},
      {te::cstor("pair", {te::var("a"), te::var("b\"")}), R"((Cstor ("pair", [(Var "a"); (Var "b\"")])))"},
      {te::tuple({}), R"((Tuple []))"},
      {te::arrow(std::nullopt, te::var("a"), te::var("b")), R"((Arrow (None, (Var "a"), (Var "b"))))"},
      {te::arrow(std::make_pair(te::label_kind::Label, std::string("x")), te::var("a"), te::tuple({})),
       R"((Arrow ((Some (Label, "x")), (Var "a"), (Tuple []))))"},
      // Too wide for one line: the box breaks after an argument.
      {sample_arrow(),
       "(Arrow ((Some (Optional, \"x\")), (Var \"a\"),\n   (Tuple [(Cstor (\"int\", [])); (Var \"b\")])))"},
      {te::attrs_({{"k", "v"}}, te::var("a")), R"((Attrs ((Var "a"), [("k", "v")])))"},
  };
  for (const auto& c : cases) EXPECT_EQ(te::show(c.e), c.text);
  EXPECT_EQ(te::show_label_kind(te::label_kind::Label), "Label");
  // Empty attributes print as a bare pair of brackets.
  EXPECT_EQ(te::show_attrs({}), "[]");
  // A long list breaks inside its box, items after the bracket's column.
  std::vector<te::t> many;
  // Eight long names make the tuple too wide for one line.
  for (int i = 0; i < 8; ++i) many.push_back(te::var("variable_" + std::to_string(i)));
  std::string text = te::show(te::tuple(many));
  EXPECT_NE(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.substr(0, 6), "(Tuple");
  // Every printed line stays within 78 characters.
  for (std::size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    EXPECT_LE(nl - start, 78u);
}
