#include "kit/common/stack.hpp"

#include <pthread.h>

#include <exception>
#include <system_error>

#include "kit/common/exn.hpp"

namespace orvanekit::common {
namespace detail {

thread_local Stack_state stack_state;

void init_stack_state() {
  pthread_attr_t attr;
  void* addr = nullptr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
  }
  auto base = reinterpret_cast<std::uintptr_t>(addr);
  std::size_t margin = stack_options().safety_margin_bytes;
  if (size <= 2 * margin) margin = size / 4;
  stack_state.low = base + margin;
  if (stack_state.low == 0) stack_state.low = 1;
}

void raise_stack_overflow() { throw Stack_overflow(); }

}  // namespace detail

Scoped_depth_limit::Scoped_depth_limit(long max_depth) : saved_(detail::stack_state.max_depth) {
  detail::stack_state.max_depth = max_depth;
}
Scoped_depth_limit::~Scoped_depth_limit() { detail::stack_state.max_depth = saved_; }

const Stack_options& stack_options() {
  static const Stack_options options;
  return options;
}

namespace {
struct Job {
  const std::function<void()>* fn;
  std::exception_ptr error;
};

void* run_job(void* p) {
  auto* job = static_cast<Job*>(p);
  try {
    (*job->fn)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}
}  // namespace

void run_with_large_stack(const std::function<void()>& fn) {
  Job job{&fn, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_options().worker_stack_bytes);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No room for a big stack: run here, still guarded by this thread's bounds.
    fn();
    return;
  }
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace orvanekit::common
