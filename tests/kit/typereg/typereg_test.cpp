/*
 * Tests the type registry. It covers declaring groups of definitions, finding one by path and
 * name, listing the groups, and the collision failure a repeated key raises. `record` builds a
 * minimal one-field record, so only path and name vary, and `collision_text` returns the Failure
 * text a declare throws. Keys join path and name with "$" and no escaping, so distinct pairs can
 * collide.
 */
#include "kit/typereg/typereg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace tr = orvanekit::typereg;
namespace te = orvanekit::typereg::Ty_expr;
namespace td = orvanekit::typereg::Ty_def;
namespace oc = orvanekit::common;

namespace {

td::t record(std::string path, std::string name) {
  return td::t{std::move(path), std::move(name), {}, td::Record{{{"name", te::cstor("string", {})}}}, false};
}

std::string collision_text(tr::t& reg, std::string_view loc, tr::group g) {
  return orvanex_test::failure_text<oc::Failure>([&] { tr::declare(reg, loc, std::move(g)); });
}

std::vector<std::string> listed_names(const tr::t& reg) {
  std::vector<std::string> out;
  // Each group is listed as its names joined by commas.
  tr::to_iter(reg, [&](const tr::group& g) {
    std::string s;
    for (const auto& d : g) s += (s.empty() ? "" : ",") + d.name;
    out.push_back(s);
  });
  return out;
}

}  // namespace

TEST(Typereg, FindAndListing) {
  auto reg = tr::create();
  tr::declare(reg, "_none_", {record("P__A", "t")});
  tr::declare(reg, "_none_", {record("P__B", "u"), record("P__B", "v")});
  ASSERT_NE(tr::find(reg, "P__B", "v"), nullptr);
  // find_exn returns the entry together with its declaration and the whole group it was declared
  // in.
  const auto& e = tr::find_exn(reg, "P__B", "v");
  EXPECT_EQ(e.decl.name, "v");
  ASSERT_EQ(e.grp->size(), 2u);
  EXPECT_EQ((*e.grp)[0].name, "u");
  EXPECT_EQ(tr::find(reg, "P__B", "w"), nullptr);
  EXPECT_EQ(tr::find(reg, "P__A", "v"), nullptr);
  // A name present only under another path is not found.
  EXPECT_THROW(tr::find_exn(reg, "P__A", "v"), oc::Not_found);
  // Groups are listed newest first.
  EXPECT_EQ(listed_names(reg), (std::vector<std::string>{"u,v", "t"}));
}

TEST(Typereg, CollisionsKeepWhatCameBefore) {
  auto reg = tr::create();
  tr::declare(reg, "_none_", {record("Orvanekit_error__Kind", "t")});
  // The first declaration collides: nothing of the group is registered, yet
  // the group is listed.
  EXPECT_EQ(collision_text(reg, "_none_", {record("Orvanekit_error__Kind", "t"), record("M", "x")}),
            "typereg collision in '_none_': type def \"t\" in \"Orvanekit_error__Kind\" is already present.");
  // M.x followed the colliding entry and was not registered.
  EXPECT_EQ(tr::find(reg, "M", "x"), nullptr);
  EXPECT_EQ(listed_names(reg), (std::vector<std::string>{"t,x", "t"}));
  // Only the second collides: the first stays registered.
  EXPECT_EQ(collision_text(reg, "here", {record("M", "y"), record("Orvanekit_error__Kind", "t")}),
            "typereg collision in 'here': type def \"t\" in \"Orvanekit_error__Kind\" is already present.");
  EXPECT_NE(tr::find(reg, "M", "y"), nullptr);
  // Two declarations of one group collide with each other.
  EXPECT_EQ(collision_text(reg, "_none_", {record("N", "z"), record("N", "z")}),
            "typereg collision in '_none_': type def \"z\" in \"N\" is already present.");
  // Names are quoted with escapes.
  tr::declare(reg, "_none_", {record("Q", "a\"b")});
  // The name with a quote in it was registered above, so redeclaring it collides.
  EXPECT_EQ(collision_text(reg, "_none_", {record("Q", "a\"b")}),
            "typereg collision in '_none_': type def \"a\\\"b\" in \"Q\" is already present.");
}

TEST(Typereg, KeysAreNotEscaped) {
  // Path and name are joined with "$" and neither is escaped.
  EXPECT_EQ(tr::key_("Orvanex_api_mir__Type", "Mir.t"), "Orvanex_api_mir__Type$Mir.t");
  EXPECT_EQ(tr::key_of_d_(record("A$b", "c")), "A$b$c");
  auto reg = tr::create();
  tr::declare(reg, "_none_", {record("A$b", "c")});
  // ("A$b", "c") and ("A", "b$c") both give the key "A$b$c", so this collides.
  EXPECT_EQ(collision_text(reg, "_none_", {record("A", "b$c")}),
            "typereg collision in '_none_': type def \"b$c\" in \"A\" is already present.");
}
