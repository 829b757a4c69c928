// Who frees the memory of MIR types and terms: an owner the caller ends
// (`Memory`), or, under none, the process at its end.  The figure
// checked is the library's own count of what MIR arenas, tableless nodes,
// the tables' slots and sub-anchors hold, not the resident set.  Where a
// check of that figure fails, the memory a test would read next may be gone:
// such a check ends its test (ASSERT), so that the tests after it still run.
#include "api/mir/memory.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <latch>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "kit/common/sanitizers.hpp"
#include "kit/common/stack.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace mir_test;
namespace M = orvanex::api::mir;
namespace SA = orvanex::api::Sub_anchor;
using MirMemory = mir_test::Mir_suite;

std::size_t held() { return M::Memory::held_bytes(); }

std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/mir/" + name + ".bin"); }

// Decodes as the intake does: a term state and a type state of their own.
template <class R>
auto decode(R r, const std::string& bytes) {
  return D::decode_string(
      [&](D::t& d) {
        Tm::add_to_dec(d, Tm::create());
        Ty::add_to_dec(d, Ty::create());
      },
      [&](D::t& d, D::offset o) { return r(d, o); }, bytes);
}

// Everything a caller may make: decoded models, decompositions, declarations
// and terms (lists, maps, sub-anchored cells), terms built by hand in a state
// and in the tableless dummy state, sub-anchors on both.  Returns their
// printed forms (generations and layout aside), read while the memory is held.
std::string make_everything() {
  std::string out;
  out += M::Model::show(decode(M::Model::of_braxel, fixture("model")));
  out += M::Fun_decomp::show(decode(M::Fun_decomp::of_braxel, fixture("fun_decomp")));
  out += M::Decl::show(decode(M::Decl::of_braxel, fixture("decl_ty")));
  for (const char* name : {"term_chains", "term_list3", "term_list_anchored", "term_map"})
    out += Tm::show(decode([](D::t& d, D::offset o) { return Tm::of_braxel(d, o); }, fixture(name)));
  Tm::state st = Tm::create();
  Ty::t int_ = tcon(st.ty_st, "int");
  Tm::t x = Tm::set_sub_anchor(st, tuple(st, {zconst(st, 1, int_), var(st, uid("v", 3), int_)},
                                            ttuple(st.ty_st, {int_, int_})),
                               SA::t{SA::fname("a.iml"), 7});
  out += Tm::show(x);
  Ty::t dint = tcon(Ty::dummy, "int");
  out += Tm::show(Tm::set_sub_anchor(Tm::dummy, construct(Tm::dummy, uid("Some"), {zconst(Tm::dummy, 2, dint)}, dint),
                                     SA::t{SA::fname("b.iml"), 8}));
  // Line breaks move with the numbers' widths.
  out = std::regex_replace(out, std::regex("\\s+"), "");
  return std::regex_replace(out, std::regex("generation=[0-9]+"), "generation=_");
}

// Every round's memory is freed when its owner ends, and the values read
// under it were whole while it was open.
TEST_F(MirMemory, WhatACallerDecodesUnderAnOwnerIsGivenBackWhenItEnds) {
  const std::string expected = make_everything();  // under no owner: kept, as before
  const std::size_t start = held();
  for (int round = 0; round < 20; ++round) {
    {
      M::Memory memory;
      EXPECT_EQ(make_everything(), expected);
      EXPECT_GT(held(), start);
    }
    ASSERT_EQ(held(), start) << "round " << round;
  }
}

// A state still held when its owner ends keeps its nodes, which are freed
// when it goes.
TEST_F(MirMemory, AStateThatOutlivesItsOwnerKeepsItsNodesUntilItGoes) {
  const std::size_t start = held();
  std::optional<Tm::state> st;
  std::optional<Tm::t> x;
  {
    M::Memory memory;
    st = Tm::create();
    Ty::t int_ = tcon(st->ty_st, "int");
    x = Tm::set_sub_anchor(*st, zconst(*st, 5, int_), SA::t{SA::fname("c.iml"), 1});
  }
  ASSERT_GT(held(), start);
  const std::string shown = Tm::show(*x);
  EXPECT_NE(shown.find("c.iml"), std::string::npos) << shown;
  EXPECT_EQ((*x)->generation, st->generation);
  x.reset();
  st.reset();
  EXPECT_EQ(held(), start);
}

