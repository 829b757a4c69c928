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
// - A state's nodes may point into the memory of its own owner and of the
//   owners that were open when that owner opened (values read under them and
//   stored in the state).  All of it stays while the state lives, in whatever
//   order those owners end: an owner's memory keeps the memory of the owner
//   that was current when it opened, and each state keeps its owner's.  That
//   is one count per state and one per owner, never one per node: handles
//   stay plain pointers.  Owners that end in the reverse order of opening
//   free, each at its end, what was made while it was open.
// - What stays a misuse: a value made under an owner (a value of a tableless
//   state too: it belongs to the owner current when it is made) stored into
//   a state that outlives that owner and whose own owner opened after it (or
//   that has none).  Its node points into memory freed when the first owner
//   ends; the AddressSanitizer build usually reports its use (while the freed
//   memory sits in its quarantine).
// - A state that goes under an open owner frees nothing until the owner ends,
//   since other states' nodes may point into it: a long-lived program opens
//   an owner per artifact, request or batch, not one for its whole life.  So
//   too, owners opened and ended in a rolling order (each opened before the
//   one before it ends) keep each other's memory until a moment when none of
//   them is open.
// - Under none (a caller that ends nothing): the arenas of states that go are
//   kept to the end of the process, so a handle outlives its state.  A
//   program about to exit may prefer that: nothing is taken apart.
//
// Owners nest: the innermost open one on the thread owns what is made.  They
// may end in any order, but each on the thread that opened it: ending one on
// another thread ends the process with a message, since the thread that
// opened it would go on making values in it.  A function run through
// `orvanekit::common::run_with_large_stack` counts as the caller's thread:
// an owner open around the call owns what is made in it, in every build and
// from the first owner on (one opened by a static initializer before `main`
// too).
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
  // tableless nodes'), in the states' tables' slots and in stored
  // sub-anchors, whoever owns them: with an owner open, what it will give
  // back.  A figure for tests and benchmarks: it comes back to where it was
  // once the memory of a conversion is freed.
  static std::size_t held_bytes() noexcept;

  // The owner open on this thread, or null.
  static Memory* current() noexcept;

 private:
  friend struct Owned;  // the states' side (cons_table.hpp)

  // What it holds (its states' tables, the tableless nodes' arena, the
  // memory of the owner current when it opened), shared with the states made
  // under it.
  struct Pool;

  Memory* outer_;  // the next open owner on its thread (the one current when this one opened, unless ended)
  std::shared_ptr<Pool> pool_;
};

}  // namespace orvanex::api::mir
