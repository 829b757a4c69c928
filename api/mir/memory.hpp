// Who gives back the memory of MIR types and terms.
//
// A MIR handle (`Term::t`, `Type::t`) is a plain pointer into its state's
// arena: nothing counts the handles, so nothing can tell when the last one
// goes.  Instead the memory has an owner that the caller ends.
//
// - Under a `Memory` (a scope on one thread): every state made on this thread
//   while it is open, every node of a tableless state made meanwhile and every
//   sub-anchor stored with them belong to it.  When it ends and the states are
//   gone, all of it is given back: nodes destroyed, arenas freed, sub-anchors
//   released.  A handle read under it is valid until then.  A state still
//   held when the owner ends keeps its own nodes until it goes.
// - Under none (a caller that ends nothing): the arenas of states that go are
//   kept to the end of the process, so a handle outlives its state.  A
//   program about to exit may prefer that: nothing is taken apart.
//
// Owners nest: the innermost open one on the thread owns what is made.  An
// owner is used by one thread at a time and ended on the thread that opened
// it, in the reverse order of opening.  (Defined beside the arenas, in
// cons_table.cpp.)
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace orvanex::api::mir {

class Arena;

class Memory {
 public:
  // Opens an owner on this thread.
  Memory();
  // Ends it: everything it holds is given back (see above).
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // The bytes the process holds now in MIR arenas (the states' and the
  // tableless nodes') and in stored sub-anchors, whoever owns them.  A
  // figure for tests and benchmarks: it comes back to where it was once the
  // memory of a conversion is given back.
  static std::size_t held_bytes() noexcept;

  // The owner open on this thread, or null.
  static Memory* current() noexcept;

  // Used by the states (not by callers): a new state's table is held here
  // until the owner ends; the arena for tableless nodes made under it.
  void hold(std::shared_ptr<const void> table);
  Arena& tableless();

 private:
  Memory* outer_;
  std::vector<std::shared_ptr<const void>> tables_;
  std::unique_ptr<Arena> tableless_;
};

}  // namespace orvanex::api::mir
