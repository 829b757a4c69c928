// The JSON form derived from type descriptions, on the toy types: every
// shape of record and constructor, written as events and read back, and the
// reader's exact outcome on odd and hostile values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/derive/json.hpp"
#include "kit/derive/json_read.hpp"
#include "kit/json/json.hpp"
#include "tests/kit/derive/toys.hpp"

// Shapes the toys lack: an enumeration, an `int` field, and a type with a
// reader of its own that refuses some values.
namespace paint {

using orvanekit::derive::Tag;

enum class color { Red, Green, Blue };
constexpr auto json_enum(Tag<color>) {
  return orvanekit::derive::json_enumeration<color>(orvanekit::derive::info("Toys__Paint", "color"), "Red", "Green",
                                                     "Blue");
}

// Written as an integer; only even ones are read.
struct even {
  std::int64_t v;
};
template <class W>
void json_write(W& w, const even& e) {
  w.int_(e.v);
}
inline orvanekit::derive::Json_refusal json_read(const orvanekit::json::t& j, std::optional<even>& out) {
  if (!j.is_int() || j.get_int() % 2 != 0) return "not even";
  out = even{j.get_int()};
  return nullptr;
}

struct pot {
  int n;
  color c;
  std::vector<even> evens;
  std::optional<color> lid;
};
constexpr auto describe(Tag<pot>) {
  using namespace orvanekit::derive;
  return record(info("Toys__Paint", "pot"), field("n", &pot::n), field("c", &pot::c), field("evens", &pot::evens),
                field("lid", &pot::lid));
}

}  // namespace paint

namespace {

using namespace toys;
namespace Dv = orvanekit::derive;

// Writes the events as compact JSON text, without escapes (the toys' strings
// need none), checking that each container gets the number of items it
// announced.
struct Text_writer {
  std::string out;
  std::vector<std::pair<std::size_t, std::size_t>> open;  // announced, seen
  bool after_key = false;

  void item() {
    if (after_key || open.empty()) {
      after_key = false;
      return;
    }
    if (open.back().second++ > 0) out += ',';
  }
  void null() { item(), out += "null"; }
  void bool_(bool b) { item(), out += b ? "true" : "false"; }
  void int_(std::int64_t i) { item(), out += std::to_string(i); }
  void float_(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    item(), out += buf;
  }
  void string(std::string_view s) { item(), out += '"', out += s, out += '"'; }
  void begin_list(std::size_t n) { item(), out += '[', open.push_back({n, 0}); }
  void begin_assoc(std::size_t n) { item(), out += '{', open.push_back({n, 0}); }
  void key(std::string_view k) {
    item(), out += '"', out += k, out += "\":";
    after_key = true;  // the key and its value are one member
  }
  void end_list() { close(']'); }
  void end_assoc() { close('}'); }
  void close(char c) {
    EXPECT_EQ(open.back().first, open.back().second) << out;
    open.pop_back();
    out += c;
  }
};

template <class T>
std::string form(const T& v) {
  Text_writer w;
  Dv::write_json(w, v);
  EXPECT_TRUE(w.open.empty());
  return w.out;
}

TEST(DeriveJson, EveryShape) {
  EXPECT_EQ(form(point{1, -2, "p", true, 0.5}), R"({"x":1,"y":-2,"label":"p","visible":true,"w":0.5})");
  EXPECT_EQ(form(wrap{"w"}), R"("w")");
  struct Case {
    shape value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Nothing{}, R"(["Nothing"])"},
      {Single{7}, R"(["Single",7])"},
      {Many{"s", 3, false}, R"(["Many",["s",3,false]])"},
      {Rec{"a", std::nullopt}, R"(["Rec",{"a":"a","o":null}])"},
      {Rec{"a", 4}, R"(["Rec",{"a":"a","o":4}])"},
      {Other{}, R"(["Other"])"},
      {Tup{{1, "one"}}, R"(["Tup",[1,"one"]])"},
      {Nested{point{0, 0, "", false, 2}, {wrap{"a"}, wrap{"b"}}},
       R"(["Nested",[{"x":0,"y":0,"label":"","visible":false,"w":2},["a","b"]]])"},
  };
  for (const Case& c : cases) EXPECT_EQ(form(c.value), c.text);
  EXPECT_EQ(form(std::vector<shape>{}), "[]");
  EXPECT_EQ(form(std::vector<shape>{Single{1}, Nothing{}}), R"([["Single",1],["Nothing"]])");
}

