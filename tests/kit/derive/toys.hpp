// Test-only types covering every shape the companion facility handles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/derive/derive.hpp"

namespace toys {

using orvanekit::derive::Tag;

// A record of base types.
struct point {
  std::int64_t x;
  std::int64_t y;
  std::string label;
  bool visible;
  double w;
};
// The path and first number given to loc repeat those passed to ORVANEKIT_DERIVE_DEFINE for point
// in toys_test.cpp.
constexpr auto describe(Tag<point>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Geo", "point").loc("tests/toys/geo", 3, 0, 90), field("x", &point::x),
                field("y", &point::y), field("label", &point::label), field("visible", &point::visible),
                field("w", &point::w));
}
// Declares the companions for a type with no parameters; toys_test.cpp defines them in one
// translation unit.
ORVANEKIT_DERIVE_COMPANIONS(point)

// An unboxed record.
struct wrap {
  std::string name;
};
constexpr auto describe(Tag<wrap>) {
  using namespace orvanekit::derive;
  // An unboxed record with its single field. In init its codec is also shared, with equality and a
  // hash of name.
  return unboxed(info("Toys__Geo", "wrap").loc("tests/toys/geo", 9, 0, 40), field("name", &wrap::name));
}
ORVANEKIT_DERIVE_COMPANIONS(wrap)

// A variant of every constructor shape.
struct Nothing {};
struct Single {
  std::int64_t v;
};
struct Many {
  std::string s;
  std::int64_t n;
  bool b;
};
struct Rec {
  std::string a;
  std::optional<std::int64_t> o;
};
struct Other {};
struct Tup {
  std::pair<std::int64_t, std::string> p;
};
struct Nested {
  point pt;
  std::vector<wrap> ws;
};
// A variant type whose alternatives are listed in the same order as the constructors given in
// describe. It inherits std::variant's constructors.
struct shape : std::variant<Nothing, Single, Many, Rec, Other, Tup, Nested> {
  using variant::variant;
};
constexpr auto describe(Tag<shape>) {
  using namespace orvanekit::derive;
  // constant covers the empty alternatives, args positional ones and inline_record named fields.
  // The two constants, Nothing and Other, are separated by constructors that carry arguments.
  return variant(info("Toys__Geo", "shape").loc("tests/toys/geo", 12, 0, 226), constant<Nothing>("Nothing"),
                 args<Single>("Single", &Single::v), args<Many>("Many", &Many::s, &Many::n, &Many::b),
                 inline_record<Rec>("Rec", field("a", &Rec::a), field("o", &Rec::o)), constant<Other>("Other"),
                 args<Tup>("Tup", &Tup::p), args<Nested>("Nested", &Nested::pt, &Nested::ws));
}
ORVANEKIT_DERIVE_COMPANIONS(shape)

// A record and a variant whose names print qualified; the record is named t.
struct Null {};
struct Feasible {
  std::int64_t n;
};
struct status : std::variant<Null, Feasible> {
  using variant::variant;
};
constexpr auto describe(Tag<status>) {
  using namespace orvanekit::derive;
  // qualified_names makes the names print qualified, as the comment above says of status and t.
  return variant(info("Toys__Region", "status").loc("tests/toys/region", 1, 0, 50).qualified_names(),
                 constant<Null>("Null"), args<Feasible>("Feasible", &Feasible::n));
}
ORVANEKIT_DERIVE_COMPANIONS(status)

struct t {
  std::vector<std::string> constraints;
  status st;
  std::optional<point> where;
};
constexpr auto describe(Tag<t>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Region", "t").loc("tests/toys/region", 4, 0, 99).qualified_names(),
                field("constraints", &t::constraints), field("st", &t::st),
                field("where", &t::where).as("Toys.Geo.point"));
}
ORVANEKIT_DERIVE_COMPANIONS_T(t)

// A record with two parameters.
template <class Term, class Ty>
struct box {
  std::vector<Term> terms;
  std::optional<Ty> ty;
  // both holds each parameter once, in declaration order; n uses neither.
  std::pair<Term, Ty> both;
  std::int64_t n;
};
template <class Term, class Ty>
constexpr auto describe(Tag<box<Term, Ty>>) {
  using namespace orvanekit::derive;
  using B = box<Term, Ty>;
  // The parameter names are given in template order: Term is term and Ty is ty.
  return record(info("Toys__Box", "box").loc("tests/toys/box", 2, 0, 120).params("term", "ty"),
                field("terms", &B::terms), field("ty", &B::ty), field("both", &B::both), field("n", &B::n));
}
ORVANEKIT_DERIVE_POLY(2, box)

