#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "codegen/lib/driver.hpp"
#include "api/artifact/startup.hpp"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The work runs on one worker thread (for its large stack) and allocates
  // millions of small nodes: give it the main allocator arena, which grows by
  // moving the break, and let the arena grow in large steps rather than a
  // page fault's worth at a time.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, 256 << 20);
#endif
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // No logger is set up, so a run logs nothing.
  orvanex::start(argc, argv);
  return orvanex::cli::Parse::main(argc, argv);
}
