// Layouts of derived record / constructor / list printers, built from the same
// format texts the generated printers of the syntax tree use.  A small value
// tree stands in for the node types.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/pp/pp.hpp"

namespace pp = orvanekit::pp;

namespace {

// Declared ahead so that members of V can hold shared pointers to nested values.
struct V;
using Vp = std::shared_ptr<const V>;

struct V {
  // The kind decides which members pp_v reads: record and inline_record use fields, ctor_tuple and
  // list use items, ctor1 and some use arg, and the scalar kinds use s, i, f or b.
  enum Kind { record, inline_record, ctor0, ctor1, ctor_tuple, list, none, some, str, int_, float_, bool_ } kind;
  std::string name;                           // constructor name
  // Labels are printed exactly as stored, so the callers write the module prefix into the first
  // label of a record themselves.
  std::vector<std::pair<std::string, Vp>> fields;  // record fields (labels as printed)
  std::vector<Vp> items;                      // list items, constructor tuple
  Vp arg;                                     // constructor argument, option value
  std::string s;
  std::int64_t i = 0;
  double f = 0;
  bool b = false;
};

// Each builder allocates a fresh V, sets its kind and moves its inputs into the members that kind
// reads; the other members keep their defaults.
Vp record(std::vector<std::pair<std::string, Vp>> fs) {
  auto v = std::make_shared<V>();
  v->kind = V::record;
  v->fields = std::move(fs);
  return v;
}
Vp inline_record(std::string name, std::vector<std::pair<std::string, Vp>> fs) {
  auto v = std::make_shared<V>();
  v->kind = V::inline_record;
  v->name = std::move(name);
  v->fields = std::move(fs);
  return v;
}
Vp ctor0(std::string name) {
  auto v = std::make_shared<V>();
  v->kind = V::ctor0;
  v->name = std::move(name);
  return v;
}
Vp ctor(std::string name, Vp arg) {
  auto v = std::make_shared<V>();
  v->kind = V::ctor1;
  v->name = std::move(name);
  v->arg = std::move(arg);
  return v;
}
Vp ctor_tuple(std::string name, std::vector<Vp> items) {
  auto v = std::make_shared<V>();
  v->kind = V::ctor_tuple;
  v->name = std::move(name);
  v->items = std::move(items);
  return v;
}
Vp list(std::vector<Vp> items) {
  auto v = std::make_shared<V>();
  v->kind = V::list;
  v->items = std::move(items);
  return v;
}
Vp none() {
  auto v = std::make_shared<V>();
  v->kind = V::none;
  return v;
}
Vp some(Vp x) {
  auto v = std::make_shared<V>();
  v->kind = V::some;
  v->arg = std::move(x);
  return v;
}
Vp str(std::string s) {
  auto v = std::make_shared<V>();
  v->kind = V::str;
  v->s = std::move(s);
  return v;
}
Vp int_(std::int64_t i) {
  auto v = std::make_shared<V>();
  v->kind = V::int_;
  v->i = i;
  return v;
}
Vp float_(double f) {
  auto v = std::make_shared<V>();
  v->kind = V::float_;
  v->f = f;
  return v;
}

// Declared ahead because pp_fields and pp_v call each other for nested values.
void pp_v(pp::Formatter& f, const Vp& v);

// Each field gets its own compacting box, and the hint after "=" has offset 0, so a value that
// does not fit drops to the next line level with its label, as in "args =\n     [(...".
void pp_fields(pp::Formatter& f, const V& v) {
  for (std::size_t k = 0; k < v.fields.size(); ++k) {
    // The break hint comes after the semicolon, so a broken record keeps each ";" at the end of a
    // line.
    if (k > 0) f.printf(";@ ");
    f.printf("@[%s =@ ", v.fields[k].first);
    pp_v(f, v.fields[k].second);
    f.printf("@]");
  }
}

void pp_v(pp::Formatter& f, const Vp& vp) {
  const V& v = *vp;
  switch (v.kind) {
    case V::record:
      // Indent 2 from the box start, which is the "{" column, so broken fields line up after "{ ".
      f.printf("@[<2>{ ");
      pp_fields(f, v);
      // The hint before "}" lets a record that overflows put its brace on a fresh line, as
      // ExactlyAtTheMargin expects.
      f.printf("@ }@]");
      break;
    case V::inline_record: {
      // The format is assembled at run time from the name, so it goes through pp::runtime instead
      // of a checked literal; the "@," cut adds no space after "{".
      std::string open = "@[<2>" + v.name + " {@,";
      f.printf(pp::runtime(open));
      pp_fields(f, v);
      // The closing brace is written after the box ends, so it never breaks onto its own line.
      f.printf("@]}");
      break;
    }
    // The name is written as plain text, so it is not read as a format.
    case V::ctor0: f.string(v.name); break;
    case V::ctor1: {
      // The box opens after "(", so an argument that breaks is indented three columns from the
      // parenthesis, e.g. "(Ast_types.Call\n   {".
      std::string open = "(@[<2>" + v.name + "@ ";
      f.printf(pp::runtime(open));
      pp_v(f, v.arg);
      f.printf("@])");
      break;
    }
    case V::ctor_tuple: {
      std::string open = "(@[<2>" + v.name + "@ ";
      f.printf(pp::runtime(open));
      // The inner box starts after the second "(" with indent 0, so broken items line up one
      // column past it, as in IfExp: items at column 4.
      f.printf("(@[");
      for (std::size_t k = 0; k < v.items.size(); ++k) {
        if (k > 0) f.printf(",@ ");
        pp_v(f, v.items[k]);
      }
      // The inner box with its ")" closes first, then the constructor's box with its ")".
      f.printf("@])");
      f.printf("@])");
      break;
    }
    case V::list:
      // Items after a break sit two columns right of the box start, the "[" column.
      f.printf("@[<2>[");
      for (std::size_t k = 0; k < v.items.size(); ++k) {
        if (k > 0) f.printf(";@ ");
        pp_v(f, v.items[k]);
      }
      // The zero-width cut before "]" lets a broken list put its bracket on its own line at that
      // indent: with "[" at column 5, "]" lands at column 7.
      f.printf("@,]@]");
      break;
    case V::none: f.printf("None"); break;
    case V::some:
      // Plain text with no box or hint, so the wrapped value stays on the "(Some " line and only
      // its own box breaks.
      f.printf("(Some ");
      pp_v(f, v.arg);
      f.printf(")");
      break;
    // %S writes the string quoted and escaped, %d the 64-bit integer, %F the float text tested in
    // Floats.
    case V::str: f.printf("%S", v.s); break;
    case V::int_: f.printf("%d", v.i); break;
    case V::float_: f.printf("%F", v.f); break;
    case V::bool_: f.printf("%B", v.b); break;
  }
}

// Prints through a fresh formatter with the default margin of 78 and returns the text.
std::string show(const Vp& v) { return pp::show(pp_v, v); }

// Python-tree shaped builders.
Vp name(std::string id) {
  return ctor("Ast_types.Name", record({{"Ast_types.id", str(std::move(id))}, {"ctx", ctor0("Ast_types.Load")}}));
}
Vp constant(Vp value) {
  return ctor("Ast_types.Constant", record({{"Ast_types.value", std::move(value)}, {"kind", none()}}));
}
// An integer constant is an Int constructor nested in a Constant record.
Vp int_const(std::int64_t n) { return constant(ctor("Ast_types.Int", int_(n))); }

}  // namespace

