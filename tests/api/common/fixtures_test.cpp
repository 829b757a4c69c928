// The committed fixtures, written by the independent Python layouts: our
// readers decode them to the expected values and our writers reproduce them
// byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "api/common/admission.hpp"
#include "tests/api/common/fixtures.hpp"

namespace {

using namespace fixtures;

// Fixture for every test here; it adds the Fun_decomp and Sequent inits to the three used by the
// definitions tests.
class Fixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    C::Theorem::init();
    C::Rule_spec::init();
    C::Verify::init();
    C::Fun_decomp::init();
    C::Sequent::init();
  }
};

// Decodes the fixture, checks the value with `same`, and writes `value` back.
template <class W, class R, class V, class Same>
void check(const std::string& name, const W& w, const R& r, const V& value, const Same& same) {
  // An empty read means a missing fixture; ASSERT returns from check only, so later checks in the
  // test still run.
  std::string file = read(name);
  ASSERT_FALSE(file.empty()) << name;
  // Reading must rebuild the expected value, and writing that value must reproduce the committed
  // bytes exactly, which pins the writer's layout.
  EXPECT_TRUE(same(decode(r, file), value)) << name;
  EXPECT_EQ(hex(encode(w, value)), hex(file)) << name;
}

// One-parameter codecs take only the type codec; two-parameter ones take the term codec first.
#define W1(NS) [](Enc::t& e, const auto& v) { return NS::t_poly_to_braxel(w_ty, e, v); }
#define R1(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_ty, d, o); }
#define W2(NS) [](Enc::t& e, const auto& v) { return NS::t_poly_to_braxel(w_term, w_ty, e, v); }
#define R2(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_term, r_ty, d, o); }

// Printed forms stand in for equality where a record has none.
template <class Show>
auto same_text(const Show& show) {
  // Two values count as the same when their printed forms are equal.
  return [show](const auto& a, const auto& b) { return show(a) == show(b); };
}

// Var and Applied_symbol have only a type parameter, so they use the one-parameter macros.
TEST_F(Fixtures, Symbols) {
  check("var", W1(C::Var), R1(C::Var), Var{X(), "int"},
        [](const Var& a, const Var& b) { return C::Var::equal_t_poly(eq_ty, a, b); });
  check("applied_symbol", W1(C::Applied_symbol), R1(C::Applied_symbol), app_g(),
        [](const App& a, const App& b) { return C::Applied_symbol::equal_t_poly(eq_ty, a, b); });
}

TEST_F(Fixtures, Definitions) {
  // Admission has no type parameters, so its plain codecs and equal are passed directly.
  check("admission_empty", C::Admission::to_braxel, C::Admission::of_braxel, C::Admission::t{{}, std::nullopt},
        C::Admission::equal);
  check("hints_full", W2(C::Hints), R2(C::Hints), full_hints(),
        [](const Hints& a, const Hints& b) { return C::Hints::equal_t_poly(eq_term, eq_ty, a, b); });
  auto same_def = [](const Def& a, const Def& b) { return C::Fun_def::equal_t_poly(eq_term, eq_ty, a, b); };
  check("fun_def", W2(C::Fun_def), R2(C::Fun_def), def(), same_def);
  check("fun_def_full", W2(C::Fun_def), R2(C::Fun_def), def_full(), same_def);
  // The verify, theorem and rule fixtures are compared by printed text instead of an equality
  // function.
  check("verify", W2(C::Verify), R2(C::Verify),
        C::Verify::t_poly<term, ty>{def(), true, false, orvanex::api::Upto::t{orvanex::api::Upto::N_steps{9}}, true,
                                    {1, 2}, std::make_pair(std::vector<Var>{Var{A(), "int"}}, term{3})},
        same_text([](const auto& v) { return C::Verify::show_t_poly(pp_term, pp_ty, v); }));
  check("theorem", W2(C::Theorem), R2(C::Theorem),
        C::Theorem::t_poly<term, ty>{def(), true, false, true, false, true, triggers(), true,
                                     {{Var{X(), "int"}}, 11}},
        same_text([](const auto& v) { return C::Theorem::show_t_poly(pp_term, pp_ty, v); }));
  // The rule takes only the first two triggers, named and anonymous.
  check("rule_specs", W2(C::Rule_spec), R2(C::Rule_spec),
        C::Rule_spec::t_poly<term, ty>{true, false, true, def(), {triggers()[0], triggers()[1]}},
        same_text([](const auto& v) { return C::Rule_spec::show_t_poly(pp_term, pp_ty, v); }));
}

TEST_F(Fixtures, SequentsModelsRegionsDecompositions) {
  namespace S = C::Sequent;
  // Sequent has only a term parameter, so its codecs are written out here.
  check("sequent", [](Enc::t& e, const auto& v) { return S::t_poly_to_braxel(w_term, e, v); },
        [](Dec::t& d, Dec::offset o) { return S::t_poly_of_braxel(r_term, d, o); }, S::t_poly<term>{{1, 2}, {3}},
        [](const auto& a, const auto& b) { return S::equal_t_poly(eq_term, a, b); });
  auto same_model = [](const Model& a, const Model& b) { return C::Model::equal_t_poly(eq_term, eq_ty, a, b); };
  // A default model with only representable set; its fixture covers the empty maps.
  Model empty;
  empty.representable = true;
  check("model_empty", W2(C::Model), R2(C::Model), empty, same_model);
  check("model", W2(C::Model), R2(C::Model), model(), same_model);
  auto show_region = [](const auto& r) { return C::Region::show_t_poly(pp_term, pp_ty, r); };
  check("region_feasible", W2(C::Region), R2(C::Region), region_feasible(), same_text(show_region));
  // The decomposition holds all three regions, so one fixture covers every region status.
  check("fun_decomp", W2(C::Fun_decomp), R2(C::Fun_decomp),
        C::Fun_decomp::t_poly<term, ty>{F(), {Var{X(), "int"}, Var{A(), "a"}},
                                        {region_feasible(), region_failed(), region_unknown()}},
        same_text([](const auto& d) { return C::Fun_decomp::show_t_poly(pp_term, pp_ty, d); }));
}

}  // namespace