// ---------------------------------------------------------------------------
// Reading

namespace J = orvanekit::json;

template <class T>
J::t value_of(const T& v) {
  J::Value_builder b;
  Dv::write_json(b, v);
  return b.take();
}

// "<ok>" or the refusal's text.
template <class T>
std::string outcome(const std::string& text) {
  std::optional<T> out;
  Dv::Json_refusal r = Dv::read_json(J::from_string(text), out);
  EXPECT_EQ(r == nullptr, out.has_value()) << text;
  return r == nullptr ? "<ok>" : r;
}

template <class T>
T read_back(const T& v) {
  std::optional<T> out;
  Dv::Json_refusal r = Dv::read_json(value_of(v), out);
  EXPECT_EQ(r, nullptr) << r;
  EXPECT_TRUE(out.has_value());
  return out ? std::move(*out) : v;
}

TEST(DeriveJson, EveryShapeReadsBack) {
  point p{1, -2, "p", true, 0.5};
  EXPECT_TRUE(Dv::equal(read_back(p), p));
  EXPECT_EQ(read_back(wrap{"w"}).name, "w");
  const std::vector<shape> shapes = {Nothing{}, Single{7}, Many{"s", 3, false}, Rec{"a", std::nullopt}, Rec{"a", 4},
                                     Other{}, Tup{{1, "one"}}, Nested{point{0, 0, "", false, 2}, {wrap{"a"}, wrap{"b"}}}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(form(s));
    EXPECT_TRUE(Dv::equal(read_back(s), s));
    EXPECT_EQ(form(read_back(s)), form(s));
  }
  t region{{"a", "b"}, Feasible{3}, point{5, 6, "q", false, -1.25}};
  EXPECT_TRUE(Dv::equal(read_back(region), region));
  box<point, wrap> bx{{p}, wrap{"t"}, {p, wrap{"u"}}, 9};
  EXPECT_EQ(form(read_back(bx)), form(bx));
  tree<std::int64_t> tr = Node<std::int64_t>{{1, 2}, "n"};
  EXPECT_EQ(form(read_back(tr)), form(tr));
  sexp sx = List{{Atom{"a"}, List{{Atom{"b"}}}, List{}}};
  EXPECT_EQ(form(read_back(sx)), form(sx));
  bag bg{Dv::Array<std::int64_t>(std::vector<std::int64_t>{1, 2}), {"x"}};
  EXPECT_EQ(form(read_back(bg)), form(bg));
  paint::pot pt{-3, paint::color::Blue, {paint::even{2}, paint::even{-4}}, paint::color::Green};
  EXPECT_EQ(form(pt), R"({"n":-3,"c":["Blue"],"evens":[2,-4],"lid":["Green"]})");
  EXPECT_EQ(form(read_back(pt)), form(pt));
}

struct Read_case {
  const char* json;
  const char* outcome;
};

