// A map cell read ahead of its lookup in the table (`Read_ahead`,
// api/mir/term_read.cpp) whose lookup finds an equal node, or fails.
//
// A decoder's cache may hold terms read while another state was attached.  A
// cell built over such a term is compared with the stored cells of the
// read's state all the way down (the nodes of two states are never one
// another's: `same_value`, api/mir/term.cpp), and that comparison may run out
// of stack.  By then the fast reader has built the cell, holds a place for it
// in the table and has its decode-cache entry claimed: the failure must give
// all of that up and go on to the caller, leaving the state and the decoder
// as the plain reader (`Term::Reference`) leaves them.
//
// Either way the node built for the cell is dropped.  Under an owner
// (`Memory`, api/mir/memory.hpp) the state's table notes it, to destroy it
// when the state's memory is freed, and noting it must not fail: on a failure's way
// out nothing may be raised.  So every case runs twice, with no owner and
// under one opened around the case, as `convert_document` opens one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/mir/memory.hpp"
#include "api/mir/term.hpp"
#include "api/mir/term_reference.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/mir_differential.hpp"

namespace {

using namespace mir_test;
namespace I = orvanekit::braxel::Immediate;
namespace Diff = mir_differential;
// Runs each case with no owner (false) or under an owner open around it (true).
class MirReadAhead : public mir_test::Mir_suite, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) memory_.emplace();
  }
  // After the case's states and terms are gone.
  void TearDown() override { memory_.reset(); }

 private:
  std::optional<orvanex::api::mir::Memory> memory_;
};

INSTANTIATE_TEST_SUITE_P(Owners, MirReadAhead, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderAnOwner" : "WithoutAnOwner";
                         });

const Tm::V::view::variant& alt(const Tm::t& x) { return static_cast<const Tm::V::view::variant&>(x->view); }

D::offset offset_of(const Imm& x) { return std::get<I::Pointer>(x).off; }

// The decode cache's entries by offset, as the differential check takes them
// (tests/support/mir_differential.hpp), leaving out those in (from, to].
std::vector<Diff::Entry> cache_entries(D::t& d, D::offset from, D::offset to) {
  std::vector<Diff::Entry> out;
  const std::uint64_t term_key = Tm::Reference::cache_key_id();
  for (D::offset o = 0; o < d.len(); ++o) {
    const auto* e = d.cache.find(o);
    if (e == nullptr || (o > from && o <= to)) continue;
    Diff::Entry x{o, e->key(), e->value != nullptr, std::nullopt};
    if (x.filled && x.key == term_key) x.term = D::cache_traits<Tm::t>::load(e->value);
    out.push_back(std::move(x));
  }
  return out;
}