// Every value here fits within 78 columns, so each box prints flat.
TEST(DerivedLayout, SingleLineNodes) {
  EXPECT_EQ(show(name("x")), "(Ast_types.Name { Ast_types.id = \"x\"; ctx = Ast_types.Load })");
  EXPECT_EQ(show(int_const(1)), "(Ast_types.Constant { Ast_types.value = (Ast_types.Int 1); kind = None })");
  EXPECT_EQ(show(int_const(-5)), "(Ast_types.Constant { Ast_types.value = (Ast_types.Int -5); kind = None })");
  EXPECT_EQ(show(constant(ctor0("Ast_types.Unit"))),
            "(Ast_types.Constant { Ast_types.value = Ast_types.Unit; kind = None })");
  // An empty list prints as "[]": the cut before "]" adds no width and does not break.
  EXPECT_EQ(show(record({{"Ast_types.body", list({})}})), "{ Ast_types.body = [] }");
  EXPECT_EQ(show(ctor("Ast_types.BoolOp", ctor0("Ast_types.And"))), "(Ast_types.BoolOp Ast_types.And)");
  EXPECT_EQ(show(ctor0("Ast_types.Pass")), "Ast_types.Pass");
  EXPECT_EQ(show(inline_record("Ast_types.ParamSepc", {{"name", str("T")}, {"default_value", none()}})),
            "Ast_types.ParamSepc {name = \"T\"; default_value = None}");
  EXPECT_EQ(show(record({{"Ast_types.name", str("os")}, {"asname", some(str("o"))}})),
            "{ Ast_types.name = \"os\"; asname = (Some \"o\") }");
}

