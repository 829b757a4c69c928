// Who gives back the memory of MIR types and terms: an owner the caller
// ends (`Memory`), or, under none, the process at its end.  The figure
// checked is the library's own count of what MIR arenas, tableless nodes and
// sub-anchors hold, not the resident set.
#include "api/mir/memory.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <regex>
#include <string>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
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

// Every round's memory comes back when its owner ends, and the values read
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

// A state still held when its owner ends keeps its nodes, and gives them back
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
  EXPECT_GT(held(), start);
  const std::string shown = Tm::show(*x);
  EXPECT_NE(shown.find("c.iml"), std::string::npos) << shown;
  EXPECT_EQ((*x)->generation, st->generation);
  x.reset();
  st.reset();
  EXPECT_EQ(held(), start);
}

// Owners nest: the inner one gives back what was made while it was open, the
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
  EXPECT_EQ(held(), with_outer);
  EXPECT_TRUE(one.same(zconst(a, 1, tcon(a.ty_st, "int"))));
  EXPECT_GT(held(), start);
}

// The sub-anchors' numbers come back with their terms' memory and are used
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

// In the sanitized builds a handle used after its memory was given back is
// reported (the check fails where the arenas are kept instead).
TEST_F(MirMemory, AHandleUsedAfterItsMemoryWentIsReported) {
#if defined(__SANITIZE_ADDRESS__)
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

}  // namespace