// Owners nest: the inner one frees what was made while it was open, the
// outer one the rest.
TEST_F(MirMemory, OwnersNest) {
  const std::size_t start = held();
  M::Memory outer;
  Tm::state a = Tm::create();
  Tm::t one = zconst(a, 1, tcon(a.ty_st, "int"));
  const std::size_t with_outer = held();
  {
    M::Memory inner;
    EXPECT_EQ(M::Memory::current(), &inner);
    Tm::state b = Tm::create();
    zconst(b, 2, tcon(b.ty_st, "int"));
    EXPECT_GT(held(), with_outer);
  }
  EXPECT_EQ(M::Memory::current(), &outer);
  ASSERT_EQ(held(), with_outer) << "the inner owner's end freed more than what was made while it was open";
  EXPECT_TRUE(one.same(zconst(a, 1, tcon(a.ty_st, "int"))));
  EXPECT_GT(held(), start);
}

// The sub-anchors' numbers are released with their terms' memory and used
// again: the store never refuses because of what was stored long ago.
TEST_F(MirMemory, SubAnchorNumbersAreUsedAgain) {
  auto number_of_a_new_one = [] {
    M::Memory memory;
    Tm::state st = Tm::create();
    Tm::t x = Tm::set_sub_anchor(st, zconst(st, 1, tcon(st.ty_st, "int")), SA::t{SA::fname("d.iml"), 2});
    return x->sub_anchor.number();
  };
  const std::uint32_t first = number_of_a_new_one();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(number_of_a_new_one(), first);
}

// In the sanitized builds a handle used just after its memory was freed is
// reported, the freed memory being still in the sanitizer's quarantine (the
// check fails where the arenas are kept instead).
TEST_F(MirMemory, AHandleUsedAfterItsMemoryWentIsReported) {
#if ORVANEKIT_ASAN
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::optional<Tm::t> x;
        {
          M::Memory memory;
          Tm::state st = Tm::create();
          x = zconst(st, 11, tcon(st.ty_st, "int"));
        }
        volatile std::int64_t g = (*x)->generation;
        (void)g;
      },
      "heap-use-after-free");
#else
  GTEST_SKIP() << "only the AddressSanitizer build reports it";
#endif
}

// A state kept past its owner keeps all that its nodes reach under that
// owner: its terms' types, made in a type state of their own (as the intake
// makes them), and the tableless nodes among its sub-terms.  Nothing is freed
// at the owner's end; the state's lookups compare those types, and its terms
// read as they did.
TEST_F(MirMemory, AStateKeptPastItsOwnerKeepsWhatItsNodesReach) {
  const std::size_t start = held();
  std::optional<Tm::state> st;
  std::optional<Tm::t> x;
  std::optional<Tm::t> one;
  std::string shown;
  std::size_t before_the_end = 0;
  {
    M::Memory memory;
    st = Tm::create();
    {
      Ty::state types = Ty::create();
      Ty::t int_ = tcon(types, "int");
      one = zconst(*st, 1, int_);
      Tm::t loose = zconst(Tm::dummy, 2, tcon(Ty::dummy, "int"));
      x = Tm::set_sub_anchor(*st,
                             tuple(*st, {*one, var(*st, uid("v", 3), int_), loose}, ttuple(types, {int_, int_, int_})),
                             SA::t{SA::fname("e.iml"), 4});
      shown = Tm::show(*x);
    }
    before_the_end = held();
  }
  ASSERT_EQ(held(), before_the_end) << "memory the kept state reaches was freed at its owner's end";
  // A term equal to one the state holds, typed in the state's own type state:
  // the lookup compares it with the stored node's type, made in the other.
  EXPECT_TRUE(zconst(*st, 1, tcon(st->ty_st, "int")).same(*one));
  EXPECT_EQ(Tm::show(*x), shown);
  x.reset();
  one.reset();
  st.reset();
  EXPECT_EQ(held(), start);
}