// A variant with one parameter.
template <class A>
struct Empty {};
template <class A>
struct Leaf {
  A a;
};
template <class A>
struct Node {
  std::vector<A> kids;
  std::string tag;
};
template <class A>
struct Labelled {
  A value;
  std::string label;
};
template <class A>
struct tree : std::variant<Empty<A>, Leaf<A>, Node<A>, Labelled<A>> {
  using std::variant<Empty<A>, Leaf<A>, Node<A>, Labelled<A>>::variant;
};
template <class A>
constexpr auto describe(Tag<tree<A>>) {
  using namespace orvanekit::derive;
  return variant(info("Toys__Box", "tree").loc("tests/toys/box", 8, 0, 140).params("a"),
                 constant<Empty<A>>("Empty"), args<Leaf<A>>("Leaf", &Leaf<A>::a),
                 args<Node<A>>("Node", &Node<A>::kids, &Node<A>::tag),
                 inline_record<Labelled<A>>("Labelled", field("value", &Labelled<A>::value),
                                            field("label", &Labelled<A>::label)));
}
ORVANEKIT_DERIVE_POLY(1, tree)

// Types with parameters inside a type with parameters (arguments swapped).
template <class Term, class Ty>
struct holder {
  // tree takes Ty, and box takes its arguments swapped as <Ty, Term>.
  tree<Ty> tr;
  box<Ty, Term> b;
  point p;
};
template <class Term, class Ty>
constexpr auto describe(Tag<holder<Term, Ty>>) {
  using namespace orvanekit::derive;
  using H = holder<Term, Ty>;
  return record(info("Toys__Box", "holder").loc("tests/toys/box", 20, 0, 80).params("term", "ty"),
                field("tr", &H::tr), field("b", &H::b), field("p", &H::p));
}
ORVANEKIT_DERIVE_POLY(2, holder)

// A recursive type.
struct sexp;
struct Atom {
  std::string s;
};
struct List {
  std::vector<sexp> items;
};
struct sexp : std::variant<Atom, List> {
  using variant::variant;
};
constexpr auto describe(Tag<sexp>) {
  using namespace orvanekit::derive;
  return variant(info("Toys__Sexp", "sexp").loc("tests/toys/sexp", 1, 0, 60), args<Atom>("Atom", &Atom::s),
                 args<List>("List", &List::items));
}
ORVANEKIT_DERIVE_COMPANIONS(sexp)

// Arrays, with and without a parameter.
struct bag {
  // Uses the kit's Array type, beside the std::vector used for names.
  orvanekit::derive::Array<std::int64_t> items;
  std::vector<std::string> names;
};
constexpr auto describe(Tag<bag>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Bag", "bag").loc("tests/toys/bag", 1, 0, 60), field("items", &bag::items),
                field("names", &bag::names));
}
ORVANEKIT_DERIVE_COMPANIONS(bag)

template <class A>
struct pouch {
  orvanekit::derive::Array<A> xs;
};
template <class A>
constexpr auto describe(Tag<pouch<A>>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Bag", "pouch").loc("tests/toys/bag", 5, 0, 60).params("a"), field("xs", &pouch<A>::xs));
}
ORVANEKIT_DERIVE_POLY(1, pouch)

// A recursive type with a parameter.
template <class A>
struct rose;
template <class A>
struct Bud {
  A a;
};
template <class A>
struct Branch {
  // Recursion through a vector of rose with the same parameter.
  std::vector<rose<A>> kids;
  std::string name;
};
template <class A>
struct rose : std::variant<Bud<A>, Branch<A>> {
  using std::variant<Bud<A>, Branch<A>>::variant;
};
template <class A>
constexpr auto describe(Tag<rose<A>>) {
  using namespace orvanekit::derive;
  return variant(info("Toys__Rose", "rose").loc("tests/toys/rose", 1, 0, 70).params("a"),
                 args<Bud<A>>("Bud", &Bud<A>::a), args<Branch<A>>("Branch", &Branch<A>::kids, &Branch<A>::name));
}
ORVANEKIT_DERIVE_POLY(1, rose)

// Instances of types with parameters inside a type without.
struct garden {
  // Fixed instances of the parameterised types, so garden's companions need no functions for
  // parameters.
  rose<std::string> r;
  std::optional<box<std::int64_t, bool>> b;
};
constexpr auto describe(Tag<garden>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Rose", "garden").loc("tests/toys/rose", 9, 0, 40), field("r", &garden::r),
                field("b", &garden::b));
}
ORVANEKIT_DERIVE_COMPANIONS(garden)

// A type whose codec cells are left holding their placeholders.
struct lonely {
  std::int64_t n;
};
constexpr auto describe(Tag<lonely>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Lonely", "lonely").loc("tests/toys/lonely", 1, 0, 10), field("n", &lonely::n));
}
ORVANEKIT_DERIVE_COMPANIONS(lonely)

void init();

}  // namespace toys
