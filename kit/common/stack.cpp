#include "kit/common/stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>
#include <system_error>

#include "kit/common/exn.hpp"
#include "kit/common/thread_carry.hpp"

#if ORVANEKIT_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

// AddressSanitizer and ThreadSanitizer track each thread's stack and would
// need to be told of every switch; those builds keep to threads.
#define ORVANEKIT_STACK_THREADS_ONLY ORVANEKIT_SANITIZED

namespace orvanekit::common {

// The one that this build's flags match; the header refers to it from every
// translation unit that includes it.
namespace build_flags {
#if ORVANEKIT_ASAN
const char this_program_needs_the_kit_built_with_AddressSanitizer = 1;
#elif ORVANEKIT_TSAN
const char this_program_needs_the_kit_built_with_ThreadSanitizer = 1;
#else
const char this_program_needs_the_kit_built_without_sanitizers = 1;
#endif
}  // namespace build_flags

namespace detail {

thread_local Stack_state stack_state;

namespace {
// The lowest address guarded frames may reach on a stack of `size` bytes
// starting at `base`.
std::uintptr_t lowest_usable(std::uintptr_t base, std::size_t size) {
  std::size_t margin = stack_options().safety_margin_bytes;
  if (size <= 2 * margin) margin = size / 4;
  std::uintptr_t low = base + margin;
  return low == 0 ? 1 : low;
}
}  // namespace

void init_stack_state() {
  pthread_attr_t attr;
  void* addr = nullptr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
  }
  stack_state.low = lowest_usable(reinterpret_cast<std::uintptr_t>(addr), size);
#if ORVANEKIT_ASAN
  stack_state.window_bottom = reinterpret_cast<std::uintptr_t>(addr);
  const auto top = stack_state.window_bottom + size;
  stack_state.window_floor = top > Stack_window::window_step ? top - Stack_window::window_step : 0;
#endif
}

#if ORVANEKIT_ASAN
namespace {
// Tells the sanitizer that this thread's stack is [bottom, bottom + size):
// a switch to a fiber whose stack is the one it runs on.
void declare_stack(const void* bottom, std::size_t size, const void** old_bottom, std::size_t* old_size) {
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, bottom, size);
  __sanitizer_finish_switch_fiber(fake_stack, old_bottom, old_size);
}
}  // namespace

void Stack_window::open(std::uintptr_t here) noexcept {
  const std::uintptr_t bottom = stack_state.window_bottom;
  top_ = here + window_slack;
  unwinding_ = std::uncaught_exceptions();
  declare_stack(reinterpret_cast<const void*>(bottom), top_ - bottom, &prev_bottom_, &prev_size_);
  prev_floor_ = stack_state.window_floor;
  stack_state.window_floor = top_ - window_step;
}

void Stack_window::close() noexcept {
  declare_stack(prev_bottom_, prev_size_, nullptr, nullptr);
  stack_state.window_floor = prev_floor_;
  // A failure unwinding past this window: the sanitizer cleared the stack up
  // to this window's top when it was raised (deeper windows cleared theirs),
  // and the band up to the previous top is left.
  if (std::uncaught_exceptions() > unwinding_) {
    const auto prev_top = reinterpret_cast<std::uintptr_t>(prev_bottom_) + prev_size_;
    if (prev_top > top_) __asan_unpoison_memory_region(reinterpret_cast<void*>(top_), prev_top - top_);
  }
}
#endif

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

