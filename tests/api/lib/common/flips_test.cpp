// Every committed fixture with each byte flipped in a few ways: the readers
// either decode something or raise one of the program's own failures; no
// crash, hang or read outside the buffer (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/src/lib/common/common.hpp"
#include "kit/src/common/exn.hpp"
#include "tests/api/lib/common/fixtures.hpp"

namespace {

using namespace fixtures;

using Try = std::function<void(const std::string&)>;

// Wraps any reader into one Try signature: the value decoded from the whole string is thrown away,
// so only whether decoding returns or raises matters.
template <class R>
Try reading(R r) {
  return [r](const std::string& s) { (void)decode(r, s); };
}

// R1 adapts readers whose polymorphic form takes only the unqualified type reader r_ty; R2 adapts
// those taking the term reader r_term, then r_ty.
#define R1(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_ty, d, o); }
#define R2(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_term, r_ty, d, o); }

TEST(Flips, ReadersFailCleanlyOnDamagedFixtures) {
  C::init();
  struct Case {
    const char* file;
    Try read;
  };
  const std::vector<Case> cases = {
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
  // Single low, middle and high bits, plus 0xff inverting the whole byte; each mask is applied
  // alone at each position, so an n-byte fixture yields 6n damaged copies.
  const unsigned char flips[] = {0x01, 0x02, 0x10, 0x40, 0x80, 0xff};
  // Both counts must end above zero: the flips have to reach paths that still decode as well as
  // paths that refuse.
  std::size_t decoded = 0, refused = 0;
  for (const auto& c : cases) {
    const std::string file = read(c.file);
    ASSERT_FALSE(file.empty()) << c.file;
    // Not wrapped in try, so an undamaged fixture that fails to decode ends the test at once.
    c.read(file);  // the fixture itself decodes
    for (std::size_t at = 0; at < file.size(); ++at) {
      for (unsigned char x : flips) {
        std::string s = file;
        // The round trip through unsigned char makes the XOR act on the byte's bits whatever the
        // signedness of char.
        s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ x);
        try {
          c.read(s);
          ++decoded;
        } catch (const orvanekit::common::Exn&) {
          ++refused;
        } catch (const std::exception& e) {
          // Any other std::exception is reported with fixture, byte position and mask, and the
          // remaining flips still run.
          ADD_FAILURE() << c.file << " byte " << at << " ^ " << int(x) << ": " << e.what();
        }
      }
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(decoded, 0u);
}

}  // namespace
