// Every committed fixture with each byte flipped in a few ways: the readers
// either decode something or raise one of the program's own failures; no
// crash, hang or read outside the buffer (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/common/common.hpp"
#include "tests/api/common/flip_sweep.hpp"
#include "tests/api/common/fixtures.hpp"

namespace {

using namespace fixtures;

using flip_sweep::Try;

template <class R>
Try reading(R r) {
  return [r](const std::string& s) { (void)decode(r, s); };
}

#define R1(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_ty, d, o); }
#define R2(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_term, r_ty, d, o); }

TEST(Flips, ReadersFailCleanlyOnDamagedFixtures) {
  C::init();
  const std::vector<flip_sweep::Case> cases = {
      {"var", reading(R1(C::Var))},
      {"applied_symbol", reading(R1(C::Applied_symbol))},
      {"admission_empty", reading(C::Admission::of_braxel)},
      {"hints_full", reading(R2(C::Hints))},
      {"fun_def", reading(R2(C::Fun_def))},
      {"fun_def_full", reading(R2(C::Fun_def))},
      {"verify", reading(R2(C::Verify))},
      {"theorem", reading(R2(C::Theorem))},
      {"rule_specs", reading(R2(C::Rule_spec))},
      {"sequent", reading([](Dec::t& d, Dec::offset o) { return C::Sequent::t_poly_of_braxel(r_term, d, o); })},
      {"model_empty", reading(R2(C::Model))},
      {"model", reading(R2(C::Model))},
      {"region_feasible", reading(R2(C::Region))},
      {"fun_decomp", reading(R2(C::Fun_decomp))},
      {"decl_fun", reading(R2(C::Decl))},
      {"decl_ty", reading(R2(C::Decl))},
      {"decl_theorem", reading(R2(C::Decl))},
      {"decl_rule_specs", reading(R2(C::Decl))},
      {"decl_verify", reading(R2(C::Decl))},
  };
  flip_sweep::run(cases, [](const std::string& f) { return read(f); });
}

}  // namespace
