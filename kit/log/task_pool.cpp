/*
 * Gives key ids from one atomic counter starting at 1, and each thread's current-task slot.
 */
#include "kit/log/task_pool.hpp"

namespace orvanekit::log::Task_pool::detail {

std::uint64_t fresh_key_id() noexcept {
  static std::atomic<std::uint64_t> n{1};
  return n.fetch_add(1);
}

task*& slot() noexcept {
  thread_local task* current = nullptr;
  return current;
}

}  // namespace orvanekit::log::Task_pool::detail