// Owners may end in any order on their thread: the one ended first is
// unlinked wherever it sits, the thread's current owner is always an open
// one, values stay whole, and all the memory is freed in the end.
TEST_F(MirMemory, OwnersEndedOutOfOrder) {
  const std::size_t start = held();
  M::Memory* const before = M::Memory::current();
  for (int first : {0, 1}) {  // the outer one ended first, then the middle one
    auto a = std::make_unique<M::Memory>();
    auto b = std::make_unique<M::Memory>();
    auto c = std::make_unique<M::Memory>();
    std::vector<std::unique_ptr<M::Memory>*> owners = {&a, &b, &c};
    owners[static_cast<std::size_t>(first)]->reset();
    EXPECT_EQ(M::Memory::current(), c.get());
    {
      Tm::state st = Tm::create();
      Tm::t x = tuple(st, {zconst(st, 5, tcon(st.ty_st, "int"))}, ttuple(st.ty_st, {tcon(st.ty_st, "int")}));
      EXPECT_TRUE(x.same(tuple(st, {zconst(st, 5, tcon(st.ty_st, "int"))}, ttuple(st.ty_st, {tcon(st.ty_st, "int")}))));
    }
    c.reset();  // the innermost: the current owner is the one left open
    EXPECT_EQ(M::Memory::current(), first == 0 ? b.get() : a.get());
    {
      Tm::state st = Tm::create();
      const std::string shown = Tm::show(zconst(st, 6, tcon(st.ty_st, "int")));
      EXPECT_NE(shown.find("Const 6"), std::string::npos) << shown;
    }
    a.reset();
    b.reset();
    EXPECT_EQ(M::Memory::current(), before);
    EXPECT_EQ(held(), start);
  }
}

// A state made and let go under an owner stays until the owner ends; what it
// keeps meanwhile is about what a state under none keeps to the process's
// end (its arenas' chunks), as `held_bytes` counts it: the tables' slots
// included, so that the figure counts all that the owner keeps meanwhile.
TEST_F(MirMemory, AShortLivedStateCostsAboutTheSameUnderAnOwnerAsUnderNone) {
  constexpr int states = 200;
  auto held_per_state = [](bool under_an_owner) {
    std::optional<M::Memory> memory;
    if (under_an_owner) memory.emplace();
    const std::size_t before = held();
    for (int i = 0; i < states; ++i) {
      const Tm::state st = Tm::create();
      zconst(st, 1, tcon(st.ty_st, "int"));
    }
    return (held() - before) / states;
  };
  const std::size_t under_none = held_per_state(false);
  const std::size_t under_an_owner = held_per_state(true);
  EXPECT_GT(under_none, 0u);
  EXPECT_LE(under_an_owner * 4, under_none * 5) << under_an_owner << " bytes a state under an owner, " << under_none
                                                << " under none";
  // A state's tables are held before any node is made in them.
  M::Memory memory;
  const std::size_t before = held();
  const Tm::state st = Tm::create();
  EXPECT_GT(held(), before);
}

// Owners ended in any order keep what an open owner's states reach: a value
// made under an owner (in a state of its own, and in the tableless state),
// stored in a state of an owner opened after it, stays whole when the first
// owner ends first, whether the second is still open or ended with its state
// kept.  Nothing is freed until the last state that may reach it goes.
TEST_F(MirMemory, AnOwnerEndedFirstLeavesWhatALaterOwnersStateReaches) {
  const std::size_t start = held();
  for (bool b_ends_too : {false, true}) {
    auto a = std::make_unique<M::Memory>();
    std::optional<Tm::state> sa = Tm::create();
    const Tm::t x = tuple(*sa, {zconst(*sa, 7, tcon(sa->ty_st, "int"))}, ttuple(sa->ty_st, {tcon(sa->ty_st, "int")}));
    const Tm::t loose = zconst(Tm::dummy, 8, tcon(Ty::dummy, "int"));
    auto b = std::make_unique<M::Memory>();
    std::optional<Tm::state> sb = Tm::create();
    std::optional<Tm::t> y = tuple(*sb, {x, loose}, ttuple(sb->ty_st, {x->ty, loose->ty}));
    const std::string shown = Tm::show(*y);
    sa.reset();
    const std::size_t with_both = held();
    a.reset();  // the first owner ends first
    EXPECT_EQ(M::Memory::current(), b.get());
    ASSERT_EQ(held(), with_both) << "the first owner's end freed memory that a state of the second reaches";
    if (b_ends_too) {
      b.reset();
      ASSERT_EQ(held(), with_both) << "the second owner's end freed memory that its kept state reaches";
    }
    EXPECT_EQ(Tm::show(*y), shown);
    const auto& parts = std::get<Tm::V::Tuple>(static_cast<const Tm::V::view::variant&>((*y)->view)).l;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].same(x));
    EXPECT_NE(Tm::show(parts[0]).find("Const 7"), std::string::npos) << Tm::show(parts[0]);
    EXPECT_NE(Tm::show(parts[1]).find("Const 8"), std::string::npos) << Tm::show(parts[1]);
    y.reset();
    sb.reset();
    b.reset();
    EXPECT_EQ(held(), start) << (b_ends_too ? "with the second owner ended" : "with the second owner open");
  }
}

