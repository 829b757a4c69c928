// Who frees the memory of MIR types and terms.
//
// A MIR handle (`Term::t`, `Type::t`) is a plain pointer into an arena:
// nothing counts the handles, so nothing can tell when the last one goes.
// Instead the memory has an owner that the caller ends.
//
// - Under a `Memory` (a scope on one thread): a state belongs to the owner
//   current on its thread when it is made (the innermost open one), with its
//   nodes and the sub-anchors stored with them; so does every node of a
//   tableless state made meanwhile.  An owner's memory is freed at once
//   (nodes destroyed, arenas freed, sub-anchors released) when the owner has
//   ended, every state made under it is gone, and so is the memory of every
//   owner opened while it was current (which keeps it, see below).  A handle
//   read under it is valid until then.
// - A state's nodes may point into the memory of its own owner and of the
//   owners open on its thread when that owner opened (values read under them
//   and stored in the state).  All of it stays while the state lives, in
//   whatever order those owners end: an owner's memory keeps the memory of
//   the owner that was current when it opened, and each state keeps its
//   owner's.  That is one count per state and one per owner, never one per
//   node: handles stay plain pointers.  Owners that end in the reverse order
//   of opening free, each at its end, what was made while it was open.
// - The misuse is what that leaves out.  A value belongs to its state's
//   owner (a value of a tableless state, to the owner current when it is
//   made; a value made under none, to the process, which keeps it).  Storing
//   it into a state whose owner is neither the value's owner nor one opened,
//   on this thread, while the value's owner was open is a misuse once that
//   state outlives the value's owner's memory: a state of an outer owner, of
//   an owner opened after the value's owner ended (even while a state of its
//   own still keeps the value), of another thread's owner, or of none.  Its
//   node then points into freed memory; the AddressSanitizer build usually
//   reports its use (while the freed memory sits in its quarantine).
// - A state that goes under an open owner frees nothing until the owner ends,
//   since other states' nodes may point into it: a long-lived program opens
//   an owner per artifact, request or batch, not one for its whole life.
// - Owners that overlap on one thread (each opened before the one before it
//   ends) keep each other's memory until a moment when none of them is open:
//   that is the price of ending in any order.  So work interleaved on one
//   thread (an event loop with several requests in flight) does not give
//   each unit its own owner: whatever it makes goes to the innermost open
//   owner, whoever opened it.  It opens one owner for a batch of units and
//   ends it at an idle point, when none of them is in flight, the next batch
//   under the next owner; or it runs each unit on a thread of its own, under
//   an owner of that thread's.
// - Under none (a caller that ends nothing): the arenas of states that go are
//   kept to the end of the process, so a handle outlives its state.  A
//   program about to exit may prefer that: nothing is taken apart.
//
// Owners nest: the innermost open one on the thread owns what is made.  They
// may end in any order, but each on the thread that opened it: ending one on
// another thread ends the process with a message, since the thread that
// opened it would go on making values in it.  (Its memory may be freed on
// another thread: by the last state made under it, or the last owner's
// memory that keeps it, going there.)  A function run through
// `orvanekit::common::run_with_large_stack` counts as the caller's thread:
// an owner open around the call owns what is made in it, in every build and
// from the first owner on (one opened by a static initializer before `main`
// too), and an owner the function leaves open is the caller's current one.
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
  // Ends it: what it holds is freed now, or once the states made under it
  // and the memory of the owners opened while it was current are gone too
  // (see above).
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // The bytes the process holds now in MIR arenas (the states' and the
  // tableless nodes'), in the states' tables' slots and in stored
  // sub-anchors, whoever owns them: process-wide, so it counts other
  // threads' owners, what is kept under none to the process's end and the
  // memory of ended owners still kept by later ones or by states, not only
  // what the current owner will give back.  A figure for tests and
  // benchmarks: it comes back to where it was once the memory of a
  // conversion is freed, where nothing else made or freed any meanwhile.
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
