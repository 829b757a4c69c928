// The walkers on shared sub-values and on class templates with hand-written
// companions published to them.
#include "kit/derive/hand.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/derive.hpp"
#include "tests/support/support.hpp"

namespace knots {

using orvanekit::derive::Tag;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
using orvanekit::pp::Formatter;

// A tree holding its sub-trees shared.
template <class A>
struct knot;
template <class A>
struct Leaf {
  A a;
};
template <class A>
struct Tie {
  // Tie holds its sub-trees through shared_ptr<const knot>, so one sub-tree can sit under several
  // ties, as in sample().
  std::shared_ptr<const knot<A>> l;
  std::shared_ptr<const knot<A>> r;
};
// knot is a variant of Leaf and Tie with the variant's constructors inherited, so a Leaf or a Tie
// converts to a knot directly, as sample's return does.
template <class A>
struct knot : std::variant<Leaf<A>, Tie<A>> {
  using std::variant<Leaf<A>, Tie<A>>::variant;
};
template <class A>
constexpr auto describe(Tag<knot<A>>) {
  using namespace orvanekit::derive;
  return variant(info("Toys__Knot", "knot").loc("tests/toys/knot", 1, 0, 50).params("a"),
                 args<Leaf<A>>("Leaf", &Leaf<A>::a), args<Tie<A>>("Tie", &Tie<A>::l, &Tie<A>::r));
}
// The three macros give knot, with its one parameter, the printer, map/iter and braxel functions
// that the tests below call by these names.
ORVANEKIT_DERIVE_POLY_PP(1, knot, pp_knot, show_knot)
ORVANEKIT_DERIVE_POLY_MAP(1, knot, map_knot, iter_knot)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, knot, knot_to_braxel, knot_of_braxel)

template <class A>
std::shared_ptr<const knot<A>> share(knot<A> k) {
  return std::make_shared<const knot<A>>(std::move(k));
}

// A template with companions of its own: printed "<n: items>", written as
// the list of its items last to first, mapped last to first.
template <class A>
struct counted {
  std::vector<A> items;
};
template <class P, class A>
void pp_counted(const P& pp_a, Formatter& f, const counted<A>& c) {
  // Prints the count, then a space before each item: items {3, 4} print as <2: 3 4>.
  f.printf("<%d:", static_cast<std::int64_t>(c.items.size()));
  for (const A& x : c.items) {
    f.printf(" ");
    pp_a(f, x);
  }
  f.printf(">");
}
template <class W, class A>
orvanekit::braxel::Immediate::t counted_to_braxel(const W& w, Enc::t& e, const counted<A>& c) {
  std::vector<orvanekit::braxel::Immediate::t> items;
  // Items are written last to first, so {3, 4} becomes the list 4, 3.
  for (auto it = c.items.rbegin(); it != c.items.rend(); ++it) items.push_back(w(e, *it));
  return Enc::list(e, std::span<const orvanekit::braxel::Immediate::t>(items));
}
template <class R>
auto counted_of_braxel(const R& r, Dec::t& d, Dec::offset o) {
  Dec::cursor c = Dec::array(d, o);
  auto xs = Dec::to_list_of([&](Dec::offset io) { return r(d, io); }, c);
  // Reversing the decoded items undoes the writer's order, so {3, 4} comes back as {3, 4}; the
  // item type is whatever r returns.
  return counted<typename decltype(xs)::value_type>{{xs.rbegin(), xs.rend()}};
}
template <class F, class A>
auto map_counted(const F& f, const counted<A>& c) {
  // The result type comes from f inside an unevaluated decltype, so items[0] is never read and an
  // empty counted maps to an empty one. out is sized first and then assigned from the last index
  // down to 0, so the item type must be default-constructible.
  std::vector<std::remove_cvref_t<decltype(f(c.items[0]))>> out(c.items.size());
  for (std::size_t i = c.items.size(); i-- > 0;) out[i] = f(c.items[i]);
  return counted<typename decltype(out)::value_type>{std::move(out)};
}
template <class F, class A>
void iter_counted(const F& f, const counted<A>& c) {
  // Unlike map_counted, iteration goes first to last.
  for (const A& x : c.items) f(x);
}
// Registers counted under Toys__Counted with the hand-written printer and braxel functions; the
// next line adds map and iter, and the result is named Hand_counted.
ORVANEKIT_DERIVE_HAND(Hand_counted_, "Toys__Counted", "counted", pp_counted, counted_to_braxel, counted_of_braxel);
ORVANEKIT_DERIVE_HAND_MAP(Hand_counted, Hand_counted_, map_counted, iter_counted);
// Declared with no body, so it can only be named in unevaluated contexts; its return type links
// every counted<A> to Hand_counted.
template <class A>
Hand_counted derive_hand(Tag<counted<A>>);

