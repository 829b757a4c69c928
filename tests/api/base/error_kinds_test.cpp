/*
 * Checks the error-kind registry: all() returns 65 kinds with distinct names in a fixed order.
 * Each kind constant is its name, so a kind made from the same string compares equal to it.
 */
#include "api/base/error_kinds.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace K = orvanex::api::Error_kinds;
namespace Kind = orvanekit::error::Kind;

TEST(Error_kinds, SixtyFiveDistinctNamesInOrder) {
  const auto& all = K::all();
  // ASSERT rather than EXPECT, because the indexed reads below would go out of range on a shorter
  // list.
  ASSERT_EQ(all.size(), 65u);
  std::set<std::string> names;
  for (const auto& k : all) names.insert(k.name);
  EXPECT_EQ(names.size(), 65u);
  EXPECT_EQ(all.front().name, "AppliedSymbolTypeErr");
  EXPECT_EQ(all[47].name, "CIRDeclNotFoundInStorage");
  EXPECT_EQ(all[49].name, "DeserializationError");
  EXPECT_EQ(all.back().name, "Debounced");
}

TEST(Error_kinds, AKindIsItsName) {
  EXPECT_EQ(K::DeserializationError.name, "DeserializationError");
  EXPECT_TRUE(Kind::equal(K::DeserializationError, Kind::make("DeserializationError")));
  EXPECT_EQ(K::TermModelFIErr.name, "TermModelFIErr");
  EXPECT_EQ(K::CptrGetOtherErr.name, "CptrGetOtherErr");
  EXPECT_EQ(K::SerializationError.name, "SerializationError");
}

}  // namespace
