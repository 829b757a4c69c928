// The node budget: a bound on the syntax-tree nodes that one conversion may
// build and write, so that an artifact that shares its parts cannot expand
// without end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvanex::codegen::Ast_types {

// Terms in an artifact can share subterms, so a small artifact can stand for a
// tree far larger than itself (each level referring twice to the one below
// doubles it).  A conversion that expands such sharing would build nodes until
// memory runs out.  While a `Node_budget` is alive on a thread, every node
// built on that thread, and every node turned into JSON, costs one unit; past
// the limit, building fails with `Failure` "Output too large: ...".  Without a
// budget nothing is counted.
class Node_budget {
 public:
  // `limit` units; `input_bytes` only names the input's size in the message.
  Node_budget(std::int64_t limit, std::int64_t input_bytes);
  ~Node_budget();
  Node_budget(const Node_budget&) = delete;
  Node_budget& operator=(const Node_budget&) = delete;

  // The units used so far.
  std::int64_t used() const { return limit_ - left_; }

  // The limit for an input of `bytes` bytes: a fixed allowance plus a
  // multiple of its size, far above what shared types and terms of a real
  // artifact expand to.
  static std::int64_t limit_for_input(std::int64_t bytes);

  // The state of this thread's budget (none: nothing), to go back to with
  // `rewind` when charges made since are undone.
  struct Mark {
    Node_budget* budget;
    std::int64_t limit;
    std::int64_t left;
  };
  static Mark mark() { return current_ ? Mark{current_, current_->limit_, current_->left_} : Mark{nullptr, 0, 0}; }
  static void rewind(const Mark& m) {
    if (m.budget != nullptr) {
      m.budget->limit_ = m.limit;
      m.budget->left_ = m.left;
    }
  }

  // Charges `units` units to the budget of this thread, if any.
  static void charge(std::int64_t units = 1) {
    if (Node_budget* b = current_) {
      b->left_ -= units;
      if (b->left_ < 0) b->exceeded();
    }
  }

  // Text costs one more unit per `text_bytes_per_unit` bytes: a long string
  // that the artifact shares would otherwise be copied into every node that
  // holds it at the cost of one node.
  static constexpr std::size_t text_bytes_per_unit = 32;
  static std::int64_t text_units(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes / text_bytes_per_unit);
  }

 private:
  [[noreturn]] void exceeded();

  std::int64_t limit_;
  std::int64_t left_;
  std::int64_t input_bytes_;
  Node_budget* outer_;
  static thread_local Node_budget* current_;
};

}  // namespace orvanex::codegen::Ast_types
