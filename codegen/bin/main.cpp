#include <csignal>

#include "codegen/bin/driver.hpp"
#include "kit/src/core/startup.hpp"

int main(int argc, char** argv) {
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  orvanekit::startup(argc, argv);
  return orvanex::cli::Parse::main(argc, argv);
}
