// Fuzz target: the fast MIR term reader against its plain twin.
//
// The top value of the bytes is read as a term, a model, a function
// decomposition and a declaration, each by the fast reader and by the
// reference reader (`Term::Reference`), in decoders of their own; the two
// must agree on the printed value, the failure text, the work charged and the
// decode cache's entries (tests/support/mir_differential.hpp).  A
// disagreement aborts with both sides printed.  As every target, whatever the
// bytes, reading ends in a value or in one of the program's own exceptions.
//
// Built with libFuzzer under clang (-fsanitize=fuzzer); the replay executable
// runs it over its committed seed corpus under any compiler.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/memory.hpp"
#include "api/mir/mir.hpp"
#include "api/mir/model.hpp"
#include "api/mir/term.hpp"
#include "tests/support/mir_differential.hpp"

namespace {

namespace D = orvanekit::braxel::Decode;
namespace M = orvanex::api::mir;
namespace Diff = mir_differential;

template <class R, class S>
Diff::Read printing(R read, S show) {
  return [read, show](D::t& d, D::offset o) { return show(read(d, o)); };
}

void one_input(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    M::init();
    return true;
  }();
  (void)ready;
  if (size == 0) return;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  D::Options opts;
  opts.work_base = 1 << 12;  // keeps each run short; still linear in the input
  opts.work_per_byte = 16;
  static const struct {
    const char* what;
    Diff::Read read;
  } readers[] = {
      {"term", printing(M::Term::of_braxel, M::Term::show)},
      {"model", printing(M::Model::of_braxel, M::Model::show)},
      {"function decomposition", printing(M::Fun_decomp::of_braxel, M::Fun_decomp::show)},
      {"declaration", printing(M::Decl::of_braxel, M::Decl::show)},
  };
  // Every state of this input, and every node read into them, goes when it
  // is done: the target's memory stays flat however long it runs.
  M::Memory memory;
  for (const auto& r : readers) {
    const std::string diff = Diff::check(bytes, r.read, opts);
    if (!diff.empty()) {
      std::fprintf(stderr, "the fast and reference readers differ, reading a %s:\n%s\n", r.what, diff.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  one_input(data, size);
  return 0;
}
