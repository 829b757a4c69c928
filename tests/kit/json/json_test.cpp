// The value tree: building, typed access and its errors, copies, destruction.
#include "kit/json/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "tests/support/support.hpp"

namespace json = orvanekit::json;
using json::t;
using orvanekit::common::Json_type_error;

namespace {

// Runs f and returns the message of the Json_type_error it throws, using failure_text from the
// shared test support; each call below wraps one conversion that must fail.
template <class F>
std::string type_error_of(F&& f) {
  return orvanex_test::failure_text<Json_type_error>(std::forward<F>(f));
}

TEST(JsonTree, KindsAndTheirNames) {
  struct Case {
    t value;
    json::Tag tag;
    const char* name;
  };
  std::vector<Case> cases;
  // Two spellings of null give the same tag. The names for List and Assoc are "array" and
  // "object", and these are the words the type errors in the next test print.
  cases.push_back({json::null(), json::Tag::Null, "null"});
  cases.push_back({t(nullptr), json::Tag::Null, "null"});
  cases.push_back({json::bool_(false), json::Tag::Bool, "bool"});
  cases.push_back({json::int_(3), json::Tag::Int, "int"});
  // Twenty digits are more than an int64 holds, so intlit keeps them as a kind of its own rather
  // than as an Int.
  cases.push_back({json::intlit("99999999999999999999"), json::Tag::Intlit, "intlit"});
  cases.push_back({json::float_(0.5), json::Tag::Float, "float"});
  cases.push_back({json::string("s"), json::Tag::String, "string"});
  cases.push_back({json::empty_list(), json::Tag::List, "array"});
  cases.push_back({json::empty_assoc(), json::Tag::Assoc, "object"});
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.tag(), c.tag);
    EXPECT_STREQ(json::type_name(c.value), c.name);
  }
}

TEST(JsonTree, MemberLookupTakesTheFirstOccurrence) {
  t doc = json::empty_assoc();
  // add returns the object, so calls chain. It appends without replacing, so "kind" is stored
  // twice, in this order.
  doc.add("kind", json::string("mir.model")).add("kind", json::string("other")).add("n", json::int_(1));
  // member returns the first match, "mir.model", and never the later "other".
  EXPECT_EQ(json::to_string(json::member("kind", doc)), "mir.model");
  EXPECT_EQ(json::to_int(json::member("n", doc)), 1);
  // A missing key gives null rather than an error. The error comes only when that null is read as
  // another type, as "got null" in the next test shows.
  EXPECT_TRUE(json::member("absent", doc).is_null());
  ASSERT_NE(doc.find("kind"), nullptr);
  EXPECT_EQ(doc.find("kind")->get_string(), "mir.model");
  EXPECT_EQ(doc.find("absent"), nullptr);
  // find on a non-object returns nullptr, whereas member on a non-object throws.
  EXPECT_EQ(json::list_of(json::int_(1)).find("kind"), nullptr);
}

TEST(JsonTree, TypeErrorsNameTheActualType) {
  t arr = json::list_of(json::int_(1));
  t doc = json::empty_assoc();
  doc.add("api_version", json::int_(1));
  // member names both the key and the actual kind, in type_name's words.
  EXPECT_EQ(type_error_of([&] { json::member("kind", arr); }), "Can't get member 'kind' of non-object type array");
  EXPECT_EQ(type_error_of([&] { json::member("k", json::string("x")); }),
            "Can't get member 'k' of non-object type string");
  EXPECT_EQ(type_error_of([&] { json::to_string(json::member("api_version", doc)); }), "Expected string, got int");
  EXPECT_EQ(type_error_of([&] { json::to_string(json::member("data", doc)); }), "Expected string, got null");
  // An intlit is its own kind, so it is refused as a string even though it holds text.
  EXPECT_EQ(type_error_of([&] { json::to_string(json::intlit("1")); }), "Expected string, got intlit");
  EXPECT_EQ(type_error_of([&] { json::to_int(json::float_(1.0)); }), "Expected int, got float");
  EXPECT_EQ(type_error_of([&] { json::to_float(json::int_(1)); }), "Expected float, got int");
  EXPECT_EQ(type_error_of([&] { json::to_bool(json::null()); }), "Expected bool, got null");
  // to_number accepts an Int (2 becomes 2.0 below) but not digits held in a string.
  EXPECT_EQ(type_error_of([&] { json::to_number(json::string("1")); }), "Expected number, got string");
  EXPECT_EQ(type_error_of([&] { json::to_list(doc); }), "Expected array, got object");
  EXPECT_EQ(type_error_of([&] { json::to_assoc(arr); }), "Expected object, got array");
  // The option form turns only null into an empty result; any other non-string still throws.
  EXPECT_EQ(type_error_of([&] { json::to_string_option(json::bool_(true)); }), "Expected string, got bool");
  EXPECT_EQ(json::to_number(json::int_(2)), 2.0);
  EXPECT_FALSE(json::to_string_option(json::null()).has_value());
  EXPECT_EQ(json::to_string_option(json::string("v")).value(), "v");
  // The handler's text for the error.
  try {
    json::to_string(json::null());
    FAIL();
  } catch (const Json_type_error& e) {
    EXPECT_EQ(e.to_string(), std::string(e.name()) + "(\"Expected string, got null\")");
  }
}