// Owners opened in a rolling order (each before the one before it ends) keep
// each other's memory while the newest is open, and the whole chain is freed
// when it ends: one pool after the other, not each inside the one before,
// which a chain this long would overflow a small stack with (the last owner
// is ended on one, through a thread that counts as this one).
TEST_F(MirMemory, ARollingChainOfOwnersIsFreedWhenTheLastEnds) {
  constexpr int owners = 100000;
  constexpr std::size_t small_stack = std::size_t{256} << 10;
  const std::size_t start = held();
  M::Memory* const before = M::Memory::current();
  auto last = std::make_unique<M::Memory>();
  std::optional<Tm::state> first_state = Tm::create();
  const Tm::t x = zconst(*first_state, 9, tcon(first_state->ty_st, "int"));
  first_state.reset();
  const std::size_t with_first = held();
  for (int i = 1; i < owners; ++i) {
    auto next = std::make_unique<M::Memory>();
    last = std::move(next);  // the one before ends now, kept by the new one's memory
  }
  ASSERT_EQ(held(), with_first) << "an owner's end freed memory that a later owner's memory keeps";
  EXPECT_NE(Tm::show(x).find("Const 9"), std::string::npos);
  ASSERT_TRUE(orvanekit::common::detail::run_on_thread([&] { last.reset(); }, small_stack));
  EXPECT_EQ(M::Memory::current(), before);
  EXPECT_EQ(held(), start);
}

// Ending an owner on another thread than the one that opened it cannot be
// made safe: the process ends with a message that names the rule.
TEST_F(MirMemory, AnOwnerEndedOnAnotherThreadEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto m = std::make_unique<M::Memory>();
        std::thread([&] { m.reset(); }).join();
      },
      "ended on a thread that did not open it");
}

// An owner opened around the large stack owns what is made on it, in every
// build: also where the function runs on a thread of its own (the sanitized
// builds, or a failed mapping), tried here in every build.
TEST_F(MirMemory, AnOwnerOpenedAroundTheLargeStackOwnsWhatIsMadeOnIt) {
  namespace C = orvanekit::common;
  const std::string expected = make_everything();
  const std::size_t start = held();
  for (int way = 0; way < 2; ++way) {
    {
      M::Memory memory;
      std::string got;
      auto fn = [&] {
        EXPECT_EQ(M::Memory::current(), &memory);
        got = make_everything();
      };
      if (way == 0) C::run_with_large_stack(fn);
      else ASSERT_TRUE(C::detail::run_on_thread(fn, std::size_t{64} << 20));
      EXPECT_EQ(M::Memory::current(), &memory);
      EXPECT_EQ(got, expected);
      EXPECT_GT(held(), start);
    }
    EXPECT_EQ(held(), start) << "way " << way;
  }
}

