// Recursive readers over outside bytes end with a clear error on a value that
// refers back to itself, never with a crash.
#include <gtest/gtest.h>

#include <string>

#include "api/report/rtext.hpp"
#include "api/tasks/decomp_task.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/common/stand_in.hpp"
#include "tests/api/tasks/start.hpp"

namespace {

using namespace stand_in;
namespace T = orvanex::api::tasks;
namespace R = orvanex::api::report;

using Hostile = tasks_test::Suite;

// The class of what f raises: "overflow", "codec", "other" or "none".
template <class F>
std::string outcome(F&& f) {
  try {
    orvanekit::common::Scoped_depth_limit limit(2000);
    f();
  } catch (const orvanekit::common::Stack_overflow&) {
    return "overflow";
  } catch (const orvanekit::common::Braxel_error&) {
    return "codec";
  } catch (...) {
    return "other";
  }
  return "none";
}

TEST_F(Hostile, SelfReferentialValues) {
  // Prune (constructor 3, one argument) whose argument points back to it.
  std::string prune = doc(bytes({0xB3, 0xF0}), 0);
  EXPECT_NE(outcome([&] { decode([](Dec::t& d, Dec::offset o) { return T::Decomp_task::decomp_poly_of_braxel(r_term, r_ty, d, o); }, prune); }),
            "none");
  // A rich-text Sub whose one item points back to the Sub.
  std::string sub = doc(bytes({0xB4, 0xF0}), 0);
  EXPECT_NE(outcome([&] { decode([](Dec::t& d, Dec::offset o) { return R::Rtext::item_of_braxel(r_term, d, o); }, sub); }),
            "none");
}

}  // namespace