// The call overflows, so the outer boxes break; the list's "]" then stands two columns right of
// its "[".
TEST(DerivedLayout, CallBreaksAndListCloseMovesLeft) {
  Vp call = ctor("Ast_types.Call", record({{"Ast_types.func", name("f")},
                                           {"args", list({int_const(1)})},
                                           {"keywords", list({})}}));
  EXPECT_EQ(show(call),
            "(Ast_types.Call\n"
            "   { Ast_types.func =\n"
            "     (Ast_types.Name { Ast_types.id = \"f\"; ctx = Ast_types.Load });\n"
            "     args =\n"
            "     [(Ast_types.Constant\n"
            "         { Ast_types.value = (Ast_types.Int 1); kind = None })\n"
            "       ];\n"
            "     keywords = [] })");
}

TEST(DerivedLayout, InlineRecordCompare) {
  Vp cmp = inline_record("Ast_types.Compare", {{"left", name("x")},
                                               {"ops", list({ctor0("Ast_types.Eq")})},
                                               {"comparators", list({int_const(1)})}});
  EXPECT_EQ(show(cmp),
            "Ast_types.Compare {\n"
            "  left = (Ast_types.Name { Ast_types.id = \"x\"; ctx = Ast_types.Load });\n"
            "  ops = [Ast_types.Eq];\n"
            "  comparators =\n"
            "  [(Ast_types.Constant { Ast_types.value = (Ast_types.Int 1); kind = None })]}");
}

// The Some wrapper has no box, so its Constant breaks inside its own box, indented from where that
// box starts.
TEST(DerivedLayout, OptionalValueWithoutBoxOfItsOwn) {
  Vp ann = ctor("Ast_types.AnnAssign", record({{"Ast_types.target", name("x")},
                                                {"annotation", name("int")},
                                                {"value", some(int_const(1))},
                                                {"simple", int_(1)}}));
  EXPECT_EQ(show(ann),
            "(Ast_types.AnnAssign\n"
            "   { Ast_types.target =\n"
            "     (Ast_types.Name { Ast_types.id = \"x\"; ctx = Ast_types.Load });\n"
            "     annotation =\n"
            "     (Ast_types.Name { Ast_types.id = \"int\"; ctx = Ast_types.Load });\n"
            "     value =\n"
            "     (Some (Ast_types.Constant\n"
            "              { Ast_types.value = (Ast_types.Int 1); kind = None }));\n"
            "     simple = 1 })");
}

TEST(DerivedLayout, EscapedStringConstant) {
  // Bytes outside printable ASCII, here the two bytes of one letter, are escaped as decimal codes.
  Vp c = constant(ctor("Ast_types.String", str("a\"b\n\xc3\xa9")));
  EXPECT_EQ(show(c),
            "(Ast_types.Constant\n"
            "   { Ast_types.value = (Ast_types.String \"a\\\"b\\n\\195\\169\"); kind = None })");
}

// A compacting box fills each line and breaks only at the hint where the next field no longer
// fits.
TEST(DerivedLayout, RecordFillsLines) {
  Vp loc = record({{"Ast_types.lineno", int_(1)},
                   {"col_offset", int_(0)},
                   {"end_lineno", none()},
                   {"end_col_offset", some(int_(12))}});
  EXPECT_EQ(show(loc),
            "{ Ast_types.lineno = 1; col_offset = 0; end_lineno = None;\n"
            "  end_col_offset = (Some 12) }");
}

