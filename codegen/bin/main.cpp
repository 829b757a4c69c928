#include <csignal>

#include "codegen/lib/driver.hpp"
#include "api/artifact/startup.hpp"

int main(int argc, char** argv) {
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // No logger is set up, so a run logs nothing.
  orvanex::start(argc, argv);
  return orvanex::cli::Parse::main(argc, argv);
}
