/*
 * A per-thread queue of last handles, destroyed one at a time so that deep trees never recurse
 * deeply.
 */
#include "api/mir/release.hpp"

#include <vector>

namespace orvanex::api::mir::Release::detail {

namespace {
struct Queue {
  std::vector<std::shared_ptr<const void>> pending;
  bool draining = false;
};
thread_local Queue queue;
}  // namespace

void drain(std::shared_ptr<const void>&& p) {
  Queue& q = queue;
  q.pending.push_back(std::move(p));
  // A release from a destructor inside the loop below only queues its child and returns.
  if (q.draining) return;
  q.draining = true;
  while (!q.pending.empty()) {
    // Moved out before the reset, because the destructor it runs may push onto pending.
    std::shared_ptr<const void> x = std::move(q.pending.back());
    q.pending.pop_back();
    x.reset();  // may queue the node's own children
  }
  q.draining = false;
}

}  // namespace orvanex::api::mir::Release::detail
