// The command's output: the statements of a conversion, taken as they are
// made, charged to the node budget and written as one JSON array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "codegen/lib/ast_types.hpp"
#include "kit/json/json.hpp"

namespace orvanex::codegen::Ast_types {

// The statements of an output, taken one at a time as a conversion makes
// them and charged to the node budget as they come, as `charge_statements`
// would charge them; written once all are there, so that an output too large
// fails before a byte of it is written.  Each statement but the last is
// recorded as its JSON events at once and let go, so the tree of a whole
// output of many statements is never held; the last one is kept as a tree
// (one large statement is not held twice, as a tree and as events).  The
// units of a recording are counted as it is made but charged by `close`, so
// the budget fails where building the statements and then charging the
// output would: while building only when building alone exceeds it, else in
// `close`.  When recording a statement fails (too deep, or over budget), it is
// kept as a tree with every one after it, to be charged in order by `close`,
// so the failure raised is the one that charging the output would raise.
class Statement_output {
 public:
  void add(stmt s);
  // Statements made all at once: kept as trees (recorded, their events would
  // only be held beside trees already built) and charged by `close`.
  void add_all(std::vector<stmt> statements);
  // Charges what `add` has not: call it once the last statement is added.
  void close();
  std::size_t size() const { return recorded_ + held_.size() + (last_ ? 1 : 0); }
  // The JSON array of the statements, as `write_statements` writes it, and
  // finished.
  void write(orvanekit::json::Writer& w) const;

 private:
  orvanekit::json::Event_tape tape_;
  std::size_t recorded_ = 0;   // statements in `tape_`, the first ones
  std::vector<stmt> held_;     // the ones after them, kept as trees
  std::optional<stmt> last_;   // the last one added while recording
  std::int64_t recorded_units_ = 0;  // the budget units of the recorded ones, charged by `close`
};

}  // namespace orvanex::codegen::Ast_types
