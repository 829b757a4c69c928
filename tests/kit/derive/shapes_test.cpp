// Tuple aliases, equality through shared sub-values, items registered by a
// function of their own, and the walkers on values that are not described
// themselves (given their shape type).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/derive.hpp"
#include "tests/support/support.hpp"

namespace shapes {

using orvanekit::derive::Tag;

// A name for the pair of a label and a value.
template <class A>
struct tagged {
  std::string label;
  A value;
};
// A tuple alias makes every companion treat tagged as the pair of its members in order. It prints
// as ("k", 5), encodes as an array of two items, decodes only from exactly two items, and is
// registered as (string * 'a).
template <class A>
constexpr auto describe(Tag<tagged<A>>) {
  using namespace orvanekit::derive;
  return tuple_alias(info("Toys__Shapes", "tagged").params("a"), &tagged<A>::label, &tagged<A>::value);
}
// Produces the tagged_* companions, each taking the parameter's function first.
ORVANEKIT_DERIVE_POLY(1, tagged)

// Three members, no parameter.
struct triple {
  std::int64_t n;
  std::string s;
  bool b;
};
// .as("name") on s changes only the registered type, which dumps name where string would be. show
// still prints s as a string.
constexpr auto describe(Tag<triple>) {
  using namespace orvanekit::derive;
  return tuple_alias(info("Toys__Shapes", "triple"), &triple::n, orvanekit::derive::arg(&triple::s).as("name"),
                     &triple::b);
}

// A record of tagged values: a list, one held shared, and identifiers whose
// C++ type does not say what they stand for (registered "'a tagged ref list").
template <class A>
struct holder {
  std::vector<tagged<A>> tags;
  // Held shared. Equality, order, printing and the codec all go through the pointee, so two
  // separate pointers to equal values compare equal.
  std::shared_ptr<const tagged<A>> shared;
  // At run time these are plain integers. Only the registry sees them as a list of references to
  // tagged values, through refs_texpr.
  std::vector<std::int64_t> refs;
};
// Builds the registry type list(ref(tagged P0)). Passing owner lets P<0> resolve to the owner's
// parameter, which dumps as '_tyreg_poly_a.
orvanekit::derive::Texpr refs_texpr(const orvanekit::derive::Info& owner) {
  namespace Dv = orvanekit::derive;
  return Dv::tcstor("list", {Dv::tcstor("ref", {Dv::type_texpr<tagged<Dv::P<0>>>(owner)})});
}
template <class A>
constexpr auto describe(Tag<holder<A>>) {
  using namespace orvanekit::derive;
  using H = holder<A>;
  // registered_as replaces the registered type of refs alone. The walkers still treat refs as
  // std::vector<std::int64_t>.
  return record(info("Toys__Shapes", "holder").params("a"), field("tags", &H::tags), field("shared", &H::shared),
                field("refs", &H::refs).registered_as(&refs_texpr));
}
ORVANEKIT_DERIVE_POLY(1, holder)

}  // namespace shapes

