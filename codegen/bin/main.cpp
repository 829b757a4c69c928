#include <csignal>

#include "codegen/bin/driver.hpp"

int main(int argc, char** argv) {
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return orvanex::cli::Parse::main(argc, argv);
}