// Owners opened by a static initializer of this program, before `main`,
// around work run on a thread of its own.  The owner the work opens first
// is the first of the process (nothing registers the owner's carry across
// threads before an owner opens, and no static initializer of the library
// opens one), so it is handed back to this thread when the work returns
// though it was registered during the work.  An owner opened around the work
// is current there, owns what the work makes, and may be ended by it.
struct Before_main {
  bool first_handed_back = false;
  bool current_on_the_thread = false;
  std::size_t held_before = 0;
  std::size_t held_on_the_thread = 0;
  std::size_t held_after = 0;
  bool ended_on_the_thread = false;
};
Before_main open_owners_before_main() {
  namespace C = orvanekit::common;
  constexpr std::size_t stack_bytes = std::size_t{1} << 20;
  Before_main r;
  {
    std::unique_ptr<M::Memory> first;
    C::detail::run_on_thread([&] { first = std::make_unique<M::Memory>(); }, stack_bytes);
    r.first_handed_back = first != nullptr && M::Memory::current() == first.get();
    // Ended here only where it was handed back (the process would end otherwise).
    if (!r.first_handed_back) (void)first.release();
  }
  r.held_before = M::Memory::held_bytes();
  {
    M::Memory memory;
    C::detail::run_on_thread(
        [&] {
          r.current_on_the_thread = M::Memory::current() == &memory;
          const Tm::state st = Tm::create();
          r.held_on_the_thread = M::Memory::held_bytes();
        },
        stack_bytes);
  }
  r.held_after = M::Memory::held_bytes();
  // Ended by the work: allowed, since the work counts as this thread (not
  // tried where the owner was not carried: the process would end).
  if (r.current_on_the_thread) {
    auto memory = std::make_unique<M::Memory>();
    C::detail::run_on_thread([&] { memory.reset(); }, stack_bytes);
    r.ended_on_the_thread = memory == nullptr && M::Memory::current() == nullptr;
  }
  return r;
}
const Before_main before_main = open_owners_before_main();

TEST_F(MirMemory, AnOwnerOpenedBeforeMainIsCarriedToTheLargeStacksThread) {
  EXPECT_TRUE(before_main.first_handed_back) << "the process's first owner, opened by the work, was not handed back";
  EXPECT_TRUE(before_main.current_on_the_thread);
  EXPECT_GT(before_main.held_on_the_thread, before_main.held_before);
  EXPECT_EQ(before_main.held_after, before_main.held_before) << "what the thread made was not the owner's";
  EXPECT_TRUE(before_main.ended_on_the_thread);
}

// An owner's memory may be freed on another thread than the one that opened
// the owner: a state made under it is handed to a second thread and dropped
// there before the owner ends on its own thread, after it, or at the same
// moment, so that either thread is the one that frees it (the tables, the
// tableless nodes, the sub-anchors, the hold on the outer owner's memory).
// With an outer owner open, a value of the outer one's is among the state's,
// and the outer memory stays until the outer owner ends.
TEST_F(MirMemory, AnOwnersMemoryIsFreedWhereItsLastHolderGoes) {
  enum class Order { state_first, owner_first, at_once };
  constexpr int rounds = 40;  // of each order; at once, both threads end up last now and then
  const std::size_t start = held();
  for (bool outer_open : {false, true}) {
    std::optional<M::Memory> outer;
    std::optional<Tm::state> outer_state;
    std::optional<Tm::t> outer_value;
    if (outer_open) {
      outer.emplace();
      outer_state = Tm::create();
      outer_value = zconst(*outer_state, -1, tcon(outer_state->ty_st, "int"));
    }
    const std::size_t with_outer = held();
    for (Order order : {Order::state_first, Order::owner_first, Order::at_once}) {
      for (int round = 0; round < rounds; ++round) {
        auto owner = std::make_unique<M::Memory>();
        Tm::state st = Tm::create();
        const Ty::t int_ = tcon(st.ty_st, "int");
        std::vector<Tm::t> parts = {zconst(st, round, int_), zconst(Tm::dummy, round, tcon(Ty::dummy, "int"))};
        if (outer_value) parts.push_back(*outer_value);
        std::vector<Ty::t> types(parts.size(), int_);
        const Tm::t x =
            Tm::set_sub_anchor(st, tuple(st, parts, ttuple(st.ty_st, types)), SA::t{SA::fname("f.iml"), round});
        const std::string shown = Tm::show(x);
        std::latch first(1);  // the one that goes first has gone
        std::latch both(2);   // at once
        std::string seen;
        std::thread second([&, x, kept = std::optional<Tm::state>(std::move(st))]() mutable {
          seen = Tm::show(x);
          if (order == Order::owner_first) first.wait();
          if (order == Order::at_once) both.arrive_and_wait();
          kept.reset();  // the state goes on this thread
          if (order == Order::state_first) first.count_down();
        });
        if (order == Order::state_first) first.wait();
        if (order == Order::at_once) both.arrive_and_wait();
        owner.reset();  // the owner ends on its own
        if (order == Order::owner_first) first.count_down();
        second.join();
        EXPECT_EQ(seen, shown);
        ASSERT_EQ(held(), with_outer) << (order == Order::state_first   ? "the state first"
                                          : order == Order::owner_first ? "the owner first"
                                                                        : "at once")
                                      << ", round " << round << (outer_open ? ", with an outer owner open" : "");
      }
    }
    if (outer_value) {
      EXPECT_NE(Tm::show(*outer_value).find("Const -1"), std::string::npos);
    }
    outer_value.reset();
    outer_state.reset();
    outer.reset();
    EXPECT_EQ(held(), start);
  }
}