// A described record holding the hand-written template, once at its own
// parameter and once at a described type of it.
template <class A>
struct basket {
  counted<A> plain;
  counted<knot<A>> knots;
};
template <class A>
constexpr auto describe(Tag<basket<A>>) {
  using namespace orvanekit::derive;
  // No loc is given here, and the dump shows the counted fields as Counted.counted.
  return record(info("Toys__Knot", "basket").params("a"), field("plain", &basket<A>::plain),
                field("knots", &basket<A>::knots));
}
ORVANEKIT_DERIVE_POLY_PP(1, basket, pp_basket, show_basket)
ORVANEKIT_DERIVE_POLY_MAP(1, basket, map_basket, iter_basket)
ORVANEKIT_DERIVE_POLY_BRAXEL(1, basket, basket_to_braxel, basket_of_braxel)

}  // namespace knots

namespace {

using namespace knots;
namespace Dv = orvanekit::derive;

const auto pp_i64 = [](Formatter& f, const std::int64_t& n) { f.printf("%d", n); };
const auto pp_str = [](Formatter& f, const std::string& s) { f.printf("%S", s); };
const auto w_i64 = [](Enc::t&, const std::int64_t& n) { return orvanekit::braxel::Immediate::int64(n); };
const auto r_i64 = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
const auto to_str = [](const std::int64_t& n) { return std::to_string(n); };

using K = knot<std::int64_t>;
// Tie(Leaf 1, Tie(Leaf 2, Leaf 1)), the first leaf shared by both ties.
K sample() {
  // one is a single shared_ptr placed under both ties, so the same Leaf 1 node is reached twice.
  auto one = share(K{Leaf<std::int64_t>{1}});
  return Tie<std::int64_t>{one, share(K{Tie<std::int64_t>{share(K{Leaf<std::int64_t>{2}}), one}})};
}

TEST(Hand, SharedSubValuesAreWalkedAsTheirPointee) {
  K k = sample();
  const std::string text = "(Tie ((Leaf 1), (Tie ((Leaf 2), (Leaf 1)))))";
  // The printer follows each shared pointer to its pointee, so the shared leaf prints in full at
  // both places.
  EXPECT_EQ(show_knot(pp_i64, k), text);

  auto bytes = orvanex_test::encode([](Enc::t& e, const K& v) { return knot_to_braxel(w_i64, e, v); }, k);
  K back = orvanex_test::decode([](Dec::t& d, Dec::offset o) { return knot_of_braxel(r_i64, d, o); }, bytes);
  EXPECT_EQ(show_knot(pp_i64, back), text);
  // Writing the decoded copy yields the original bytes, so decoding rebuilt the same shape.
  EXPECT_EQ(orvanex_test::encode([](Enc::t& e, const K& v) { return knot_to_braxel(w_i64, e, v); }, back), bytes);

  auto s = map_knot(to_str, k);
  static_assert(std::is_same_v<decltype(s), knot<std::string>>);
  EXPECT_EQ(show_knot(pp_str, s), "(Tie ((Leaf \"1\"), (Tie ((Leaf \"2\"), (Leaf \"1\")))))");
  std::vector<std::int64_t> seen;
  // iter visits the shared leaf at each place it is reached, so 1 appears twice.
  iter_knot([&](const std::int64_t& n) { seen.push_back(n); }, k);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 1}));

  // A shared sub-value is checked like any other: a tie lacking its second argument.
  auto bad = orvanex_test::encode([](Enc::t& e, const std::int64_t&) {
    // Builds a constructor of index 1 with a single argument, a constructor 0 holding 1, and
    // ignores the value passed in; the reader must reject it with knot's name and location.
    std::array<orvanekit::braxel::Immediate::t, 1> one{Enc::cstor(e, 0, {orvanekit::braxel::Immediate::int64(1)})};
    return Enc::cstor(e, 1, std::span<const orvanekit::braxel::Immediate::t>(one));
  }, std::int64_t{0});
  EXPECT_EQ(orvanex_test::codec_error(
                [&] { orvanex_test::decode([](Dec::t& d, Dec::offset o) { return knot_of_braxel(r_i64, d, o); }, bad); }),
            "expected value of type knot (defined in at File \"tests/toys/knot\", line 1, characters 0-50), got "
            "(CstorN (1, <braxel.cursor :off=3 :num-items=1>))");

  // decl_of at P<0> prints the parameter as '_tyreg_poly_a, and Tie's shared pointers appear as
  // plain knot.
  EXPECT_EQ(Dv::dump(Dv::decl_of<knot<Dv::P<0>>>()),
            "Toys__Knot.('_tyreg_poly_a) knot = | Leaf of '_tyreg_poly_a | Tie of '_tyreg_poly_a knot * "
            "'_tyreg_poly_a knot");
}

