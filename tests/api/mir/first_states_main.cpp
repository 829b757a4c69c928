// Generation numbers as a fresh process hands them out (its own executable,
// so that no other test has made a state before).
#include <gtest/gtest.h>

#include "api/mir/mir.hpp"
#include "api/mir/term.hpp"
#include "api/mir/type.hpp"
#include "tests/api/mir/mir_build.hpp"

namespace {

using namespace mir_test;

TEST(MirGenerations, FirstStatesOfAProcess) {
  orvanex::api::mir::init();
  // What the intake does: a term state (with a type state of its own), then a
  // separate type state.
  Tm::state tm = Tm::create();
  Ty::state ty = Ty::create();
  EXPECT_EQ(tm.generation, 0);
  EXPECT_EQ(tm.ty_st.generation, 0);
  EXPECT_EQ(ty.generation, 1);
  Tm::state tm2 = Tm::create();
  EXPECT_EQ(tm2.generation, 1);
  EXPECT_EQ(tm2.ty_st.generation, 2);
  // A type of the second type state shows generation 1, with its sub-types.
  Ty::t l = tcon(ty, "list", {tcon(ty, "int")});
  EXPECT_EQ(Ty::show(l),
            "{ view = (Constr (list, [{ view = (Constr (int, [])); generation = 1 }]));\n  generation = 1 }");
  EXPECT_EQ(Tm::show(zconst(tm, 3, tcon(ty, "int"))),
            "{ view = (Const 3); ty = { view = (Constr (int, [])); generation = 1 };\n"
            "  generation = 0; sub_anchor = None }");
}

}  // namespace