// The map read, three cells over `Map.const 7`:
//
//   top   = Map.add' cell key val
//   cell  = Map.add' base k 1     (built, then looked up while `top`'s key is read)
//   base  = Map.const 7           (the innermost cell, read ahead too)
//   deep  = ((...(0)...))         (a tuple nested far deeper than the limit below; not a list, whose cells are
//                                  compared one at a time)
//
// where either `k` is `deep` (the term whose lookup fails is a cell, its
// entry one of the chain's claims) or `key` is `(deep)` (an argument, read
// ahead with a claim of its own); the others are small integers.
//
// `deep` is read first, alone, with one state attached, so that the
// decoder's cache holds that state's nodes.  Then a second state, whose table
// holds the term over `deep` already (transferred there), is attached, and the
// map is read under a depth limit that the read fits in (a map's cells are
// read in a loop) but the comparison of `deep` with the stored one does not.
TEST_P(MirReadAhead, ATermWhoseLookupRunsOutOfStackIsGivenUpAndTheFailureGoesOn) {
  constexpr int depth = 300;
  constexpr long limit = 100;

  Tm::state w = Tm::create();
  const Ty::t int_ = tcon(w.ty_st, "int");
  const Ty::t map_ty = tcon(w.ty_st, "Map.t", {int_, int_});
  auto sym_term = [&](const char* name) {
    return Tm::make(w, Tm::V::view{Tm::V::Sym{sym(uid(name), map_ty)}}, map_ty);
  };
  const Tm::t add = sym_term("Map.add'");
  Tm::t deep = zconst(w, 0, int_);
  for (int i = 0; i < depth; ++i) deep = tuple(w, {deep}, int_);
  const Tm::t base = Tm::make(w, Tm::V::view{Tm::V::Apply{sym_term("Map.const"), {zconst(w, 7, int_)}}}, map_ty);

  for (const bool in_cell : {true, false}) {
    SCOPED_TRACE(in_cell ? "a cell" : "an argument");
    const Tm::t k = in_cell ? deep : zconst(w, 5, int_);
    const Tm::t cell = Tm::make(w, Tm::V::view{Tm::V::Apply{add, {base, k, zconst(w, 1, int_)}}}, map_ty);
    const Tm::t key = in_cell ? zconst(w, 2, int_) : tuple(w, {deep}, int_);
    const Tm::t val = zconst(w, 3, int_);
    const Tm::t top = Tm::make(w, Tm::V::view{Tm::V::Apply{add, {cell, key, val}}}, map_ty);
    // The term whose lookup fails, and where it sits in `top`.
    const Tm::t& failing = in_cell ? cell : key;
    const std::size_t arg = in_cell ? 0 : 1;

    // Written with sharing, `deep`, `cell`, `key` and `val` first, one after
    // the other: the map points at them, and where they lie is known (each
    // one's parts between the one before and it).
    D::offset deep_at = -1, cell_at = -1, key_at = -1, val_at = -1;
    const std::string bytes = raw([&](E::t& e) {
      deep_at = offset_of(Tm::to_braxel(e, deep));
      cell_at = offset_of(Tm::to_braxel(e, cell));
      key_at = offset_of(Tm::to_braxel(e, key));
      val_at = offset_of(Tm::to_braxel(e, val));
      return Tm::to_braxel(e, top);
    });
    const D::offset failing_at = in_cell ? cell_at : key_at;
    // The term read after the failing one, while its lookup is pending: its
    // parts lie in (further_from, further_to].
    const D::offset further_from = in_cell ? cell_at : key_at;
    const D::offset further_to = in_cell ? key_at : val_at;

    // The steps above, by the fast reader or the plain one: what the failed
    // read leaves (its failure, the cache's entries, the size of the second
    // state's table), and the map read again once there is room.
    struct Run {
      Diff::Outcome failed;
      std::size_t table_size = 0;
      Tm::t stored{nullptr};  // the second state's failing term, stored before the read
      Tm::t again{nullptr};
    };
    auto run = [&](bool reference) {
      Run out;
      std::optional<Tm::Reference::Scope> scope;
      if (reference) scope.emplace();
      D::t d = D::of_string(bytes);
      const D::offset top_at = D::deref_rec(d, D::get_entrypoint(d));

      Tm::state first = Tm::create();
      Tm::add_to_dec(d, first);
      EXPECT_EQ(Tm::of_braxel(d, deep_at)->generation, first.generation);

      Tm::state second = Tm::create();
      out.stored = Tm::transfer(second, failing);
      Tm::add_to_dec(d, second);
      {
        orvanekit::common::Scoped_depth_limit lim(limit);
        out.failed.error = failure_of([&] { Tm::of_braxel(d, top_at); });
      }
      // The fast reader has read one term further than the plain one by
      // then: the one after the failing term, read while its lookup was
      // pending, which the plain reader, making the failing term first,
      // never reaches.  That term's work and entries are left out of the
      // comparison.
      out.failed.cache = cache_entries(d, further_from, further_to);
      out.table_size = second.tbl->size();
      out.again = Tm::of_braxel(d, top_at);
      return out;
    };

    const Run fast = run(false);
    // The failure reached the caller, and the process goes on.
    EXPECT_EQ(fast.failed.error, "Stack_overflow");
    // The term given up has no entry in the decode cache: neither a claim
    // left open (which a later read would take for a cycle) nor a value.
    for (const Diff::Entry& e : fast.failed.cache)
      EXPECT_NE(e.off, failing_at) << "an entry left for the term that failed" << (e.filled ? "" : " (a claim)");
    // Read again with room to compare, the term is the node the table held
    // before (not the one built for the failed read), and the map the one
    // written.
    EXPECT_TRUE(std::get<Tm::V::Apply>(alt(fast.again)).l[arg].same(fast.stored));
    EXPECT_TRUE(Tm::equal(fast.again, top));

    // The plain reader fails alike and leaves the same entries (terms
    // compared across the two runs' states) and the same nodes stored.
    const Run ref = run(true);
    EXPECT_EQ(Diff::difference(ref.failed, fast.failed, false), "");
    EXPECT_EQ(fast.table_size, ref.table_size);
  }
}

