#include <csignal>

#include "codegen/bin/driver.hpp"
#include "api/artifact/startup.hpp"
#include "kit/top/startup.hpp"
#include "kit/log/startup.hpp"

int main(int argc, char** argv) {
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  orvanekit::startup(argc, argv);
  orvanex::startup();
  // The logging modules start after the API; no logger is set up, so a run logs nothing.
  orvanekit::log::init();
  return orvanex::cli::Parse::main(argc, argv);
}
