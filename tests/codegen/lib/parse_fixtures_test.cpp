// The converters on values decoded from the committed MIR fixtures
// (tests/fixtures/mir, written by tests/tools/fixture_mir.py), with the states
// attached as the intake attaches them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "api/artifact/startup.hpp"
#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "codegen/lib/parse.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/top/startup.hpp"
#include "tests/codegen/lib/parse_test_util.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace conv_test;
namespace M = orvanex::api::mir;
namespace D = orvanekit::braxel::Decode;
namespace P = orvanex::codegen::Parse;

// The name and argv arrays are static so that the pointers handed to startup remain valid after
// this function returns; kit startup runs before the orvanex startup.
void start() {
  static char name[] = "parse_fixtures_test";
  static char* argv[] = {name, nullptr};
  orvanekit::startup(1, argv);
  orvanex::startup();
}

// Returns the contents of the binary fixture of that name, which decode_string reads.
std::string fixture(const std::string& name) { return orvanex_test::source_file("tests/fixtures/mir/" + name + ".bin"); }

// Runs startup on every call, then decodes with fresh Term and Type states registered on the
// decoder before the reader r is applied at the root offset.
template <class R>
auto decode(R r, const std::string& name) {
  start();
  return D::decode_string(
      [](D::t& d) {
        Term::add_to_dec(d, Term::create());
        Type::add_to_dec(d, Type::create());
      },
      [&](D::t& d, D::offset o) { return r(d, o); }, fixture(name));
}

TEST(ParseFixtures, Model) {
  // The model fixture holds one integer constant x = 42; the empty fixture has no constant and is
  // refused.
  M::Model::t m = decode(M::Model::of_braxel, "model");
  auto out = P::parse_model(m);
  EXPECT_EQ(json_of(out), "[" + jx::ann(jx::name("x"), jx::name("int"), jx::int_(42)) + "]");
  EXPECT_EQ(failure_of([&] { P::parse_model(decode(M::Model::of_braxel, "model_empty")); }),
            "Failure: No constants\n");
}

TEST(ParseFixtures, TypeDeclaration) {
  // The fixture declares a one-parameter tree with Leaf and Node(tree, a, tree); the recursive
  // fields come out as tree[a].
  M::Decl::t d = decode(M::Decl::of_braxel, "decl_ty");
  auto r = P::parse_decl(d);
  ASSERT_TRUE(r.is_ok());
  std::string tree_a = jx::sub(jx::name("tree"), jx::name("a"));
  EXPECT_EQ(json_of(r.value()),
            "[" + jx::typevar("a") + "," + jx::classdef("Leaf", {}, {jx::pass}) + "," +
                jx::classdef("Node", {jx::sub(jx::name("Generic"), jx::name("a"))},
                             {jx::field("arg0", tree_a), jx::field("arg1", jx::name("a")), jx::field("arg2", tree_a)}) +
                "," +
                jx::assign(jx::name("tree"), jx::bitor_(jx::name("Leaf"), jx::sub(jx::name("Node"), jx::name("a")))) +
                "]");
  // The Python check runs only when python3 is found.
  if (have_python()) {
    EXPECT_EQ(pycheck(r.value(), "fixture_decl"), "");
  }
}

TEST(ParseFixtures, ShortList) {
  // The converted term carries both a value and an annotation; each is checked as Python source.
  Term::t l = decode([](D::t& d, D::offset o) { return Term::of_braxel(d, o); }, "term_list3");
  auto r = P::parse_term(l);
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(py(*r.value().annot), "list[int]");
  EXPECT_EQ(py(r.value().value), "[1]");
}

// The fixture's regions carry metadata other than a sample: the first
// missing key ends the conversion.
TEST(ParseFixtures, DecompositionWithoutSamples) {
  // Both regions lack the sample keys, so the plain form and the dictionary form stop on the same
  // lookup.
  M::Fun_decomp::t fd = decode(M::Fun_decomp::of_braxel, "fun_decomp");
  ASSERT_EQ(fd.regions.size(), 2U);
  EXPECT_EQ(failure_of([&] { P::parse_fun_decomp(fd); }), "Not_found");
  EXPECT_EQ(failure_of([&] { P::parse_fun_decomp(fd, true); }), "Not_found");
}

}  // namespace