// A cell read ahead whose lookup comes after a map of a type not met before
// is read, whose symbol terms are new and kept with the state:
//
//   top  = Map.add' cell key 5              (of type M = Map.t[K, int])
//   cell = Map.const x                      (read ahead; looked up while `key` is read)
//   key  = Map.add' (Map.const x) 1 2       (of type K = Map.t[int, int]: its Map.add' and
//                                            Map.const, at K, are made here first)
//
// The reading state holds a cell equal to `cell` already (transferred there),
// which the lookup finds, dropping the node built; or, x being `deep`
// (read alone before, with another state attached, as in the case above),
// the lookup runs out of stack and the cell is given up, its node dropped too.
// `key`'s default is x again, which the decode cache holds by then, so that
// nothing else is read ahead in between: the lookup comes right after the
// two new symbols.  Under an owner, the note of the dropped node takes room
// made when the cell was read ahead, which those symbols must leave to it.
// What room is left then depends on the values the state kept before, so the
// read is made after 0 to 23 other symbol terms were made in the state.
TEST_P(MirReadAhead, ACellLookedUpAfterNewSymbolsAreKeptIsSettledOrGivenUp) {
  constexpr int depth = 300;
  constexpr long limit = 100;
  constexpr int most_made_before = 24;

  Tm::state w = Tm::create();
  const Ty::t int_ = tcon(w.ty_st, "int");
  const Ty::t key_ty = tcon(w.ty_st, "Map.t", {int_, int_});
  const Ty::t map_ty = tcon(w.ty_st, "Map.t", {key_ty, int_});
  auto sym_term = [&](const char* name, const Ty::t& ty) {
    return Tm::make(w, Tm::V::view{Tm::V::Sym{sym(uid(name), ty)}}, ty);
  };
  auto apply = [&](const char* name, const Ty::t& ty, std::vector<Tm::t> args) {
    return Tm::make(w, Tm::V::view{Tm::V::Apply{sym_term(name, ty), std::move(args)}}, ty);
  };
  Tm::t deep = zconst(w, 0, int_);
  for (int i = 0; i < depth; ++i) deep = tuple(w, {deep}, int_);

  for (const bool gives_up : {false, true}) {
    SCOPED_TRACE(gives_up ? "the lookup fails" : "the lookup finds the stored cell");
    const Tm::t x = gives_up ? deep : zconst(w, 0, int_);
    const Tm::t cell = apply("Map.const", map_ty, {x});
    const Tm::t key =
        apply("Map.add'", key_ty, {apply("Map.const", key_ty, {x}), zconst(w, 1, int_), zconst(w, 2, int_)});
    const Tm::t top = apply("Map.add'", map_ty, {cell, key, zconst(w, 5, int_)});

    D::offset x_at = -1;
    const std::string bytes = raw([&](E::t& e) {
      x_at = offset_of(Tm::to_braxel(e, x));
      return Tm::to_braxel(e, top);
    });

    // The read by the fast reader or the plain one, after `made_before`
    // symbol terms: its failure ("" when it reads the map written), the size
    // of the reading state's table after it, and whether the map read again
    // has the stored cell for its cell.
    struct Run {
      std::string outcome;
      std::size_t table_size = 0;
      bool again_has_stored = false;
    };
    auto run = [&](bool reference, int made_before) {
      Run out;
      std::optional<Tm::Reference::Scope> scope;
      if (reference) scope.emplace();
      D::t d = D::of_string(bytes);
      const D::offset top_at = D::deref_rec(d, D::get_entrypoint(d));
      Tm::state first = Tm::create();
      if (gives_up) {
        Tm::add_to_dec(d, first);
        Tm::of_braxel(d, x_at);
      }
      Tm::state second = Tm::create();
      const Tm::t stored = Tm::transfer(second, cell);
      const Ty::t pad_ty = tcon(second.ty_st, "int");
      for (int i = 0; i < made_before; ++i)
        Tm::make(second, Tm::V::view{Tm::V::Sym{sym(uid("made_before_" + std::to_string(i)), pad_ty)}}, pad_ty);
      Tm::add_to_dec(d, second);
      {
        std::optional<orvanekit::common::Scoped_depth_limit> lim;
        if (gives_up) lim.emplace(limit);
        out.outcome = failure_of([&] { EXPECT_TRUE(Tm::equal(Tm::of_braxel(d, top_at), top)); });
      }
      out.table_size = second.tbl->size();
      const Tm::t again = Tm::of_braxel(d, top_at);
      EXPECT_TRUE(Tm::equal(again, top));
      out.again_has_stored = std::get<Tm::V::Apply>(alt(again)).l[0].same(stored);
      return out;
    };

    for (int made_before = 0; made_before < most_made_before; ++made_before) {
      SCOPED_TRACE(std::to_string(made_before) + " symbol terms made before");
      const Run fast = run(false, made_before);
      EXPECT_EQ(fast.outcome, gives_up ? "Stack_overflow" : "");
      EXPECT_TRUE(fast.again_has_stored);
      // The plain reader ends alike with the same nodes stored, but for
      // key's two symbol terms when the lookup fails: the fast reader made
      // them while the cell waited; the plain one, making the cell first,
      // never reaches them.
      const Run ref = run(true, made_before);
      EXPECT_EQ(fast.outcome, ref.outcome);
      EXPECT_EQ(fast.table_size, ref.table_size + (gives_up ? 2 : 0));
    }
  }
}

}  // namespace
