#include "kit/common/stack.hpp"

#include <gtest/gtest.h>

#include "kit/common/exn.hpp"

namespace oc = orvanekit::common;

namespace {
long recurse(long n) {
  oc::Depth_guard guard;
  if (n == 0) return 0;
  return 1 + recurse(n - 1);
}
}  // namespace

TEST(Stack, DepthLimitRaisesAndUnwinds) {
  oc::Scoped_depth_limit limit(100);
  EXPECT_EQ(recurse(99), 99);
  EXPECT_THROW(recurse(100), oc::Stack_overflow);
  // The guard is balanced after unwinding: the same depth still fits.
  EXPECT_EQ(recurse(99), 99);
}

TEST(Stack, UnboundedRecursionEndsInStackOverflow) {
  EXPECT_THROW(recurse(1L << 40), oc::Stack_overflow);
}

TEST(Stack, LargeStackWorkerFitsDeepRecursionAndRethrows) {
  long depth = 0;
  oc::run_with_large_stack([&] { depth = recurse(1'000'000); });
  EXPECT_EQ(depth, 1'000'000);
  EXPECT_THROW(oc::run_with_large_stack([] { throw oc::Failure("inner"); }), oc::Failure);
}