// The AddressSanitizer build reports, just after the memory was freed, a
// handle used after its owner ended, when the handle was read on the large
// stack (a thread of its own there), and the misuses: a value stored into a
// state whose owner is neither the value's owner nor one opened, on this
// thread, while the value's owner was open, read after the value's owner's
// memory went.  That state's owner
// is an outer one, or one opened after the value's owner ended (while a
// state of that owner's still kept the value), or another thread's.
TEST_F(MirMemory, MisusesOfOwnersAreReported) {
#if ORVANEKIT_ASAN
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::optional<Tm::t> x;
        {
          M::Memory memory;
          orvanekit::common::run_with_large_stack([&] {
            Tm::state st = Tm::create();
            x = zconst(st, 12, tcon(st.ty_st, "int"));
          });
        }
        volatile std::int64_t g = (*x)->generation;
        (void)g;
      },
      "heap-use-after-free");
  EXPECT_DEATH(
      {
        M::Memory outer;
        Tm::state a = Tm::create();
        std::optional<Tm::t> stored;
        {
          M::Memory inner;
          Tm::state b = Tm::create();
          Ty::t int_ = tcon(b.ty_st, "int");
          stored = tuple(a, {zconst(b, 13, int_)}, ttuple(a.ty_st, {tcon(a.ty_st, "int")}));
        }
        std::string shown = Tm::show(*stored);
        (void)shown;
      },
      "heap-use-after-free");
  EXPECT_DEATH(
      {
        std::optional<Tm::state> a;
        std::optional<Tm::t> x;
        {
          M::Memory first;
          a = Tm::create();
          x = zconst(*a, 14, tcon(a->ty_st, "int"));
        }  // ended, its memory kept by `a`
        M::Memory second;
        Tm::state b = Tm::create();
        const Tm::t stored = tuple(b, {*x}, ttuple(b.ty_st, {tcon(b.ty_st, "int")}));
        x.reset();
        a.reset();  // the first owner's memory goes: nothing of the second keeps it
        std::string shown = Tm::show(stored);
        (void)shown;
      },
      "heap-use-after-free");
  EXPECT_DEATH(
      {
        M::Memory mine;
        Tm::state b = Tm::create();
        std::optional<Tm::t> x;
        std::optional<Tm::t> stored;
        std::latch made(1);
        std::latch used(1);
        std::thread theirs([&] {
          M::Memory memory;
          Tm::state a = Tm::create();
          x = zconst(a, 15, tcon(a.ty_st, "int"));
          made.count_down();
          used.wait();
        });  // its owner ends when the value has been stored
        made.wait();
        stored = tuple(b, {*x}, ttuple(b.ty_st, {tcon(b.ty_st, "int")}));
        used.count_down();
        theirs.join();
        std::string shown = Tm::show(*stored);
        (void)shown;
      },
      "heap-use-after-free");
#else
  GTEST_SKIP() << "only the AddressSanitizer build reports it";
#endif
}

}  // namespace
