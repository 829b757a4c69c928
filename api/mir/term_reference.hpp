// The reference term reader: the plain twin of the fast one in term_read.cpp
// (and defined there, beside it).
//
// Every term is read as its `ser` form says, sub-terms recursively through
// the decode cache, each term made as soon as its parts are read; no
// read-ahead, no prefetch, no shortcut through a chain.  The fast reader
// (`Term::of_braxel_impl`) must agree with it on every input: the same value,
// the same failure text, the same work charged and the same decode cache
// entries.  The differential tests and the MIR reading fuzz target hold it to
// that (tests/support/mir_differential.hpp).  A chain nests one frame per
// cell here, so this reader is for checking, not for large artifacts.
#pragma once

#include <cstdint>

#include "api/mir/term.hpp"

namespace orvanex::api::mir::Term::Reference {

// The term at o, unwrapped (as `Term::of_braxel_impl`).
t of_braxel_impl(Decoder& d, Offset o);
// The same through the decode cache under the term codec's key (as
// `Term::of_braxel`).
t of_braxel(Decoder& d, Offset o);

// While a scope lives, the term codec's cell holds the reference reader, so
// every term read, inside any record, is read by it.  The cell is global:
// for tests and fuzz targets on one thread only.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  orvanekit::derive::Reader_cell<t> saved_;
};

// The identity of the decode cache key under which terms are cached.
std::uint64_t cache_key_id();

}  // namespace orvanex::api::mir::Term::Reference
