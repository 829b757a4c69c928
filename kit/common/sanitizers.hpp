// Which sanitizers the including code is built with, said in one place.
//
// g++ says so by macros (__SANITIZE_ADDRESS__, __SANITIZE_THREAD__), clang by
// features (__has_feature(address_sanitizer)); code that must know tests the
// macros below instead.  Each is always defined, to 0 or 1, for `#if`.
//
//   ORVANEKIT_ASAN       AddressSanitizer
//   ORVANEKIT_TSAN       ThreadSanitizer
//   ORVANEKIT_SANITIZED  either: the builds whose tools track each thread's
//                        stack and intercept the allocator
//
// UndefinedBehaviorSanitizer changes neither layouts nor stacks and is not
// reported.
#pragma once

// `__has_feature` cannot share a line with `defined(__has_feature)`: a
// compiler that lacks it would still have to parse the call.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANEKIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANEKIT_ASAN 1
#else
#define ORVANEKIT_ASAN 0
#endif
#else
#define ORVANEKIT_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ORVANEKIT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANEKIT_TSAN 1
#else
#define ORVANEKIT_TSAN 0
#endif
#else
#define ORVANEKIT_TSAN 0
#endif

#if ORVANEKIT_ASAN || ORVANEKIT_TSAN
#define ORVANEKIT_SANITIZED 1
#else
#define ORVANEKIT_SANITIZED 0
#endif
