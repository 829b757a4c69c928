/*
 * Tests the Braxel binary form of type expressions. It covers round trips, the byte order and
 * sharing of the writer, and the reader's refusals with their error texts. `raw` builds inputs
 * directly with the low-level encoder, so the reader can be given shapes the writer never emits.
 * `decode_error` captures the text of the codec failure such an input raises. The fixture calls
 * te::init before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/typereg/ty_expr.hpp"
#include "tests/support/support.hpp"

namespace te = orvanekit::typereg::Ty_expr;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;
namespace oc = orvanekit::common;

namespace {

class TyExprBraxel : public ::testing::Test {
 protected:
  void SetUp() override { te::init(); }
};

// A labelled arrow; the label is a pair of kind and name.
te::t some_label(te::label_kind k, const char* name, te::t a, te::t r) {
  return te::arrow(std::make_pair(k, std::string(name)), std::move(a), std::move(r));
}

std::string encode(const te::t& x) { return E::encode_to_string(te::to_braxel, x); }

te::t decode(std::string bytes) { return D::decode_string(te::of_braxel, std::move(bytes)); }

// The bytes of a top value made by `w`, which writes with the raw encoder.
template <class W>
std::string raw(W w) {
  // The int argument 0 is ignored; the lambda only adapts `w` to the shape of the encoder's
  // writer.
  return E::encode_to_string([&](E::t& e, int) { return w(e); }, 0);
}

std::string decode_error(std::string bytes) {
  // Returns the failure text the decode raises, as captured by the test support helper.
  return orvanex_test::codec_error([&] { decode(std::move(bytes)); });
}

std::string hex(std::string_view s) { return orvanex_test::hex(s, orvanex_test::Hex_case::upper); }

}  // namespace

TEST_F(TyExprBraxel, RoundTrips) {
  // The cases cover each constructor, nested arrows, a repeated subterm inside a tuple, an
  // attribute with an empty value, and names longer than twenty bytes.
  const te::t cases[] = {
      te::var("a"),
      te::cstor("list", {te::var("a")}),
      te::cstor("unit", {}),
      some_label(te::label_kind::Label, "x", te::var("a"), te::var("b")),
      some_label(te::label_kind::Optional, "y", te::tuple({}), te::cstor("int", {})),
      te::arrow(std::nullopt, te::var("a"), te::arrow(std::nullopt, te::var("b"), te::var("a"))),
      te::tuple({te::var("a"), te::var("a"), te::cstor("Kind.t", {})}),
      te::attrs_({{"key", "value"}, {"k2", ""}}, te::cstor("option", {te::var("a")})),
      te::cstor("a name longer than twenty bytes", {te::var("a name longer than twenty bytes")}),
  };
  for (const auto& x : cases) {
    te::t back = decode(encode(x));
    // Compared structurally; both values are shown on failure.
    EXPECT_TRUE(te::equal(back, x)) << te::show(x) << " read back as " << te::show(back);
  }
}

TEST_F(TyExprBraxel, WriteOrderAndSharing) {
  E::t e = E::create();
  // The first 26 hex digits, 13 bytes, cover the variable, its argument array and the start of the
  // list constructor.
  E::immediate list = te::to_braxel(e, te::cstor("list", {te::var("a")}));
  // The variable first (constructor 0, one argument), then the argument array,
  // then constructor 1 with its two arguments.
  EXPECT_EQ(hex(E::finalize_copy(e, list)).substr(0, 26), "B0416161F3C10244" "6C697374F8");
  E::t e2 = E::create();
  te::to_braxel(e2, te::cstor("list", {te::var("a")}));
  auto size = E::internal_size(e2);
  E::immediate again = te::to_braxel(e2, te::var("a"));
  // Writing an equal Var again adds no bytes and returns a pointer to the first copy at offset 0.
  EXPECT_TRUE(Imm::equal(again, Imm::pointer(0)));
  EXPECT_EQ(E::internal_size(e2), size);
  // Equal Cstor and Tuple values are shared too.
  E::immediate l2 = te::to_braxel(e2, te::cstor("list", {te::var("a")}));
  EXPECT_EQ(E::internal_size(e2), size);
  // The repeated list points back to where the first list was written, at offset 5.
  EXPECT_TRUE(Imm::equal(l2, Imm::pointer(5)));
  // The tuple's first write may add bytes, so the size is taken only after it.
  te::to_braxel(e2, te::tuple({te::var("a")}));
  size = E::internal_size(e2);
  te::to_braxel(e2, te::tuple({te::var("a")}));
  EXPECT_EQ(E::internal_size(e2), size);
}

// Unlike Var, Cstor and Tuple, arrows and attribute wrappers are not shared: a second write grows
// the buffer and returns a different immediate.
TEST_F(TyExprBraxel, ArrowsAndAttrsAreWrittenEveryTime) {
  for (const te::t& x : {te::arrow(std::nullopt, te::var("a"), te::var("b")),
                         te::attrs_({{"k", "v"}}, te::var("a"))}) {
    E::t e = E::create();
    E::immediate first = te::to_braxel(e, x);
    auto size = E::internal_size(e);
    E::immediate second = te::to_braxel(e, x);
    EXPECT_GT(E::internal_size(e), size) << te::show(x);
    EXPECT_FALSE(Imm::equal(first, second));
  }
}

TEST_F(TyExprBraxel, ReaderAcceptsExtraArgumentsAndCaches) {
  // A Var constructor with an extra string argument still reads as Var "a"; the second argument is
  // ignored.
  auto bytes = raw([](E::t& e) { return E::cstor(e, 0, {Imm::string("a"), Imm::string("b")}); });
  EXPECT_TRUE(te::equal(decode(bytes), te::var("a")));

  auto d = D::of_string(encode(te::tuple({te::var("a")})));
  D::offset top = D::deref_rec(d, D::get_entrypoint(d));
  // Two reads at one offset from one decoder give the very same object, so results are cached per
  // offset.
  EXPECT_TRUE(te::of_braxel(d, top).same(te::of_braxel(d, top)));
}

TEST_F(TyExprBraxel, ReaderRefusals) {
  // The location text the reader puts in its type errors for t.
  const std::string loc_t = "(defined in at File \"src/typereg/ty_expr\", line 10, characters 0-207)";
  // A constant constructor with no arguments is not a valid t.
  EXPECT_EQ(decode_error(raw([](E::t&) { return Imm::cstor0(3); })),
            "expected value of type t " + loc_t + ", got (Cstor0 3)");
  // A bare string fails as well; only the start of the message is checked.
  EXPECT_EQ(decode_error(raw([](E::t&) { return Imm::string("a"); })).substr(0, 34),
            "expected value of type t (defined ");
  // Constructor number 5 is beyond the range of t.
  std::string too_high = decode_error(raw([](E::t& e) { return E::cstor(e, 5, {Imm::string("a")}); }));
  EXPECT_EQ(too_high.rfind("expected value of type t " + loc_t + ", got (CstorN (5, <braxel.cursor", 0), 0u)
      << too_high;
  // Too few arguments for Cstor.
  EXPECT_EQ(decode_error(raw([](E::t& e) { return E::cstor(e, 1, {Imm::string("list")}); })).rfind(
                "expected value of type t", 0),
            0u);

  // Builds an Arrow, constructor 2, with the given label and the same Var as both argument and
  // result.
  auto arrow_with_label = [](auto make_label) {
    return raw([&](E::t& e) {
      E::immediate a = E::cstor(e, 0, {Imm::string("a")});
      E::immediate lab = make_label(e);
      return E::cstor(e, 2, {lab, a, a});
    });
  };
  // The label must be null or a one-element array; an empty array, a two-element array and a bool
  // all give this text.
  const char* option = "expected an option (null or 1-item list)";
  EXPECT_EQ(decode_error(arrow_with_label([](E::t& e) { return E::array(e, {}); })), option);
  EXPECT_EQ(decode_error(arrow_with_label([](E::t& e) {
              E::immediate p = E::array(e, {Imm::cstor0(0), Imm::string("x")});
              return E::array(e, {p, p});
            })),
            option);
  EXPECT_EQ(decode_error(arrow_with_label([](E::t&) { return Imm::bool_(true); })), option);
  // A present label whose pair holds only one element is refused as not a 2-tuple.
  EXPECT_EQ(decode_error(arrow_with_label([](E::t& e) {
              E::immediate p = E::array(e, {Imm::cstor0(0)});
              return E::array(e, {p});
            })),
            "expected 2-tuple");
  // Kind 1 reads as Optional (see below), but kind 2 is outside label_kind.
  EXPECT_EQ(decode_error(arrow_with_label([](E::t& e) {
              E::immediate p = E::array(e, {Imm::cstor0(2), Imm::string("x")});
              return E::array(e, {p});
            })),
            "expected value of type label_kind (defined in at File \"src/typereg/ty_expr\", line 3, "
            "characters 0-99), got (Cstor0 2)");
  // A present label reads back.
  te::t labelled = decode(arrow_with_label([](E::t& e) {
    E::immediate p = E::array(e, {Imm::cstor0(1), Imm::string("x")});
    return E::array(e, {p});
  }));
  EXPECT_TRUE(te::equal(labelled, some_label(te::label_kind::Optional, "x", te::var("a"), te::var("a"))));

  // An Attrs value, constructor 4, whose single attribute is a one-element array instead of a
  // key-value pair.
  EXPECT_EQ(decode_error(raw([](E::t& e) {
              E::immediate a = E::cstor(e, 0, {Imm::string("a")});
              E::immediate bad = E::array(e, {Imm::string("k")});
              E::immediate at = E::array(e, {bad});
              return E::cstor(e, 4, {a, at});
            })),
            "expected 2-tuple");
  // An int where the Var name should be fails in the low-level decoder, so the message is
  // Braxel's, with an offset.
  EXPECT_EQ(decode_error(raw([](E::t& e) { return E::cstor(e, 0, {Imm::int_(1)}); })).rfind(
                "Braxel: decode: expected string at offset=0x", 0),
            0u);
}

TEST_F(TyExprBraxel, SelfReferenceEndsInAClearError) {
  // An Arrow whose argument and result point back at the Arrow itself: each
  // pointer passes the "strictly before" test, yet reading never bottoms out.
  std::string bytes("\xC2\x03\x02\xF2\xF3\x04", 6);
  // Limits depth to 200 within this scope. The test passes if the read stops with Stack_overflow
  // or a Braxel error, and fails only if it returns.
  oc::Scoped_depth_limit limit(200);
  try {
    decode(bytes);
    FAIL() << "read a cyclic expression";
  } catch (const oc::Stack_overflow&) {
  } catch (const oc::Braxel_error&) {
  }
}
