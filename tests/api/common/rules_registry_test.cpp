// The rule vocabulary's registered declarations, and deep or looping
// pattern documents that end in a clear failure.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "api/common/db_ser.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/reg.hpp"
#include "tests/api/common/rules_stand_in.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace rules;

// The dumped declarations of one unit, in registration order.
std::string declared(const std::string& unit) {
  std::istringstream all(orvanekit::derive::dump_declared());
  std::string line, out;
  while (std::getline(all, line))
    if (line.rfind(unit + ".", 0) == 0) out += line + "\n";
  return out;
}

TEST(RulesRegistry, Declarations) {
  C::init_rules();
  C::init_rules();  // once only
  std::string got;
  for (const char* u : {"Fo_pattern", "Pattern_head", "Trigger", "Rewrite_rule", "Instantiation_rule_kind",
                        "Instantiation_rule", "Elimination_rule", "Tactic", "Proof_obligation", "Decomp", "Db_op",
                        "Db_ser"})
    got += declared(std::string("Orvanex_api_common__") + u);
  EXPECT_EQ(got, orvanex_test::source_file("tests/fixtures/rules/declarations.txt"));
}

// FO_app chains n deep, built without recursion.
std::string nested_apps(int n) {
  return Enc::encode_to_string(
      [n](Enc::t& e, int) {
        auto f = C::Applied_symbol::t_poly_to_braxel(w_ty, e, app("f", "int"));
        auto p = Enc::array(e, {Imm::cstor0(0), Imm::string("int")});
        for (int i = 0; i < n; ++i) {
          auto args = Enc::list(e, {p});
          auto view = Enc::cstor(e, 4, {f, args});
          p = Enc::array(e, {view, Imm::string("int")});
        }
        return p;
      },
      0);
}

TEST(RulesRegistry, DeepPatternsStopCleanly) {
  C::init_rules();
  std::string s = nested_apps(300);
  Pat p = decode(read_pat, s);
  EXPECT_TRUE(eq_pat(decode(read_pat, encode(write_pat, p)), p));
  orvanekit::common::Scoped_depth_limit limit(64);
  EXPECT_THROW(decode(read_pat, s), orvanekit::common::Stack_overflow);
  EXPECT_THROW(show_pat(p), orvanekit::common::Stack_overflow);
  EXPECT_THROW(eq_pat(p, p), orvanekit::common::Stack_overflow);
  EXPECT_THROW(FO::map_t_poly([](const ty& t) { return t; }, p), orvanekit::common::Stack_overflow);
  EXPECT_THROW(FO::iter_t_poly([](const ty&) {}, p), orvanekit::common::Stack_overflow);
}

TEST(RulesRegistry, SelfReferenceFailsCleanly) {
  C::init_rules();
  // An FO_destruct whose sub-pattern points back to the constructor's own
  // start (the pointer passes the strictly-before test).
  std::string s = doc(bytes({0xc6, 0x03, 0x02, 0x10, 0xf3, 0x62, 0xf5, 0x40}), 5);
  EXPECT_EQ(codec_error([&] { decode(read_pat, s); }), "Braxel: decode: expected array at offset=0x0");
  // A pattern whose view points to the pattern's own array.
  std::string t = doc(bytes({0x62, 0xf0, 0x40}), 0);
  EXPECT_NE(codec_error([&] { decode(read_pat, t); }), "<no error>");
}

}  // namespace
