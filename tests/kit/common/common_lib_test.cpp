/*
 * Exercises common helpers: base_name on paths, the process name held in Global_process_data, the
 * space-separated list printer pp_list_sp and the continuation helper let_at.
 */
#include "kit/common/common.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvanekit::common;
namespace pp = orvanekit::pp;

TEST(CommonLib, ProcessName) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"/usr/local/bin/tool", "tool"}, {"tool", "tool"}, {"./a/b/", "b"}, {"/", "/"},
      {"//", "/"},                     {"", "."},        {"a//", "a"},
  };
  // Trailing slashes are dropped before the last component is taken; a path made only of slashes
  // gives "/" and an empty path gives ".".
  for (const auto& c : cases) EXPECT_EQ(base_name(c.path), c.base) << c.path;

  // Before start-up the name is the test program's own base name.
  std::string initial = Global_process_data::get_process_name();
  EXPECT_EQ(initial, "orvanex_kit_test");
  Global_process_data::init("/usr/local/bin/tool");
  EXPECT_EQ(Global_process_data::get_process_name(), "tool");
  Global_process_data::set_process_name("other");
  EXPECT_EQ(Global_process_data::get_process_name(), "other");
  // Restores the name taken at the start, so later tests see the program's own name again.
  Global_process_data::set_process_name(initial);
}

TEST(CommonLib, ListWithSpaces) {
  auto item = [](pp::Formatter& f, int x) { f.printf("%d", x); };
  // An empty list prints nothing, and a single item prints with no separator.
  EXPECT_EQ(pp::show(pp_list_sp(item), std::vector<int>{}), "");
  EXPECT_EQ(pp::show(pp_list_sp(item), std::vector<int>{7}), "7");
  EXPECT_EQ(spf("@[<hov 2>[%a]@]", pp_list_sp(item), std::vector<int>{1, 2, 3}), "[1 2 3]");
  // The hints break like any other.
  pp::Formatter f;
  f.set_margin(10);
  f.printf("@[<v>");
  pp_list_sp(item, f, std::vector<int>{1, 2});
  f.printf("@]");
  EXPECT_EQ(f.take_contents(), "1\n2");
}

TEST(CommonLib, LetAt) {
  auto with_twice = [](int x) { return [x](auto&& body) { return body(2 * x); }; };
  // let_at hands the body to the binder and returns the binder's result: with_twice(21) calls the
  // body with 42.
  EXPECT_EQ(let_at(with_twice(21), [](int y) { return y + 0; }), 42);
  std::string seen;
  // It also works when the binder and body return nothing.
  let_at([](auto&& body) { body(std::string("v")); }, [&](const std::string& v) { seen = v; });
  EXPECT_EQ(seen, "v");
}
