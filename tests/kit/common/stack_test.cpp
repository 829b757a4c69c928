#include "kit/common/stack.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <sys/single_threaded.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "kit/common/exn.hpp"
#include "kit/common/thread_carry.hpp"

namespace oc = orvanekit::common;

namespace {
// Recurses `n` levels under a depth guard, noting the lowest frame reached.
long recurse(long n, std::uintptr_t* lowest = nullptr) {
  oc::Depth_guard guard;
  if (lowest != nullptr) *lowest = std::min(*lowest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  if (n == 0) return 0;
  return 1 + recurse(n - 1, lowest);
}

std::uintptr_t frame_here() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Far deeper than the 8 MiB stack a thread gets by default.
constexpr long deep_recursion = 1'000'000;
// Large enough to be well beyond the calling thread's stack, small enough that
// running it full (every page committed) is cheap.
constexpr std::size_t small_large_stack_bytes = std::size_t{16} << 20;

struct Snapshot {
  std::uintptr_t low;
  long depth;
  long max_depth;
};

// The current thread's stack state, its bounds known.
Snapshot snapshot() {
  oc::check_stack();
  const auto& st = oc::detail::stack_state;
  return {st.low, st.depth, st.max_depth};
}

void expect_same(const Snapshot& got, const Snapshot& want) {
  EXPECT_EQ(got.low, want.low);
  EXPECT_EQ(got.depth, want.depth);
  EXPECT_EQ(got.max_depth, want.max_depth);
}

struct Own_error {
  int code;
  std::string text;
};

}  // namespace

TEST(Stack, DepthLimitRaisesAndUnwinds) {
  oc::Scoped_depth_limit limit(100);
  EXPECT_EQ(recurse(99), 99);
  EXPECT_THROW(recurse(100), oc::Stack_overflow);
  // The guard is balanced after unwinding: the same depth still fits.
  EXPECT_EQ(recurse(99), 99);
}

TEST(Stack, UnboundedRecursionEndsInStackOverflow) {
  EXPECT_THROW(recurse(1L << 40), oc::Stack_overflow);
}

namespace {
// Writes each byte of a frame's buffer: the accesses a sanitizer checks.
[[gnu::noinline]] void fill(volatile char* buffer, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>(i);
}

// Recurses under depth guards, each frame with a buffer of `Size` bytes that
// it fills, until a frame lies below `stop`; that frame fails when `fail`, or
// returns the count of levels.
template <std::size_t Size>
long descend(std::uintptr_t stop, bool fail) {
  oc::Depth_guard guard;
  volatile char buffer[Size];
  fill(buffer, Size);
  if (frame_here() < stop) {
    if (fail) throw oc::Failure("deep");
    return 0;
  }
  return 1 + descend<Size>(stop, fail);
}

// Far past the 64 MiB of stack within which AddressSanitizer itself clears
// the frames a failure unwinds.
constexpr std::size_t deep_failure_bytes = std::size_t{160} << 20;
}  // namespace

// A failure raised deep on the large stack is caught, and work goes on over
// the same memory with frames of other sizes, deep again: no frame may find
// the poison that the unwound frames' buffers left (under AddressSanitizer
// the second descent was reported as a stack-buffer-overflow).
TEST(Stack, DeepWorkGoesOnAfterAFailureRaisedDeep) {
  long levels = 0;
  oc::run_with_large_stack([&] {
    const std::uintptr_t stop = frame_here() - deep_failure_bytes;
    EXPECT_THROW(descend<200>(stop, true), oc::Failure);
    levels = descend<24>(stop, false);
    EXPECT_THROW(descend<72>(stop, true), oc::Failure);
    EXPECT_EQ(descend<8>(stop, false), descend<8>(stop, false));
  });
  EXPECT_GT(levels, 0);
}

TEST(Stack, LargeStackWorkerFitsDeepRecursionAndRethrows) {
  long depth = 0;
  oc::run_with_large_stack([&] { depth = recurse(deep_recursion); });
  EXPECT_EQ(depth, deep_recursion);
  EXPECT_THROW(oc::run_with_large_stack([] { throw oc::Failure("inner"); }), oc::Failure);
}

// The two ways of getting a large stack: switching the calling thread onto a
// mapped one, and the plain twin, a thread of its own.  Each test runs both.
struct Way {
  const char* name;
  bool (*run)(const std::function<void()>&, std::size_t);
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

class LargeStack : public testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam().run == &oc::detail::run_on_switched_stack && !oc::detail::stack_switching_available())
      GTEST_SKIP() << "this build keeps to threads";
  }

  // Runs `fn` the way under test; it must get its stack.
  static void run(const std::function<void()>& fn, std::size_t bytes = oc::stack_options().worker_stack_bytes) {
    bool ran = false;
    EXPECT_TRUE(GetParam().run(
        [&] {
          ran = true;
          fn();
        },
        bytes));
    EXPECT_TRUE(ran);
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, LargeStack,
                         testing::Values(Way{"Switched", &oc::detail::run_on_switched_stack},
                                         Way{"Thread", &oc::detail::run_on_thread}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST_P(LargeStack, FitsARecursionTooDeepForAnOrdinaryStack) {
  long depth = 0;
  run([&] { depth = recurse(deep_recursion); });
  EXPECT_EQ(depth, deep_recursion);
}

TEST_P(LargeStack, RunawayRecursionEndsInStackOverflowNearTheNewStacksEnd) {
  const Snapshot before = snapshot();
  std::uintptr_t top = 0;
  std::uintptr_t lowest = UINTPTR_MAX;
  EXPECT_THROW(run(
                   [&] {
                     top = frame_here();
                     recurse(1L << 40, &lowest);
                   },
                   small_large_stack_bytes),
               oc::Stack_overflow);
  // Stopped by the new stack's bounds, not the caller's: most of it was used.
  ASSERT_LT(lowest, top);
  EXPECT_GT(top - lowest, small_large_stack_bytes / 2);
  expect_same(snapshot(), before);
}

TEST_P(LargeStack, FnStartsFreshOnTheNewStackAndTheCallersStateComesBack) {
  oc::Scoped_depth_limit limit(5000);
  oc::Depth_guard outer;
  oc::Depth_guard outer_too;
  const Snapshot before = snapshot();
  ASSERT_EQ(before.depth, 2);
  // fn returns, overruns a limit of its own, or fails otherwise.
  for (int ending : {0, 1, 2}) {
    SCOPED_TRACE(ending);
    Snapshot inside{};
    std::uintptr_t frame = 0;
    auto fn = [&] {
      inside = snapshot();
      frame = frame_here();
      oc::Scoped_depth_limit own(10);
      oc::Depth_guard guard;
      if (ending == 1) recurse(100);
      if (ending == 2) throw oc::Failure("fn");
    };
    if (ending == 0) {
      run(fn);
    } else if (ending == 1) {
      EXPECT_THROW(run(fn), oc::Stack_overflow);
    } else {
      EXPECT_THROW(run(fn), oc::Failure);
    }
    EXPECT_EQ(inside.depth, 0);
    EXPECT_EQ(inside.max_depth, -1);
    EXPECT_NE(inside.low, before.low);
    ASSERT_GT(frame, inside.low);
    EXPECT_GT(frame - inside.low, oc::stack_options().worker_stack_bytes / 2);
    expect_same(snapshot(), before);
  }
}

TEST_P(LargeStack, ExceptionsComeBackWithTheirTypeAndContents) {
  try {
    run([] { throw Own_error{42, "deep down"}; });
    ADD_FAILURE() << "nothing thrown";
  } catch (const Own_error& e) {
    EXPECT_EQ(e.code, 42);
    EXPECT_EQ(e.text, "deep down");
  }
  try {
    run([] { throw oc::Failure("inner"); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const oc::Failure& f) {
    EXPECT_EQ(f.message(), "inner");
  }
  // Thrown from deep down the new stack.
  try {
    run([] {
      std::function<void(int)> down = [&](int n) {
        oc::Depth_guard guard;
        if (n == 0) throw Own_error{n, "bottom"};
        down(n - 1);
      };
      down(10'000);
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const Own_error& e) {
    EXPECT_EQ(e.text, "bottom");
  }
}

// A per-thread value of a layer above, registered to be carried: the work
// sees the caller's value on whatever thread it runs, and the caller sees
// what the work left, on a failure too.
namespace {
thread_local void* carried_slot = nullptr;
void* get_carried() noexcept { return carried_slot; }
void set_carried(void* v) noexcept { carried_slot = v; }
const bool carried_registered = (oc::carry_across_threads({&get_carried, &set_carried}), true);
}  // namespace

TEST_P(LargeStack, APerThreadValueRegisteredToBeCarriedFollowsTheWork) {
  ASSERT_TRUE(carried_registered);
  int a = 0;
  int b = 0;
  carried_slot = &a;
  void* seen = nullptr;
  run([&] {
    seen = carried_slot;
    carried_slot = &b;
  });
  EXPECT_EQ(seen, &a);
  EXPECT_EQ(carried_slot, &b);
  EXPECT_THROW(run([&] {
                 carried_slot = &a;
                 throw oc::Failure("fails");
               }),
               oc::Failure);
  EXPECT_EQ(carried_slot, &a);
  carried_slot = nullptr;
}

TEST_P(LargeStack, NestedCallsGetAStackOfTheirOwnAndGiveTheOuterStateBack) {
  Snapshot outer_before{};
  Snapshot outer_after{};
  Snapshot inner{};
  long depth = 0;
  run([&] {
    oc::Depth_guard guard;
    outer_before = snapshot();
    EXPECT_THROW(run([&] {
                   inner = snapshot();
                   depth = recurse(deep_recursion);
                   throw oc::Failure("inner");
                 }),
                 oc::Failure);
    outer_after = snapshot();
  });
  EXPECT_EQ(depth, deep_recursion);
  EXPECT_EQ(outer_before.depth, 1);
  EXPECT_EQ(inner.depth, 0);
  EXPECT_NE(inner.low, outer_before.low);
  expect_same(outer_after, outer_before);
}

namespace {
// Address space the process may map beyond what it has, while the fallback
// test runs: ample for the test itself, far short of a large stack.
constexpr rlim_t fallback_headroom_bytes = rlim_t{256} << 20;

// Mapped address space of this process.
rlim_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}
}  // namespace

TEST(Stack, WithoutRoomForALargeStackTheWorkRunsInPlace) {
  if (!oc::detail::stack_switching_available())
    GTEST_SKIP() << "sanitizers map more address space than a limit set here would allow";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  const rlim_t mapped = mapped_bytes();
  ASSERT_GT(mapped, 0U);
  rlimit tight = saved;
  tight.rlim_cur = std::min(saved.rlim_cur, mapped + fallback_headroom_bytes);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);

  const std::size_t bytes = oc::stack_options().worker_stack_bytes;
  int runs = 0;
  const bool switched = oc::detail::run_on_switched_stack([&] { ++runs; }, bytes);
  const bool threaded = oc::detail::run_on_thread([&] { ++runs; }, bytes);
  const Snapshot before = snapshot();
  Snapshot inside{};
  long depth = 0;
  oc::run_with_large_stack([&] {
    inside = snapshot();
    depth = recurse(1000);
  });
  bool thrown = false;
  try {
    oc::run_with_large_stack([] { throw oc::Failure("in place"); });
  } catch (const oc::Failure&) {
    thrown = true;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

  EXPECT_FALSE(switched);
  EXPECT_FALSE(threaded);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(depth, 1000);
  expect_same(inside, before);
  EXPECT_TRUE(thrown);
  expect_same(snapshot(), before);
}

#if defined(__GLIBC__)
namespace {
// Exits 0 when the process is still single-threaded inside and after a call of
// run_with_large_stack, and no longer after starting a thread (so the check
// means something).  Run in a fresh process.
void check_single_threaded_and_exit() {
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::_Exit(1);
  };
  if (!__libc_single_threaded) fail("threads started before the check");
  bool inside = false;
  long depth = 0;
  oc::run_with_large_stack([&] {
    inside = __libc_single_threaded;
    depth = recurse(deep_recursion);
  });
  if (depth != deep_recursion) fail("the recursion did not fit");
  if (!inside) fail("multi-threaded inside fn");
  if (!__libc_single_threaded) fail("multi-threaded after the call");
  if (!oc::detail::run_on_thread([] {}, small_large_stack_bytes)) fail("no thread started");
  if (__libc_single_threaded) fail("a thread went unnoticed");
  std::_Exit(0);
}
}  // namespace

TEST(StackDeathTest, SwitchingStacksStartsNoThread) {
  if (!oc::detail::stack_switching_available()) GTEST_SKIP() << "this build keeps to threads";
  // A fresh process: threads started by earlier tests would stay counted.
  const std::string saved = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check_single_threaded_and_exit(), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, saved);
}
#endif