TEST(Hand, HandWrittenTemplatesPublishTheirCompanions) {
  using B = basket<std::int64_t>;
  // plain holds 3 and 4; knots holds Leaf 5 and the shared sample.
  B b{{{3, 4}}, {{K{Leaf<std::int64_t>{5}}, sample()}}};
  const std::string text = "{ plain = <2: 3 4>;\n  knots = <2: (Leaf 5) (Tie ((Leaf 1), (Tie ((Leaf 2), (Leaf 1)))))> }";
  EXPECT_EQ(show_basket(pp_i64, b), text);

  auto bytes = orvanex_test::encode([](Enc::t& e, const B& v) { return basket_to_braxel(w_i64, e, v); }, b);
  B back = orvanex_test::decode([](Dec::t& d, Dec::offset o) { return basket_of_braxel(r_i64, d, o); }, bytes);
  EXPECT_EQ(show_basket(pp_i64, back), text);
  // The hand-written writer's own order (last item first) holds inside the record.
  EXPECT_EQ(bytes, orvanex_test::encode([](Enc::t& e, const B& v) {
              std::array<orvanekit::braxel::Immediate::t, 2> items;
              items[1] = counted_to_braxel([](Enc::t& e2, const K& k) { return knot_to_braxel(w_i64, e2, k); }, e,
                                           v.knots);
              items[0] = counted_to_braxel(w_i64, e, v.plain);
              return Enc::array(e, std::span<const orvanekit::braxel::Immediate::t>(items));
            }, b));

  std::vector<std::int64_t> mapped;
  auto s = map_basket([&](const std::int64_t& n) {
    mapped.push_back(n);
    return std::to_string(n);
  }, b);
  static_assert(std::is_same_v<decltype(s), basket<std::string>>);
  EXPECT_EQ(show_basket(pp_str, s),
            "{ plain = <2: \"3\" \"4\">;\n  knots = <2: (Leaf \"5\") (Tie ((Leaf \"1\"), (Tie ((Leaf \"2\"), (Leaf \"1\")))))>\n  }");
  // Fields last to first, each counted last to first.
  EXPECT_EQ(mapped, (std::vector<std::int64_t>{1, 2, 1, 5, 4, 3}));
  std::vector<std::int64_t> seen;
  // iter_basket goes through the fields first to last and through counted items first to last, so
  // plain's 3 and 4 come first.
  iter_basket([&](const std::int64_t& n) { seen.push_back(n); }, b);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 4, 5, 1, 2, 1}));

  EXPECT_EQ(Dv::dump(Dv::decl_of<basket<Dv::P<0>>>()),
            "Toys__Knot.('_tyreg_poly_a) basket = { plain : '_tyreg_poly_a Counted.counted; knots : '_tyreg_poly_a "
            "knot Counted.counted }");
}

}  // namespace
