/*
 * Checks that start-up fixes one 36-character version-4 process UUID and that a second start-up
 * keeps it. Also checks that, after start-up, a value encoded by the duration codec decodes
 * through the timestamp codec.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/top/duration_s.hpp"
#include "kit/top/startup.hpp"
#include "kit/top/timestamp_s.hpp"
#include "kit/top/util.hpp"

namespace {

TEST(StartupUtilities, ProcessUuidAndCodecCells) {
  char arg0[] = "/usr/local/bin/tool";  // as the other start-up test, whichever runs first
  char* argv[] = {arg0, nullptr};
  orvanekit::startup(1, argv);
  const std::string uuid = orvanekit::Util::this_process_uuid();
  EXPECT_EQ(uuid.size(), 36u);
  // Character 14 holds the UUID version digit.
  EXPECT_EQ(uuid[14], '4');
  orvanekit::startup(1, argv);
  EXPECT_EQ(orvanekit::Util::this_process_uuid(), uuid);

  namespace E = orvanekit::braxel::Encode;
  namespace D = orvanekit::braxel::Decode;
  std::string b = E::encode_to_string(
      [](E::t& e, const double& x) { return orvanekit::Duration_s::to_braxel(e, x); }, 90.0);
  EXPECT_EQ(D::decode_string(orvanekit::Timestamp_s::of_braxel, b), 90.0);
  EXPECT_GE(orvanekit::Util::time_since_start(), 0.0);
}

}  // namespace
