// The class template behind the MIR instances of the common records (Decl,
// Fun_decomp, Model): what each module states, and the template taken at a
// module of the test's own, its cells before and after start-up.
#include "api/mir/term_type_instance.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>

#include "api/mir/decl.hpp"
#include "api/mir/fun_decomp.hpp"
#include "api/mir/model.hpp"
#include "kit/derive/reg.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"

namespace {

using namespace mir_test;
namespace M = orvanex::api::mir;
namespace Dv = orvanekit::derive;
using MirTermTypeInstance = mir_test::Mir_suite;
using MirTermTypeInstanceDeathTest = mir_test::Mir_suite;

static_assert(std::is_same_v<M::Decl::t, Cm::Decl::t_poly<Tm::t, Ty::t>>);
static_assert(std::is_same_v<M::Fun_decomp::t, Cm::Fun_decomp::t_poly<Tm::t, Ty::t>>);
static_assert(std::is_same_v<M::Model::t, Cm::Model::t_poly<Tm::t, Ty::t>>);

// A module of the test's own over the common declarations, whose reader is
// written by hand (so reading goes through the instance's reader objects);
// its common init counts its calls.
int probe_common_inits = 0;
void probe_common_init() {
  ++probe_common_inits;
  Cm::Decl::init();
}
constexpr M::Term_type_module probe_module{"Probe", "src/lib/mir/probe", &probe_common_init};
using Probe = M::Term_type_instance<Cm::Decl::t_poly, probe_module>;

template <class W, class X>
std::string encode_with(W w, const X& x) {
  return E::encode_to_string([&](E::t& e, const X& y) { return w(e, y); }, x);
}
template <class R>
auto decode_with(R r, const std::string& bytes) {
  return D::decode_string(
      [](D::t& d) {
        Tm::add_to_dec(d, Tm::create());
        Ty::add_to_dec(d, Ty::create());
      },
      [&](D::t& d, D::offset o) { return r(d, o); }, bytes);
}

// type tree = Leaf | Node of int * int
M::Decl::t tree_decl() {
  using Row = TV::adt_row<Uid::t, Ty::t>;
  Ty::state ts = Ty::create();
  Ty::t int_ = tcon(ts, "int");
  TV::decl<Uid::t, Ty::t, orvanex::api::Void::t> body{TV::Algebraic<Uid::t, Ty::t, orvanex::api::Void::t>{
      {Row{uid("Leaf"), std::nullopt, {}, std::nullopt}, Row{uid("Node"), std::nullopt, {int_, int_}, std::nullopt}}}};
  return M::Decl::t{Cm::Decl::Ty<Tm::t, Ty::t>{Ty::def{uid("tree", 8), {}, body, std::nullopt, std::nullopt}}};
}

TEST_F(MirTermTypeInstance, EachModuleStatesItsNameLocationAndCommonInit) {
  struct Case {
    const M::Term_type_module& module;
    const char* name;
    const char* src;
    void (*init_common)();
  };
  const Case cases[] = {
      {M::Decl::this_module, "Decl", "src/lib/mir/decl", &Cm::Decl::init},
      {M::Fun_decomp::this_module, "Fun_decomp", "src/lib/mir/fun_decomp", &Cm::Fun_decomp::init},
      {M::Model::this_module, "Model", "src/lib/mir/model", &Cm::Model::init},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.module.name, c.name);
    EXPECT_STREQ(c.module.src.text, c.src) << c.name;
    EXPECT_EQ(c.module.init_common, c.init_common) << c.name;
  }
}

// Start-up, in a child process (it registers with this process's registry):
// twice, the common init once, the alias registered once, and the cells then
// write and read as the Decl module does.
[[noreturn]] void start_probe_and_exit() {
  const std::string before = Dv::dump_declared();
  Probe::init();
  Probe::init();
  std::string fault;
  if (probe_common_inits != 1) fault += "common init ran " + std::to_string(probe_common_inits) + " times\n";
  const std::string added = Dv::dump_declared().substr(before.size());
  if (added != "Orvanex_api_mir__Probe.t = (Term.t, Type.t) Orvanex_api_common.Probe.t_poly\n")
    fault += "registered:\n" + added;
  const M::Decl::t d = tree_decl();
  const std::string bytes = encode_with(M::Decl::to_braxel, d);
  if (encode_with(Probe::to_braxel, d) != bytes) fault += "written otherwise than by Decl\n";
  const M::Decl::t back = decode_with(Probe::of_braxel, bytes);
  if (encode_with(M::Decl::to_braxel, back) != bytes) fault += "read otherwise than by Decl\n";
  if (Probe::show(back) != M::Decl::show(back)) fault += "printed otherwise than by Decl\n";
  std::fputs(fault.c_str(), stderr);
  std::exit(fault.empty() ? 0 : 1);
}

TEST_F(MirTermTypeInstanceDeathTest, CellsNameTheModuleUntilStartUpFillsThemOnce) {
  const std::string placeholder = "Assert: File \"src/lib/mir/probe\", line 3, characters 0-5: Assertion failed";
  const std::string bytes = encode_with(M::Decl::to_braxel, tree_decl());
  EXPECT_EQ(failure_of([] { encode_with(Probe::to_braxel, tree_decl()); }), placeholder);
  EXPECT_EQ(failure_of([&] { decode_with(Probe::of_braxel, bytes); }), placeholder);
  EXPECT_EQ(failure_of([&] { encode_with(Probe::to_braxel_ref, tree_decl()); }), placeholder);
  EXPECT_EQ(failure_of([&] { decode_with(Probe::of_braxel_ref, bytes); }), placeholder);
  EXPECT_EQ(probe_common_inits, 0);
  EXPECT_EXIT(start_probe_and_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
