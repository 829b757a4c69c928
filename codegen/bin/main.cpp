#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

#include "codegen/lib/driver.hpp"
#include "api/artifact/startup.hpp"
#include "api/base/small_limbs.hpp"
#include "kit/common/sanitizers.hpp"

namespace {

#if defined(__GLIBC__) && !ORVANEKIT_SANITIZED
// Whether the kernel gives transparent huge pages only to memory that asks
// for them.
bool huge_pages_on_request() {
  std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (f == nullptr) return false;
  char buf[128] = {};
  bool r = std::fgets(buf, sizeof buf, f) != nullptr && std::strstr(buf, "[madvise]") != nullptr;
  std::fclose(f);
  return r;
}

// Whether the run reads a large document: an argument that names a regular
// file of at least 1 MiB, or standard input redirected from one.  (A large
// output file named on the line counts too; that only costs the restart.)
bool large_input(int argc, char** argv) {
  constexpr off_t large = off_t{1} << 20;
  struct stat st {};
  if (fstat(0, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= large) return true;
  for (int i = 1; i < argc; ++i)
    if (stat(argv[i], &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= large) return true;
  return false;
}

// A large artifact becomes millions of small nodes, and on these machines the
// first touch of every 4 KiB page is a costly fault: backed by huge pages,
// the heap takes about half the time.  glibc asks for them only when its
// tunable says so, and reads the tunable once, before main; so the command
// sets it and runs itself again, once, when the input is large enough for
// the second start to pay.  A setting of the user's own is kept,
// and where the second start cannot happen the run goes on as it is.
void restart_with_huge_pages(int argc, char** argv) {
  const char* old = std::getenv("GLIBC_TUNABLES");
  std::string value = old != nullptr ? old : "";
  if (value.find("glibc.malloc.hugetlb") != std::string::npos || !large_input(argc, argv) || !huge_pages_on_request())
    return;
  std::string saved = value;
  value += value.empty() ? "glibc.malloc.hugetlb=1" : ":glibc.malloc.hugetlb=1";
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  if (old != nullptr)
    setenv("GLIBC_TUNABLES", saved.c_str(), 1);
  else
    unsetenv("GLIBC_TUNABLES");
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
#if !ORVANEKIT_SANITIZED
  restart_with_huge_pages(argc, argv);
#endif
  // The work runs on a large stack, on this thread where it can and else on
  // a worker thread of its own, and allocates millions of small nodes: give it
  // the main allocator arena in either case, which grows by moving the break,
  // and let the arena grow in large steps rather than a page fault's worth at
  // a time.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, 256 << 20);
  // Blocks of up to 32 MiB (the arenas' chunks among them) come from that
  // arena too: mapped one by one, a few MiB at a time, they would mostly miss
  // the huge pages and fault a 4 KiB page at a time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
#if !ORVANEKIT_SANITIZED
  // Integers of one word get an 8-byte slot rather than a 32-byte heap block
  // each (the sanitizer builds keep GMP's own blocks, which they can check).
  orvanex::api::Small_limbs::install();
#endif
  // A closed standard output is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // No logger is set up, so a run logs nothing.
  orvanex::start(argc, argv);
  return orvanex::cli::Parse::main(argc, argv);
}