namespace {

using namespace shapes;
namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Imm = orvanekit::braxel::Immediate;
using orvanekit::pp::Formatter;
using orvanex_test::codec_error;
using orvanex_test::decode;
using orvanex_test::encode;

using T = tagged<std::int64_t>;
const auto pp_i64 = [](Formatter& f, const std::int64_t& n) { f.printf("%d", n); };
const auto w_i64 = [](Enc::t&, const std::int64_t& n) { return Imm::int64(n); };
const auto r_i64 = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
const auto eq_i64 = [](const std::int64_t& a, const std::int64_t& b) { return a == b; };
// Three-way comparison for the parameter: -1, 0 or 1.
const auto cmp_i64 = [](const std::int64_t& a, const std::int64_t& b) { return a < b ? -1 : (b < a ? 1 : 0); };
const auto w_tagged = [](Enc::t& e, const T& v) { return tagged_to_braxel(w_i64, e, v); };
const auto r_tagged = [](Dec::t& d, Dec::offset o) { return tagged_of_braxel(r_i64, d, o); };

// The bytes of an array of the given items.
template <class... I>
std::string array_of(I... items) {
  // The int argument 0 is ignored. The items are immediates already built, so they can be placed
  // directly in the array.
  return encode([&](Enc::t& e, int) { return Enc::array(e, {items...}); }, 0);
}

TEST(Shapes, TupleAliasIsItsPairInEveryCompanion) {
  using Pair = std::pair<std::string, Dv::P<0>>;
  const std::pair<std::string, std::int64_t> p{"k", 5};
  const T v{"k", 5};

  Formatter f;
  // pp_shaped prints a plain pair with the same int64 printer, and the alias's show must match it
  // exactly.
  Dv::pp_shaped<Pair>(f, p, pp_i64);
  EXPECT_EQ(show_tagged(pp_i64, v), f.take_contents());
  EXPECT_EQ(show_tagged(pp_i64, v), "(\"k\", 5)");
  std::string bytes = encode(w_tagged, v);
  // The alias encodes to the same bytes as a std::pair of the same shape.
  EXPECT_EQ(bytes, encode([](Enc::t& e, const auto& x) { return Dv::to_braxel_shaped<Pair>(e, x, w_i64); }, p));
  T back = decode(r_tagged, bytes);
  EXPECT_EQ(back.label, "k");
  EXPECT_EQ(back.value, 5);

  // Exactly two items, like a pair; the items' own failures pass through.
  for (const std::string& doc : {array_of(Imm::string("k"), Imm::int64(1), Imm::int64(2)), array_of(Imm::string("k"))})
    EXPECT_EQ(codec_error([&] { decode(r_tagged, doc); }), "expected 2-tuple") << orvanex_test::hex(doc, {}, " ");
  // A wrong member type fails in the string reader. 33 characters keep the prefix and cut the
  // offset that follows.
  EXPECT_EQ(codec_error([&] { decode(r_tagged, array_of(Imm::int64(1), Imm::int64(2))); }).substr(0, 33),
            "Braxel: decode: expected string a");
  // A lone integer is not an array, so decoding fails before any member is read.
  EXPECT_EQ(codec_error([&] { decode(r_tagged, encode(w_i64, std::int64_t{3})); }).substr(0, 32),
            "Braxel: decode: expected array a");

  // Map and iteration reach the value alone; equality and order go member by member.
  std::vector<std::int64_t> seen;
  // Only the parameter's member is mapped; the label is copied unchanged.
  tagged<std::string> s = map_tagged([&](const std::int64_t& n) {
    seen.push_back(n);
    return std::to_string(n);
  }, v);
  EXPECT_EQ(s.label, "k");
  EXPECT_EQ(s.value, "5");
  iter_tagged([&](const std::int64_t& n) { seen.push_back(-n); }, v);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{5, -5}));
  EXPECT_TRUE(equal_tagged(eq_i64, v, T{"k", 5}));
  EXPECT_FALSE(equal_tagged(eq_i64, v, T{"k", 6}));
  // Comparison goes member by member: label "k" against "j" gives 1 before the values 5 and 9 are
  // looked at. In the next case the labels tie, so 5 against 6 gives -1.
  EXPECT_EQ(compare_tagged(cmp_i64, v, T{"j", 9}), 1);
  EXPECT_EQ(compare_tagged(cmp_i64, v, T{"k", 6}), -1);

  EXPECT_EQ(Dv::dump(Dv::decl_of<tagged<Dv::P<0>>>()), "Toys__Shapes.('_tyreg_poly_a) tagged = (string * '_tyreg_poly_a)");
}

TEST(Shapes, TupleAliasOfThree) {
  triple t{-1, "b", true};
  // triple has no parameter, so the generic Dv::show, to_braxel, of_braxel and equal take no
  // function for it.
  EXPECT_EQ(Dv::show(t), "(-1, \"b\", true)");
  auto w = [](Enc::t& e, const triple& x) { return Dv::to_braxel(e, x); };
  auto r = [](Dec::t& d, Dec::offset o) { return Dv::of_braxel<triple>(d, o); };
  std::string bytes = encode(w, t);
  // Three members give an array of three items in declaration order.
  EXPECT_EQ(bytes, array_of(Imm::int64(-1), Imm::string("b"), Imm::bool_(true)));
  EXPECT_TRUE(Dv::equal(decode(r, bytes), t));
  // The codec has one text for every tuple size.
  EXPECT_EQ(codec_error([&] { decode(r, array_of(Imm::int64(-1), Imm::string("b"))); }), "expected 2-tuple");
  // The .as on s shows only here, as name between int and bool.
  EXPECT_EQ(Dv::dump(Dv::decl_of<triple>()), "Toys__Shapes.triple = (int * name * bool)");
}

