// Who frees the memory of MIR types and terms.
//
// A MIR handle (`Term::t`, `Type::t`) is a plain pointer into an arena:
// nothing counts the handles, so nothing can tell when the last one goes.
// Instead the memory has an owner that the caller ends.
//
// - Under a `Memory` (a scope on one thread): every state made on this thread
//   while it is open, every node of a tableless state made meanwhile and every
//   sub-anchor stored with them belong to it.  A handle read under it is
//   valid until it ends, and then until every state made under it is gone
//   too: at that point all of it is freed at once (nodes destroyed, arenas
//   freed, sub-anchors released).
// - So a state kept past its owner keeps, with its own nodes, everything made
//   under that owner that they may point into: the other states' nodes (its
//   types', say) and the tableless ones.  Each state made under an owner
//   counts once, never each node: handles stay plain pointers.
// - What stays a misuse: a value read under an inner owner and then stored
//   into a state of an outer one (or of none) that outlives the inner owner.
//   Its node points into memory freed when the inner owner ends; the
//   AddressSanitizer build reports its use.
// - Under none (a caller that ends nothing): the arenas of states that go are
//   kept to the end of the process, so a handle outlives its state.  A
//   program about to exit may prefer that: nothing is taken apart.
//
// Owners nest: the innermost open one on the thread owns what is made.  They
// may end in any order, but each on the thread that opened it: ending one on
// another thread ends the process with a message, since the thread that
// opened it would go on making values in it.  A function run through
// `orvanekit::common::run_with_large_stack` counts as the caller's thread:
// an owner open around the call owns what is made in it, in every build.
#pragma once

#include <cstddef>
#include <memory>

namespace orvanex::api::mir {

class Arena;
struct Owned;

class Memory {
 public:
  // Opens an owner on this thread.
  Memory();
  // Ends it: what it holds is freed now, or when the last state made under
  // it goes (see above).
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // The bytes the process holds now in MIR arenas (the states' and the
  // tableless nodes') and in stored sub-anchors, whoever owns them.  A
  // figure for tests and benchmarks: it comes back to where it was once the
  // memory of a conversion is freed.
  static std::size_t held_bytes() noexcept;

  // The owner open on this thread, or null.
  static Memory* current() noexcept;

 private:
  friend struct Owned;  // the states' side (cons_table.hpp)

  // What it holds (its states' tables, the tableless nodes' arena), shared
  // with the states made under it.
  struct Pool;

  Memory* outer_;  // the owner that was current when this one opened
  std::shared_ptr<Pool> pool_;
};

}  // namespace orvanex::api::mir