namespace detail {
namespace {

// A call of `fn` on another stack: what it runs and what it threw.
struct Stack_job {
  const std::function<void()>* fn;
  std::exception_ptr error;
  Carried_values carried;  // on a thread of its own: the caller's, then what fn left
};

// Runs the job, keeping whatever it throws for the caller's own stack: nothing
// may unwind past the bottom of a stack that is not the caller's.
void run_stack_job(Stack_job& job) {
  try {
    (*job.fn)();
  } catch (...) {
    job.error = std::current_exception();
  }
}

void* run_stack_job_on_thread(void* p) {
  auto& job = *static_cast<Stack_job*>(p);
  job.carried.put();
  run_stack_job(job);
  job.carried.take();
  return nullptr;
}

#if !ORVANEKIT_STACK_THREADS_ONLY
// Never touched: a frame that overruns the safety margin (code without depth
// guards) faults here rather than in whatever is mapped below.  It costs
// address space only.
constexpr std::size_t switched_stack_guard_bytes = std::size_t{1} << 20;

// A stack mapped for one switched call, unmapped when it goes.
class Mapped_stack {
 public:
  explicit Mapped_stack(std::size_t usable_bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    usable_ = (usable_bytes + page - 1) / page * page;
    mapped_ = usable_ + switched_stack_guard_bytes;
    // Reserved, not committed: pages are backed as the calls below reach them.
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                   -1, 0);
    if (p == MAP_FAILED) return;
    if (mprotect(p, switched_stack_guard_bytes, PROT_NONE) != 0) {
      munmap(p, mapped_);
      return;
    }
    base_ = static_cast<char*>(p);
  }
  ~Mapped_stack() {
    if (base_ != nullptr) munmap(base_, mapped_);
  }
  Mapped_stack(const Mapped_stack&) = delete;
  Mapped_stack& operator=(const Mapped_stack&) = delete;

  bool ok() const { return base_ != nullptr; }
  char* usable_base() const { return base_ + switched_stack_guard_bytes; }
  std::size_t usable_bytes() const { return usable_; }

 private:
  char* base_ = nullptr;
  std::size_t usable_ = 0;
  std::size_t mapped_ = 0;
};

// The job the next switched stack starts with (makecontext passes only ints).
thread_local Stack_job* switched_job_to_start = nullptr;
thread_local std::uintptr_t switched_low_to_start = 0;

// The first frame on a switched stack.  Returning resumes the caller's context
// (the context's link), back on the caller's stack.
void switched_stack_entry() {
  Stack_job* job = switched_job_to_start;
  stack_state = Stack_state{switched_low_to_start, 0, -1};
  run_stack_job(*job);
}

// Sets `callee` to start at switched_stack_entry on `stack` and to resume
// `caller` when that returns.  A function of its own: getcontext counts as
// returning twice, which would make the compiler wary of every local around it.
[[gnu::noinline]] bool prepare_switched_context(ucontext_t& callee, ucontext_t& caller, const Mapped_stack& stack) {
  if (getcontext(&callee) != 0) return false;
  callee.uc_stack.ss_sp = stack.usable_base();
  callee.uc_stack.ss_size = stack.usable_bytes();
  callee.uc_link = &caller;
  makecontext(&callee, switched_stack_entry, 0);
  return true;
}
#endif

}  // namespace

bool stack_switching_available() {
#if ORVANEKIT_STACK_THREADS_ONLY
  return false;
#else
  return true;
#endif
}

bool run_on_switched_stack(const std::function<void()>& fn, std::size_t stack_bytes) {
#if ORVANEKIT_STACK_THREADS_ONLY
  (void)fn;
  (void)stack_bytes;
  return false;
#else
  Mapped_stack stack(stack_bytes);
  if (!stack.ok()) return false;
  Stack_job job{&fn, nullptr, {}};
  ucontext_t caller;
  ucontext_t callee;
  if (!prepare_switched_context(callee, caller, stack)) return false;

  // This thread's bounds, count and limit, put back once the call is over.
  const Stack_state saved = stack_state;
  switched_job_to_start = &job;
  switched_low_to_start = lowest_usable(reinterpret_cast<std::uintptr_t>(stack.usable_base()), stack.usable_bytes());
  const int rc = swapcontext(&caller, &callee);
  stack_state = saved;
  if (rc != 0) return false;
  if (job.error) std::rethrow_exception(job.error);
  return true;
#endif
}

bool run_on_thread(const std::function<void()>& fn, std::size_t stack_bytes) {
  Stack_job job{&fn, nullptr, {}};
  job.carried.take();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, run_stack_job_on_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  pthread_join(thread, nullptr);
  job.carried.put();
  if (job.error) std::rethrow_exception(job.error);
  return true;
}

}  // namespace detail

void run_with_large_stack(const std::function<void()>& fn) {
  const std::size_t bytes = stack_options().worker_stack_bytes;
  if (detail::run_on_switched_stack(fn, bytes)) return;
  if (detail::run_on_thread(fn, bytes)) return;
  // No room for a big stack: run here, still guarded by this thread's bounds.
  fn();
}

}  // namespace orvanekit::common
