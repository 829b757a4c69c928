// What a short-lived MIR state costs a long-running program: makes N term
// states one after the other, each with one constant typed in the state's own
// type state, and lets each go before the next, under one memory owner open
// throughout ("owner") or under none ("none").  Prints the resident set's
// growth over the loop and MIR's own count of held bytes, each per state:
//
//   state_cost owner|none [N]
//   -> states N rss-per-state-bytes R held-per-state-bytes H
//
// Run it once each way, in separate processes, and compare R: a state that
// goes under an owner frees nothing until the owner ends, so what a state
// keeps meanwhile is the cost of opening one owner for many states.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "api/base/const.hpp"
#include "api/base/uid.hpp"
#include "api/mir/memory.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"

namespace {

namespace M = orvanex::api::mir;
namespace Tm = orvanex::api::mir::Term;
namespace Ty = orvanex::api::mir::Type;
namespace TV = orvanex::api::Ty_view;

// The resident set in kilobytes (VmRSS of /proc/self/status), or -1.
long rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

void one_short_lived_state() {
  const Tm::state st = Tm::create();
  const Ty::t int_ =
      Ty::make(st.ty_st, Ty::view{TV::Constr<Ty::unit, Ty::var, Ty::t>{orvanex::api::Uid::persistent("int"), {}}});
  Tm::make(st, Tm::V::view{Tm::V::Const{orvanex::api::Const::t{orvanex::api::Const::Const_z{mpz_class(1)}}}}, int_);
}

}  // namespace

int main(int argc, char** argv) {
  const bool owner = argc > 1 && std::strcmp(argv[1], "owner") == 0;
  if (argc < 2 || (!owner && std::strcmp(argv[1], "none") != 0)) {
    std::fprintf(stderr, "usage: %s owner|none [N]\n", argv[0]);
    return 2;
  }
  const long n = argc > 2 ? std::atol(argv[2]) : 20000;
  if (n < 1) return 2;
  one_short_lived_state();  // first use of whatever the library makes once
  std::unique_ptr<M::Memory> memory;
  if (owner) memory = std::make_unique<M::Memory>();
  const long rss_before = rss_kb();
  const std::size_t held_before = M::Memory::held_bytes();
  for (long i = 0; i < n; ++i) one_short_lived_state();
  const long rss_after = rss_kb();
  const std::size_t held_after = M::Memory::held_bytes();
  std::printf("states %ld rss-per-state-bytes %.0f held-per-state-bytes %.0f\n", n,
              static_cast<double>(rss_after - rss_before) * 1024.0 / static_cast<double>(n),
              static_cast<double>(held_after - held_before) / static_cast<double>(n));
  return 0;
}
