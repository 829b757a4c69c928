// The JSON form derived from type descriptions, on the toy types: every
// shape of record and constructor, written as events.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/derive/json.hpp"
#include "tests/kit/derive/toys.hpp"

namespace {

using namespace toys;
namespace D = orvanekit::derive;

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
  D::write_json(w, v);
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

}  // namespace
