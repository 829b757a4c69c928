// Start-up for the task and result tests: the kit, then the API.
#pragma once

#include "api/artifact/startup.hpp"
#include "kit/top/startup.hpp"

namespace tasks_test {

inline void start() {
  static char name[] = "tasks_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

}  // namespace tasks_test