TEST(Shapes, SharedSubValuesCompareAsTheirPointees) {
  using H = holder<std::int64_t>;
  auto make = [](std::int64_t shared_value) {
    // Only the value inside shared varies between the two calls, so every difference below comes
    // from the pointee.
    return H{{T{"a", 1}, T{"b", 2}}, std::make_shared<const T>(T{"s", shared_value}), {7}};
  };
  H h = make(3);
  // Distinct pointers to equal values are equal.
  EXPECT_TRUE(equal_holder(eq_i64, h, make(3)));
  EXPECT_FALSE(equal_holder(eq_i64, h, make(4)));
  EXPECT_EQ(compare_holder(cmp_i64, h, make(3)), 0);
  // tags are equal, so shared decides: 3 against 4 gives -1, and swapping the arguments gives 1.
  EXPECT_EQ(compare_holder(cmp_i64, h, make(4)), -1);
  EXPECT_EQ(compare_holder(cmp_i64, make(4), h), 1);

  EXPECT_EQ(show_holder(pp_i64, h), "{ tags = [(\"a\", 1); (\"b\", 2)]; shared = (\"s\", 3); refs = [7] }");
  // The decoded holder has a new shared pointer, and equality still holds through the pointee.
  H back = decode([](Dec::t& d, Dec::offset o) { return holder_of_braxel(r_i64, d, o); },
                  encode([](Enc::t& e, const H& x) { return holder_to_braxel(w_i64, e, x); }, h));
  EXPECT_TRUE(equal_holder(eq_i64, back, h));
}

TEST(Shapes, ItemRegisteredByItsOwnFunction) {
  EXPECT_EQ(Dv::dump(Dv::decl_of<holder<Dv::P<0>>>()),
            "Toys__Shapes.('_tyreg_poly_a) holder = { tags : '_tyreg_poly_a tagged list; shared : '_tyreg_poly_a "
            "tagged; refs : '_tyreg_poly_a tagged ref list }");
  // Only the registry reads it: the identifiers are walked as the integers they are.
  holder<std::int64_t> h{{}, std::make_shared<const T>(T{"s", 0}), {1, 2}};
  // refs print as integers, not in the registered ref form.
  EXPECT_EQ(show_holder(pp_i64, h), "{ tags = []; shared = (\"s\", 0); refs = [1; 2] }");
}

TEST(Shapes, ValuesGivenByTheirShapeType) {
  using S = std::vector<tagged<Dv::P<0>>>;
  const std::vector<T> tags{T{"a", 1}, T{"b", 2}};
  Formatter f;
  Dv::pp_shaped<S>(f, tags, pp_i64);
  EXPECT_EQ(f.take_contents(), "[(\"a\", 1); (\"b\", 2)]");

  // Written as a list of the members' arrays.
  auto w = [](Enc::t& e, const std::vector<T>& x) { return Dv::to_braxel_shaped<S>(e, x, w_i64); };
  std::string bytes = encode(w, tags);
  // The expected bytes write each element through tagged_to_braxel and then a list of the two
  // results.
  EXPECT_EQ(bytes, encode([](Enc::t& e, const std::vector<T>& x) {
              std::array<Imm::t, 2> items{tagged_to_braxel(w_i64, e, x[0]), tagged_to_braxel(w_i64, e, x[1])};
              return Enc::list(e, std::span<const Imm::t>(items));
            }, tags));
  // The result type replaces P<0> with r_i64's int64, giving std::vector<T> again.
  auto back = decode([](Dec::t& d, Dec::offset o) { return Dv::of_braxel_shaped<S>(d, o, r_i64); }, bytes);
  static_assert(std::is_same_v<decltype(back), std::vector<T>>);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].label, "b");

  std::vector<std::int64_t> seen;
  // The function maps int64 to int64, so the result type is unchanged and each value is multiplied
  // by 10: 2 becomes 20.
  auto mapped = Dv::map_shaped<S>(tags, [&](const std::int64_t& n) {
    seen.push_back(n);
    return n * 10;
  });
  static_assert(std::is_same_v<decltype(mapped), std::vector<T>>);
  EXPECT_EQ(mapped[1].value, 20);
  Dv::iter_shaped<S>(tags, [&](const std::int64_t& n) { seen.push_back(-n); });
  // Mapping visits 1 and 2 in list order, then iteration adds -1 and -2.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, -1, -2}));
}

}  // namespace