TEST(DeriveJson, RecordRule) {
  // clang-format off
  const Read_case cases[] = {
      {R"({"x": 1, "y": 2, "label": "l", "visible": true, "w": 0.5})", "<ok>"},
      // Any member order; a float may be given as an integer or a big integer.
      {R"({"w": 1, "visible": true, "label": "l", "y": 2, "x": 1})", "<ok>"},
      {R"({"x": 1, "y": 2, "label": "l", "visible": true, "w": 123456789012345678901234567890})", "<ok>"},
      // Every field is required; the last declared one that failed is the result.
      {R"({})", "Geo.point.w"},
      {R"({"w": 1})", "Geo.point.visible"},
      {R"({"x": "1", "y": 2, "label": "l", "visible": true})", "Geo.point.w"},
      {R"({"x": "1", "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point.x"},
      // An integer takes an integer only.
      {R"({"x": 1.0, "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point.x"},
      {R"({"x": 123456789012345678901234567890, "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point.x"},
      {R"({"x": true, "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point.x"},
      {R"({"x": 1, "y": 2, "label": "l", "visible": 1, "w": 1})", "Geo.point.visible"},
      {R"({"x": 1, "y": 2, "label": null, "visible": true, "w": 1})", "Geo.point.label"},
      {R"({"x": 1, "y": 2, "label": "l", "visible": true, "w": "1"})", "Geo.point.w"},
      // The last occurrence of a key decides.
      {R"({"x": "1", "y": 2, "label": "l", "visible": true, "w": 1, "x": 1})", "<ok>"},
      {R"({"x": 1, "y": 2, "label": "l", "visible": true, "w": 1, "x": "1"})", "Geo.point.x"},
      // An unknown key ends the reading at once with the type's text, even
      // after a failed member; keys compare byte for byte.
      {R"({"x": 1, "y": 2, "label": "l", "visible": true, "w": 1, "z": 0})", "Geo.point"},
      {R"({"x": "1", "z": 0})", "Geo.point"},
      {R"({"X": 1, "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point"},
      {R"({"x ": 1, "y": 2, "label": "l", "visible": true, "w": 1})", "Geo.point"},
      // Not an object.
      {R"([1, 2, "l", true, 1])", "Geo.point"},
      {R"(null)", "Geo.point"},
      {R"("x")", "Geo.point"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outcome<point>(c.json), c.outcome);
  }
}

TEST(DeriveJson, VariantRule) {
  // clang-format off
  const Read_case cases[] = {
      {R"(["Nothing"])", "<ok>"},
      {R"(["Nothing", null])", "Geo.shape"},
      {R"(["nothing"])", "Geo.shape"},
      {R"(["Nothing "])", "Geo.shape"},
      {R"([])", "Geo.shape"},
      {R"([1])", "Geo.shape"},
      {R"("Nothing")", "Geo.shape"},
      {R"({"Nothing": null})", "Geo.shape"},
      // One argument: exactly two elements; a scalar of the wrong kind gives the type's text.
      {R"(["Single", 7])", "<ok>"},
      {R"(["Single"])", "Geo.shape"},
      {R"(["Single", 7, 8])", "Geo.shape"},
      {R"(["Single", 7.5])", "Geo.shape"},
      {R"(["Single", [7]])", "Geo.shape"},
      // Several arguments: one array of exactly that many.
      {R"(["Many", ["s", 3, false]])", "<ok>"},
      {R"(["Many", "s", 3, false])", "Geo.shape"},
      {R"(["Many", ["s", 3]])", "Geo.shape"},
      {R"(["Many", ["s", 3, false, 1]])", "Geo.shape"},
      {R"(["Many", {"s": "s"}])", "Geo.shape"},
      // ... read last to first: the last argument's refusal comes first.
      {R"(["Nested", [{"x": 1}, [1]]])", "Geo.wrap"},
      {R"(["Nested", [{"x": 1}, []]])", "Geo.point.w"},
      // An inline record takes the variant's texts.
      {R"(["Rec", {"a": "a", "o": null}])", "<ok>"},
      {R"(["Rec", {"o": 1, "a": "a"}])", "<ok>"},
      {R"(["Rec", {"a": "a"}])", "Geo.shape.o"},
      {R"(["Rec", {"a": 1, "o": null}])", "Geo.shape.a"},
      {R"(["Rec", {"a": "a", "o": 1.5}])", "Geo.shape.o"},
      {R"(["Rec", {"a": "a", "o": null, "b": 1}])", "Geo.shape"},
      {R"(["Rec", ["a", null]])", "Geo.shape"},
      // A pair argument: exactly two, scalars refused with the type's text.
      {R"(["Tup", [1, "one"]])", "<ok>"},
      {R"(["Tup", [1]])", "Geo.shape"},
      {R"(["Tup", ["one", 1]])", "Geo.shape"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outcome<shape>(c.json), c.outcome);
  }
  // An unboxed record is its field, refused with its own text.
  EXPECT_EQ(outcome<wrap>(R"("w")"), "<ok>");
  EXPECT_EQ(outcome<wrap>(R"(["w"])"), "Geo.wrap");
  EXPECT_EQ(outcome<wrap>(R"({"name": "w"})"), "Geo.wrap");
}

TEST(DeriveJson, FieldsOfEveryKind) {
  // clang-format off
  const Read_case region[] = {
      {R"({"constraints": [], "st": ["Null"], "where": null})", "<ok>"},
      // A list, and a scalar in it, refuse with the field's text.
      {R"({"constraints": "a", "st": ["Null"], "where": null})", "Region.t.constraints"},
      {R"({"constraints": ["a", 1], "st": ["Null"], "where": null})", "Region.t.constraints"},
      {R"({"constraints": null, "st": ["Null"], "where": null})", "Region.t.constraints"},
      // A described type refuses with its own texts.
      {R"({"constraints": [], "st": ["Feasible", "1"], "where": null})", "Region.status"},
      {R"({"constraints": [], "st": ["Null"], "where": {"x": 1}})", "Geo.point.w"},
      {R"({"constraints": [], "st": ["Null"]})", "Region.t.where"},
  };
  const Read_case pots[] = {
      {R"({"n": 1, "c": ["Red"], "evens": [], "lid": null})", "<ok>"},
      {R"({"n": 2147483647, "c": ["Red"], "evens": [0, 2], "lid": ["Blue"]})", "<ok>"},
      {R"({"n": 2147483648, "c": ["Red"], "evens": [], "lid": null})", "Paint.pot.n"},
      {R"({"n": -2147483649, "c": ["Red"], "evens": [], "lid": null})", "Paint.pot.n"},
      // An enumeration: ["Name"] exactly, else its own text.
      {R"({"n": 1, "c": "Red", "evens": [], "lid": null})", "Paint.color"},
      {R"({"n": 1, "c": ["Red", 1], "evens": [], "lid": null})", "Paint.color"},
      {R"({"n": 1, "c": ["Purple"], "evens": [], "lid": null})", "Paint.color"},
      {R"({"n": 1, "c": [], "evens": [], "lid": null})", "Paint.color"},
      {R"({"n": 1, "c": ["Red"], "evens": [], "lid": ["red"]})", "Paint.color"},
      // A type with its own reader refuses with its own text, in a list too.
      {R"({"n": 1, "c": ["Red"], "evens": [2, 3], "lid": null})", "not even"},
      {R"({"n": 1, "c": ["Red"], "evens": 2, "lid": null})", "Paint.pot.evens"},
  };
  // clang-format on
  for (const auto& c : region) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outcome<t>(c.json), c.outcome);
  }
  for (const auto& c : pots) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(outcome<paint::pot>(c.json), c.outcome);
  }
  EXPECT_EQ(outcome<paint::color>(R"(["Green"])"), "<ok>");
  EXPECT_EQ(outcome<paint::color>(R"("Green")"), "Paint.color");
  // A pair field: exactly two, read second then first.
  using B = box<point, wrap>;
  EXPECT_EQ(outcome<B>(R"({"terms": [], "ty": null, "both": [{}, 1], "n": 0})"), "Geo.wrap");
  EXPECT_EQ(outcome<B>(R"({"terms": [], "ty": null, "both": [{}, "w"], "n": 0})"), "Geo.point.w");
  EXPECT_EQ(outcome<B>(R"({"terms": [], "ty": null, "both": [{}], "n": 0})"), "Box.box.both");
  // A list at the top takes the text it is given.
  std::optional<std::vector<wrap>> ws;
  EXPECT_STREQ(Dv::read_json(J::from_string("5"), ws, "wraps"), "wraps");
  EXPECT_FALSE(ws.has_value());
  EXPECT_EQ(Dv::read_json(J::from_string(R"(["a", "b"])"), ws, "wraps"), nullptr);
  ASSERT_TRUE(ws.has_value());
  EXPECT_EQ(ws->size(), 2u);
}

TEST(DeriveJson, ReadValuesAreExact) {
  std::optional<point> p;
  ASSERT_EQ(Dv::read_json(J::from_string(R"({"x": -1, "y": 4611686018427387903, "label": "a\u0000b", "visible": false,
                                            "w": -123456789012345678901234567890})"),
                         p),
            nullptr);
  EXPECT_EQ(p->x, -1);
  EXPECT_EQ(p->y, 4611686018427387903);
  EXPECT_EQ(p->label, std::string("a\0b", 3));
  EXPECT_EQ(p->w, -123456789012345678901234567890.0);
  // A refused reading leaves the value as it was.
  std::optional<shape> s = Single{1};
  EXPECT_NE(Dv::read_json(J::from_string(R"(["Single", "x"])"), s), nullptr);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(std::get<Single>(*s).v, 1);
}

}  // namespace
