// Decomposition options: the boolean-lifting mode and the request, their
// layouts, qualified printed names, equality, order and reader failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/decomp.hpp"
#include "tests/api/common/rules_stand_in.hpp"

namespace {

using namespace rules;
namespace DC = orvanex::api::common::Decomp;

class DecompTest : public ::testing::Test {
 protected:
  void SetUp() override { C::init_rules(); }
};

// Only the mode and prune vary. ctx_simp is fixed at true, there is no assuming, and both sets are
// empty.
DC::t_ request(DC::lift_bool mode, bool prune) {
  return DC::t_{F(), std::nullopt, {}, {}, true, mode, prune};
}

TEST_F(DecompTest, Modes) {
  // The array order matches the constructor indexes 0 to 3. Each mode is written as the single
  // byte 0xA0 + i.
  const DC::lift_bool modes[] = {DC::Default{}, DC::Nested_equalities{}, DC::Equalities{}, DC::All{}};
  const char* names[] = {"Decomp.Default", "Decomp.Nested_equalities", "Decomp.Equalities", "Decomp.All"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DC::show_lift_bool(modes[i]), names[i]);
    std::string one = doc(bytes({0xa0 + i}), 0);
    EXPECT_TRUE(DC::equal_lift_bool(decode(DC::lift_bool_of_braxel, one), modes[i]));
    // A mode is written in place, so it is wrapped in a one-item array to form a document. The
    // expected bytes are 61, A0 + i, 01.
    EXPECT_EQ(hex(encode([](Enc::t& e, const DC::lift_bool& m) { return Enc::array(e, {DC::lift_bool_to_braxel(e, m)}); },
                         modes[i])),
              hex(bytes({0x61, 0xa0 + i, 0x01})));
  }
  // Ordering follows constructor order: Default < All gives -1, All > Equalities gives 1, and
  // equal modes give 0.
  EXPECT_EQ(DC::compare_lift_bool(DC::Default{}, DC::All{}), -1);
  EXPECT_EQ(DC::compare_lift_bool(DC::All{}, DC::Equalities{}), 1);
  EXPECT_EQ(DC::compare_lift_bool(DC::Equalities{}, DC::Equalities{}), 0);
  EXPECT_FALSE(DC::equal_lift_bool(DC::Default{}, DC::All{}));

  const std::string msg = "expected value of type lift_bool (defined in at File \"src/lib/common/decomp\", line 1, "
                          "characters 0-660), got ";
  // The reader rejects a mode with an argument, index 4 (one past All), and a boolean.
  EXPECT_EQ(codec_error([] { decode(DC::lift_bool_of_braxel, doc(bytes({0xb3, 0x10}), 0)); }),
            msg + "(CstorN (3, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([] { decode(DC::lift_bool_of_braxel, doc(bytes({0xa4}), 0)); }), msg + "(Cstor0 4)");
  EXPECT_EQ(codec_error([] { decode(DC::lift_bool_of_braxel, doc(bytes({0x01}), 0)); }), msg + "True");
}

TEST_F(DecompTest, RequestLayoutAndRoundTrip) {
  DC::t_ all = request(DC::All{}, false);
  std::string b = encode(DC::t__to_braxel, all);
  // The array's last three items: ctx_simp, the mode in place, prune.
  EXPECT_EQ(hex(b.substr(b.size() - 4, 3)), "01 A3 00");
  std::string d = encode(DC::t__to_braxel, request(DC::Default{}, true));
  // Default with prune true gives the trailing items 01 A0 01.
  EXPECT_EQ(hex(d.substr(d.size() - 4, 3)), "01 A0 01");
  EXPECT_TRUE(DC::equal_t_(decode(DC::t__of_braxel, b), all));

  // This request fills every field, including assuming and a basis given in b, a order.
  DC::t_ full{F(), P("hyp"), {P("b"), P("a")}, {X()}, false, DC::Equalities{}, true};
  DC::t_ back = decode(DC::t__of_braxel, encode(DC::t__to_braxel, full));
  EXPECT_TRUE(DC::equal_t_(back, full));
  EXPECT_EQ(DC::show_t_(back), DC::show_t_(full));
  ASSERT_TRUE(back.assuming.has_value());
  EXPECT_TRUE(Uid::equal(*back.assuming, P("hyp")));
}

TEST_F(DecompTest, RequestEqualityAndPrinting) {
  // Both prune and the mode take part in equality.
  EXPECT_FALSE(DC::equal_t_(request(DC::All{}, false), request(DC::All{}, true)));
  EXPECT_FALSE(DC::equal_t_(request(DC::All{}, false), request(DC::Default{}, false)));
  DC::t_ a{F(), std::nullopt, {P("a"), P("b")}, {}, true, DC::All{}, false};
  DC::t_ b{F(), std::nullopt, {P("b"), P("a")}, {}, true, DC::All{}, false};
  // The basis is compared as a set, so a, b equals b, a. It also prints as {a b}.
  EXPECT_TRUE(DC::equal_t_(a, b));
  DC::t_ c = a;
  c.assuming = X();
  // Setting assuming alone makes two requests unequal.
  EXPECT_FALSE(DC::equal_t_(a, c));

  std::string s = DC::show_t_(a);
  // Only the first field carries the Decomp qualifier. The set fields print in braces.
  EXPECT_EQ(s.rfind("{ Decomp.f_id = f/3; assuming = None; basis = {a b}; rule_specs = {};", 0), 0u) << s;
  EXPECT_NE(s.find("lift_bool = Decomp.All; prune = false }"), std::string::npos) << s;
  EXPECT_NE(DC::show_t_(c).find("assuming = (Some x/1)"), std::string::npos);
}

TEST_F(DecompTest, RequestReader) {
  // This builds the request array by hand, with assuming as null and empty lists. A positive extra
  // appends an integer item, and a negative one drops the final prune item.
  auto with_items = [](const DC::t_& r, int extra) {
    return Enc::encode_to_string(
        [&](Enc::t& e, const DC::t_& x) {
          std::vector<Imm::t> items{Uid::to_braxel(e, x.f_id), Imm::null, Enc::list(e, {}), Enc::list(e, {}),
                                    Imm::bool_(x.ctx_simp), DC::lift_bool_to_braxel(e, x.lift_bool),
                                    Imm::bool_(x.prune)};
          if (extra > 0) items.push_back(Imm::int64(5));
          if (extra < 0) items.pop_back();
          return Enc::array(e, std::span<const Imm::t>(items));
        },
        r);
  };
  DC::t_ r = request(DC::Nested_equalities{}, true);
  // A trailing extra item is ignored, and the request reads back equal.
  EXPECT_TRUE(DC::equal_t_(decode(DC::t__of_braxel, with_items(r, 1)), r));
  // With prune missing, the cursor runs out before the last field.
  EXPECT_EQ(codec_error([&] { decode(DC::t__of_braxel, with_items(r, -1)); }), "Braxel: cursor: no more elements");
  // A request must be an array. An integer fails at offset 0x0.
  EXPECT_EQ(codec_error([] { decode(DC::t__of_braxel, doc(bytes({0x11}), 0)); }),
            "Braxel: decode: expected array at offset=0x0");
}

}  // namespace
