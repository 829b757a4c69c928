// MIR terms to Python expressions.
//
// A term reaches the converter as the value of a model constant or of a
// region's sample input or expected result, so it is a literal: a constant, a
// map (`Map.add'` applications ending in `Map.const`), a constructor
// application (characters, lists, options and other data), a tuple or a
// record.  Each converts to a pair (annotation, value); only the empty list
// has no annotation.
//
//   42 : int              ->  int,                        42
//   1/4 : real            ->  float,                      0.25
//   [1; 2] : int list     ->  list[int],                  [1, 2]
//   Some 3 : int option   ->  option[int],                Some(3)
//   None : int option     ->  option[int],                None
//   map 1->10 default 0   ->  defaultdict[int, int],      defaultdict(lambda: 0, {1: 10})
//   (1, "x")              ->  tuple[int, str],            (1, "x")
//   {x = 1; y = 2} : point ->  point,                     point(1, 2)
//
// Failures.  The outermost call returns an error result for a term of a shape
// it does not convert ("unhandled const ...", "Non-map Apply term view", "case
// other than const, construct, or apply"); inside, the same becomes a
// `Failure` with that message.  Shapes that valid artifacts never have raise
// `Failure` "Never: ..."; missing annotations where one is needed and the
// builders' refusals raise `Invalid_argument`; an integer outside 63 bits
// raises `Overflow`.
//
// Long lists are converted in one pass along their cons cells, and nested
// terms open a depth guard per level.
#pragma once

#include <gmpxx.h>

#include <string>
#include <utility>
#include <vector>

#include "codegen/lib/parse_common.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::codegen::Parse_term {

using Parse_common::conversion;
using Parse_common::conversion_result;

// An integer constant that does not fit in 63 bits; written "Z.Overflow".
class Overflow : public orvanekit::common::Exn {
 public:
  std::string to_string() const override { return "Z.Overflow"; }
};

// (all elements but the last, the last).  The empty list raises Failure
// "Never: empty list".
template <class T>
std::pair<std::vector<T>, T> split_last(std::vector<T> l) {
  if (l.empty()) orvanekit::common::fail("Never: empty list");
  T last = std::move(l.back());
  l.pop_back();
  return {std::move(l), std::move(last)};
}

conversion_result parse_term(const Parse_common::Mir_term::t& t);

namespace detail {
// The double nearest to z (ties to even); beyond the double range, an
// infinity of z's sign.
double nearest_double(const mpz_class& z);
}  // namespace detail

}  // namespace orvanex::codegen::Parse_term
