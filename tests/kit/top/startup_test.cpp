#include "kit/top/startup.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/common/process.hpp"
#include "kit/error/error.hpp"
#include "kit/typereg/typereg.hpp"

namespace tr = orvanekit::typereg;

TEST(Startup, RunsOnceInTheKitOrder) {
  char arg0[] = "/usr/local/bin/tool";
  char* argv[] = {arg0, nullptr};
  orvanekit::startup(1, argv);
  EXPECT_TRUE(orvanekit::started());
  EXPECT_EQ(orvanekit::common::Global_process_data::get_process_name(), "tool");

  char other0[] = "/elsewhere/other";
  char* other[] = {other0, nullptr};
  orvanekit::startup(1, other);  // nothing happens the second time
  EXPECT_EQ(orvanekit::common::Global_process_data::get_process_name(), "tool");

  // The kit's declarations are registered once, the error record's last.
  int kit_groups = 0;
  tr::to_iter(tr::global(), [&](const tr::group& g) {
    if (g[0].path.rfind("Orvanekit_error__", 0) == 0) ++kit_groups;
  });
  EXPECT_EQ(kit_groups, 4);
  std::string first;
  tr::to_iter(tr::global(), [&](const tr::group& g) {
    if (first.empty()) first = g[0].path + "." + g[0].name;
  });
  EXPECT_EQ(first, "Orvanekit_error__Error_core.t");
  // New errors carry the process name set at start-up.
  EXPECT_EQ(orvanekit::error::Error::mk_error(orvanekit::error::Kind::todo(), "x").process, "tool");
}
