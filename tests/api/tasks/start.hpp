// Start-up for the task and result tests (the kit, then the API), the suite
// that runs it before its first test, the namespace aliases the tests share,
// and the small values they build: an error record and a store key.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "api/artifact/startup.hpp"
#include "api/ca_store/ca_ptr.hpp"
#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/po_res.hpp"
#include "kit/braxel/result.hpp"
#include "kit/error/error_core.hpp"
#include "kit/error/kind.hpp"
#include "kit/top/startup.hpp"

namespace tasks_test {

namespace api = orvanex::api;
namespace C = orvanex::api::common;
namespace T = orvanex::api::tasks;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;
namespace DT = orvanex::api::tasks::Decomp_task;
namespace DR = orvanex::api::tasks::Decomp_res;
namespace PR = orvanex::api::tasks::PO_res;

inline void start() {
  static char name[] = "tasks_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

// A suite whose first test starts the kit and the API.
class Suite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start(); }
};

// An error record of kind "SomeKind" from "proc" with the message `msg`.
inline Err::t error_record(const std::string& msg) {
  return Err::t{"proc", orvanekit::error::Kind::make("SomeKind"), Err::message{msg, {}, std::nullopt}, {}};
}
// A store key.
inline api::ca_store::Ca_ptr::Raw::t key(const char* k) { return {api::ca_store::Key::t(std::string(k))}; }

}  // namespace tasks_test
