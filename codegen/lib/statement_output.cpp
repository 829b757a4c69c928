/*
 * Collects statements so that the newest stays a tree while each earlier one is recorded onto the
 * event tape. A recording failure, or a call to add_all, switches to keeping trees in held_, and
 * close charges what recording measured.
 */
#include "codegen/lib/statement_output.hpp"

#include <utility>

#include "codegen/lib/node_budget.hpp"

namespace orvanex::codegen::Ast_types {

void Statement_output::add(stmt s) {
  if (!held_.empty()) {
    held_.push_back(std::move(s));
    return;
  }
  // A newer statement has arrived, so the previous one is recorded. Its units are how far the
  // budget dropped, and that drop is rewound so that only close charges them.
  if (last_) {
    const orvanekit::json::Event_tape::Mark at = tape_.mark();
    const Node_budget::Mark mark = Node_budget::mark();
    try {
      record_statement(tape_, *last_);
      recorded_units_ += mark.left - Node_budget::mark().left;
      Node_budget::rewind(mark);
      ++recorded_;
      last_.reset();
    } catch (...) {
      // A failed recording leaves partial events behind. Rewinding drops them, and from here on
      // every statement stays in held_, in order.
      tape_.rewind(at);
      Node_budget::rewind(mark);
      held_.push_back(std::move(*last_));
      last_.reset();
      held_.push_back(std::move(s));
      return;
    }
  }
  last_.emplace(std::move(s));
}

void Statement_output::add_all(std::vector<stmt> statements) {
  if (last_) {
    held_.push_back(std::move(*last_));
    last_.reset();
  }
  held_.reserve(held_.size() + statements.size());
  for (stmt& s : statements) held_.push_back(std::move(s));
}

void Statement_output::close() {
  if (last_) {
    held_.push_back(std::move(*last_));
    last_.reset();
  }
  Node_budget::charge(recorded_units_);
  recorded_units_ = 0;
  charge_statements(held_);
}

void Statement_output::write(orvanekit::json::Writer& w) const {
  w.begin_list(size());
  tape_.replay(w);
  for (const stmt& s : held_) write_statement(w, s);
  if (last_) write_statement(w, *last_);
  w.end_list();
  w.finish();
}

}  // namespace orvanex::codegen::Ast_types
