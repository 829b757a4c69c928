/*
 * Defines the out-of-line parts of the per-thread node budget. The constructor makes itself the
 * thread's current budget and the destructor restores the one it replaced, so budgets nest as a
 * stack and must end in the reverse order of their start.
 */
#include "codegen/lib/node_budget.hpp"

#include <cstdint>
#include <string>

#include "kit/common/exn.hpp"

namespace orvanex::codegen::Ast_types {

thread_local Node_budget* Node_budget::current_ = nullptr;

Node_budget::Node_budget(std::int64_t limit, std::int64_t input_bytes)
    : limit_(limit < 0 ? 0 : limit), left_(limit_), input_bytes_(input_bytes), outer_(current_) {
  current_ = this;
}

Node_budget::~Node_budget() { current_ = outer_; }

std::int64_t Node_budget::limit_for_input(std::int64_t bytes) {
  constexpr std::int64_t base = std::int64_t{1} << 23;
  constexpr std::int64_t per_byte = 32;
  if (bytes < 0) bytes = 0;
  // Guards the sum: with base 2^23 = 8388608, an input of 1000 bytes gives 8388608 + 32000 =
  // 8420608, while a size too large yields INT64_MAX instead of overflowing.
  if (bytes > (INT64_MAX - base) / per_byte) return INT64_MAX;
  return base + per_byte * bytes;
}

void Node_budget::exceeded() {
  const std::int64_t limit = limit_;
  // Stop counting, so that the failure can be reported and unwound freely.
  left_ = INT64_MAX;
  limit_ = INT64_MAX;
  throw orvanekit::common::Failure("Output too large: more than " + std::to_string(limit) +
                                   " syntax-tree nodes for " + std::to_string(input_bytes_) + " bytes of input");
}

}  // namespace orvanex::codegen::Ast_types
