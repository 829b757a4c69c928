/*
 * Checks that spf formats a string and an integer through one literal format.
 */
#include "kit/src/pp/pp.hpp"

#include <gtest/gtest.h>

namespace pp = orvanekit::pp;

TEST(PpSmoke, Basic) {
  EXPECT_EQ(pp::spf("%s = %d", std::string("x"), 42), "x = 42");
}