TEST(JsonTree, ListMapKeepsOrder) {
  std::vector<int> xs = {3, 1, 2};
  // Results keep the input order, so {3, 1, 2} gives [30,10,20]. An empty vector gives an empty
  // list, and a plain function such as json::int_ works as the mapper.
  t v = json::list_map(xs, [](int x) { return json::int_(x * 10); });
  EXPECT_EQ(json::compact_string(v), "[30,10,20]");
  EXPECT_EQ(json::compact_string(json::list_map(std::vector<int>{}, json::int_)), "[]");
}

TEST(JsonTree, EqualityIsStructuralAndOrdered) {
  // Builds an object with keys k1 then k2, so the two calls below differ only in member order.
  auto obj = [](const char* k1, const char* k2) {
    t o = json::empty_assoc();
    o.add(k1, json::int_(1)).add(k2, json::int_(2));
    return o;
  };
  EXPECT_TRUE(obj("a", "b") == obj("a", "b"));
  // Objects compare member by member in order, not as maps.
  EXPECT_FALSE(obj("a", "b") == obj("b", "a"));
  // Kinds must match, so Int 1 and Float 1.0 differ, as do an intlit and a string with the same
  // text. Floats compare as doubles: 0.0 equals -0.0, and NaN equals nothing, not even itself.
  EXPECT_FALSE(json::int_(1) == json::float_(1.0));
  EXPECT_FALSE(json::intlit("1") == json::string("1"));
  EXPECT_TRUE(json::float_(0.0) == json::float_(-0.0));
  EXPECT_FALSE(json::float_(std::nan("")) == json::float_(std::nan("")));
  EXPECT_FALSE(json::list_of(json::int_(1)) == json::list_of(json::int_(1), json::int_(1)));
}

TEST(JsonTree, CopiesAreDeepAndMovesAreCheap) {
  t a = json::list_of(json::string("x"), json::list_of(json::int_(1)));
  t b = a;
  b.get_list()[1].push(json::int_(2));
  EXPECT_EQ(json::compact_string(a), R"(["x",[1]])");
  EXPECT_EQ(json::compact_string(b), R"(["x",[1,2]])");
  // This is the address of the first element's string in a. After the move, c must hold that same
  // string, so moving hands over the storage without copying elements.
  const std::string* data = &a.get_list()[0].get_string();
  t c = std::move(a);
  EXPECT_EQ(&c.get_list()[0].get_string(), data);
  b = c;
  EXPECT_TRUE(b == c);
  const t& same = b;
  b = same;  // self-assignment keeps the value
  EXPECT_TRUE(b == c);
}

TEST(JsonTree, DeepTreesAreDestroyedWithoutRecursion) {
  // Far deeper than the thread's stack could hold one frame per level.
  const std::size_t depth = 2000000;
  // Each pass wraps the previous tree, alternating a three-element list and a two-member object.
  // After 2,000,000 passes the tree is that deep, through both container kinds.
  t v = json::empty_list();
  for (std::size_t i = 0; i < depth; ++i) {
    if (i % 2) {
      v = json::list_of(json::int_(1), std::move(v), json::string("s"));
    } else {
      t o = json::empty_assoc();
      o.add("k", std::move(v));
      o.add("l", json::list_of(json::empty_assoc()));
      v = std::move(o);
    }
  }
  EXPECT_TRUE(v.is_assoc() || v.is_list());
  // The assignment destroys the previous tree; a destructor that recursed once per level would
  // overflow the stack here.
  v = json::null();  // the old tree goes here
  EXPECT_TRUE(v.is_null());

  // A wide flat list destroys fine as well.
  json::array wide(100000, json::list_of(json::int_(1)));
  t w = json::list(std::move(wide));
  EXPECT_EQ(w.get_list().size(), 100000u);
}

TEST(JsonTree, DeepCopyIsGuarded) {
  t v = json::empty_list();
  for (int i = 0; i < 1000; ++i) v = json::list_of(std::move(v));
  {
    // Inside this scope the copy's depth check stops at 100 levels, so copying the 1000-deep list
    // throws Stack_overflow. After the scope the same copy succeeds and equals the original.
    orvanekit::common::Scoped_depth_limit limit(100);
    EXPECT_THROW({ t copy = v; }, orvanekit::common::Stack_overflow);
  }
  t copy = v;
  EXPECT_TRUE(copy == v);
}

}  // namespace
