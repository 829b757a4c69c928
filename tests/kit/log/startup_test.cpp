/*
 * Checks that log initialisation can run twice without starting threads or installing a reporter,
 * that it turns colour on and fills the braxel codec for log levels, and that it leaves the
 * default source blocking anything below warnings.
 */
#include "kit/log/startup.hpp"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/log/log_level.hpp"
#include "kit/logs/logs.hpp"
#include "kit/pp/pp.hpp"

namespace {

// Counts the entries of /proc/self/task, one per thread of this process, skipping "." and "..".
// Returns 0 when the directory cannot be opened.
int thread_count() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

TEST(LogStartup, FillsCellsStartsNoThreadAndInstallsNoLogger) {
  const int before = thread_count();
  orvanekit::log::init();
  orvanekit::log::init();
  EXPECT_EQ(thread_count(), before);
  EXPECT_EQ(orvanekit::log::Logs::reporter(), nullptr);
  EXPECT_TRUE(orvanekit::pp::color_enabled());
  // The codec cells are filled.
  namespace E = orvanekit::braxel::Encode;
  namespace D = orvanekit::braxel::Decode;
  namespace L = orvanekit::log::Log_level;
  // Round-trips Debug through the level codec to show its cells were filled.
  std::string b = E::encode_to_string([](E::t& e, const L::t& l) { return L::to_braxel(e, l); }, L::t::Debug);
  EXPECT_EQ(D::decode_string(L::of_braxel, b), L::t::Debug);
  // The default source still lets nothing below warnings through.
  EXPECT_FALSE(orvanekit::log::Logs::enabled(orvanekit::log::Logs::default_src(), L::t::Info));
}

}  // namespace