TEST(DerivedLayout, LongTextIsNeverSplit) {
  std::string id(100, 'q');
  std::string out = show(record({{"Ast_types.id", str(id)}, {"ctx", ctor0("Ast_types.Load")}}));
  // The 100-character string is longer than the margin; it moves to a new line after "=" and is
  // printed whole.
  EXPECT_EQ(out, "{ Ast_types.id =\n  \"" + id + "\";\n  ctx = Ast_types.Load }");
}

TEST(DerivedLayout, ExactlyAtTheMargin) {
  // The record's closing brace would stand in the 78th column: it breaks.
  EXPECT_EQ(show(record({{"Ast_types.id", str("abcdefghijklmnopqrstuvwxyz012345678")},
                         {"ctx", ctor0("Ast_types.Load")}})),
            "{ Ast_types.id = \"abcdefghijklmnopqrstuvwxyz012345678\"; ctx = Ast_types.Load\n  }");
  // The expression's last character is written after both boxes end: one line.
  std::string one = show(name("abcdefghijklmnopqr"));
  EXPECT_EQ(one, "(Ast_types.Name { Ast_types.id = \"abcdefghijklmnopqr\"; ctx = Ast_types.Load })");
  // Exactly 78 characters fit on one line because the final ")" is written after both boxes have
  // closed.
  EXPECT_EQ(one.size(), 78u);
  // 77 columns always fit.
  std::string fits = show(name("abcdefghijklmnopq"));
  EXPECT_EQ(fits.find('\n'), std::string::npos);
}

TEST(DerivedLayout, NestingNeverIndentsPastTheMaximum) {
  Vp v = int_(7);
  // Builds 100 levels of nested lists, each holding the previous list and a counter.
  for (int k = 0; k < 100; ++k) v = list({v, int_(k)});
  std::string out = show(v);
  std::size_t max_col = 0;
  bool saw68 = false;
  std::size_t start = 0;
  // The "<=" bound also visits a final empty piece after a trailing newline; blank lines have no
  // non-space character and are skipped.
  while (start <= out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string_view line(out.data() + start, end - start);
    std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string_view::npos) {
      max_col = std::max(max_col, indent);
      // Reaching 68 shows the limit is hit, not just that no line is indented further.
      saw68 = saw68 || indent == 68;
    }
    start = end + 1;
  }
  // 68 is the default maximum indentation for a margin of 78.
  EXPECT_EQ(max_col, 68u);
  EXPECT_TRUE(saw68);
}

TEST(DerivedLayout, IfExpTriple) {
  // Three items in one constructor, printed as a parenthesised tuple inside the constructor's box.
  Vp e = ctor_tuple("Ast_types.IfExp", {name("a"), name("b"), name("c")});
  EXPECT_EQ(show(e),
            "(Ast_types.IfExp\n"
            "   ((Ast_types.Name { Ast_types.id = \"a\"; ctx = Ast_types.Load }),\n"
            "    (Ast_types.Name { Ast_types.id = \"b\"; ctx = Ast_types.Load }),\n"
            "    (Ast_types.Name { Ast_types.id = \"c\"; ctx = Ast_types.Load })))");
}

TEST(DerivedLayout, Floats) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.0, "1."},
      {100.0, "100."},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333"},
      {1e20, "1e+20"},
      {1e-7, "1e-07"},
      {-0.0, "-0."},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "infinity"},
      {-std::numeric_limits<double>::infinity(), "neg_infinity"},
      {1.5, "1.5"},
      {1e12, "1e+12"},
      {123456789012.0, "123456789012."},
  };
  for (const auto& c : cases) {
    // Streaming the expected text labels a failing case in the test output.
    EXPECT_EQ(pp::spf("%F", c.x), c.text) << c.text;
    // float_text must agree with %F for every case, e.g. 1.0 gives "1." and 1/3 gives twelve
    // digits, "0.333333333333".
    EXPECT_EQ(pp::float_text(c.x), c.text);
  }
  // The same float text appears when the float sits inside a constructor.
  EXPECT_EQ(show(constant(ctor("Ast_types.Float", float_(1.0)))),
            "(Ast_types.Constant { Ast_types.value = (Ast_types.Float 1.); kind = None })");
}
