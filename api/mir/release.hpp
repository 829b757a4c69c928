// Releasing deep immutable trees without deep recursion.
//
// Ordinals and evaluation values are trees of shared nodes (MIR terms and
// types are not: they live in their tables' arenas).  Letting the last handle of a long chain go would destroy the chain
// one nested destructor call per level and could run out of stack on a chain
// of a million cells.  A node's destructor therefore hands each child handle
// to `release`: a handle that others still share is simply dropped; the last
// handle of a child is queued, and the outermost release on the thread
// destroys the queue one node at a time.  Nesting stays at two levels
// whatever the depth of the tree.
#pragma once

#include <memory>
#include <utility>

namespace orvanex::api::mir::Release {

namespace detail {
void drain(std::shared_ptr<const void>&& p);
}

// Drops the handle, destroying what it alone kept alive iteratively.
template <class T>
inline void release(std::shared_ptr<T>& p) {
  if (!p) return;
  if (p.use_count() > 1) {
    p.reset();
    return;
  }
  detail::drain(std::shared_ptr<const void>(std::move(p)));
}

}  // namespace orvanex::api::mir::Release
