// The override points of the walkers: a constructor or one item printed by a
// layout of its own, items written in the registry as an alias, and a type
// with four parameters.  Everything but the overridden printer stays generic.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/derive/derive.hpp"
#include "tests/support/support.hpp"

namespace quad {

// A described item type and a list of them, registered as the alias `text`.
template <class A>
struct Word {
  // The Word constructor's only argument; Pp_angle prints this value and nothing else of a piece.
  A a;
};
template <class A>
struct Gap {};
// Inheriting the variant's constructors lets a piece be built straight from a Word or a Gap and
// still be used with index() and std::get, as Pp_angle does.
template <class A>
struct piece : std::variant<Word<A>, Gap<A>> {
  using std::variant<Word<A>, Gap<A>>::variant;
};
template <class A>
constexpr auto describe(orvanekit::derive::Tag<piece<A>>) {
  using namespace orvanekit::derive;
  // Word carries its field as its one argument and Gap is a constant, so a generic print shows
  // `(Word 3)` or a bare `Gap`; params names the single parameter.
  return variant(info("Toys__Quad", "piece").params("a"), args<Word<A>>("Word", &Word<A>::a), constant<Gap<A>>("Gap"));
}

// Pieces printed "<" item* ">" whatever the parameter printer.
struct Pp_angle {
  // Ps holds the parameter printers in parameter order; only the first is used, so the walker's
  // usual list layout is replaced as a whole.
  template <class V, class Ps>
  void operator()(orvanekit::pp::Formatter& f, const V& pieces, const Ps& ps) const {
    f.string("<");
    // A Gap (index 1) prints nothing, and words print with no separator, so the words 1, Gap, 2
    // come out as <12>.
    for (const auto& p : pieces)
      if (p.index() == 0) std::get<0>(ps)(f, std::get<0>(p).a);
    f.string(">");
  }
};

// A title prints as its text alone, in capitals.
struct Pp_shout {
  // The parameter printers are ignored: the title string is printed here alone, with no quotes and
  // no constructor name around it.
  template <class Alt, class Ps>
  void operator()(orvanekit::pp::Formatter& f, const Alt& x, const Ps&) const {
    std::string s = x.title;
    // Upper-cases ASCII only: subtracting 32 maps 'a' to 'z' onto 'A' to 'Z', so "proof found"
    // becomes "PROOF FOUND" while spaces and other bytes pass through.
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    f.string(s);
  }
};

// Groups the three constructor payloads under one parameter list so that quad and its describe can
// name them all from A, B, C and D.
template <class A, class B, class C, class D>
struct ev {
  struct Title {
    std::string title;
  };
  struct Text {
    std::vector<piece<A>> words;
    std::vector<std::vector<piece<B>>> more;
  };
  struct Four {
    A a;
    B b;
    C c;
    D d;
  };
  using base = std::variant<Title, Text, Four>;
};
// Built like piece: the variant of ev's payloads with its constructors inherited.
template <class A, class B, class C, class D>
struct quad : ev<A, B, C, D>::base {
  using ev<A, B, C, D>::base::base;
};
template <class A, class B, class C, class D>
constexpr auto describe(orvanekit::derive::Tag<quad<A, B, C, D>>) {
  using namespace orvanekit::derive;
  using E = ev<A, B, C, D>;
  using Title = typename E::Title;
  using Text = typename E::Text;
  using Four = typename E::Four;
  // The four names given to params follow the order of A to D, and the registry shows them as
  // '_tyreg_poly_a to '_tyreg_poly_d. Of Text's two fields, only words gets Pp_angle; more keeps
  // only the alias, so it still prints generically as [[(Word "x")]; []].
  return variant(info("Toys__Quad", "quad").loc("toys/quad", 1, 0, 9).params("a", "b", "c", "d"),
                 args<Title>("Title", &Title::title).printed_by(Pp_shout{}),
                 args<Text>("Text", arg(&Text::words).as_alias("text").printed_by(Pp_angle{}),
                            arg(&Text::more).as_alias("text")),
                 args<Four>("Four", &Four::a, &Four::b, &Four::c, &Four::d));
}

// A stamp is a plain double printed, written and read by operations of its
// own: "@<seconds>", written as an integer.
inline void pp_stamp(orvanekit::pp::Formatter& f, const double& x) {
  f.string("@");
  // The cast truncates toward zero, so 12.0 prints as @12 and any fraction is dropped.
  f.printf("%d", static_cast<std::int64_t>(x));
}
inline orvanekit::braxel::Immediate::t stamp_to_braxel(orvanekit::braxel::Encode::t&, const double& x) {
  // The stamp goes out as an int64 immediate, not a float; the stamped test expects exactly the
  // bytes of Imm::int64(12).
  return orvanekit::braxel::Immediate::int64(static_cast<std::int64_t>(x));
}
inline double stamp_of_braxel(orvanekit::braxel::Decode::t& d, orvanekit::braxel::Decode::offset o) {
  // Reads back a whole number, so fractional seconds do not survive a round trip.
  return static_cast<double>(orvanekit::braxel::Decode::int64(d, o));
}
// The two null entries leave operations out; Dv::equal on a stamped throws Failure, which shows
// that equality is one of them.
inline constexpr orvanekit::derive::Ops<double> stamp_ops{"Toys__Stamp", "t", &pp_stamp, nullptr, nullptr,
                                                          &stamp_to_braxel, &stamp_of_braxel};

struct stamped {
  double at;
  double weight;
};
constexpr auto describe(orvanekit::derive::Tag<stamped>) {
  using namespace orvanekit::derive;
  // with_ops replaces the walkers for at only; weight stays a generic float, printed as 0.5 and
  // written with Imm::float_.
  return record(info("Toys__Quad", "stamped"), field("at", &stamped::at).with_ops(stamp_ops),
                field("weight", &stamped::weight));
}

// An unboxed stamp: written as its stamp alone, by the stamp's operations.
struct bare_stamp {
  double at;
};
constexpr auto describe(orvanekit::derive::Tag<bare_stamp>) {
  using namespace orvanekit::derive;
  // Being unboxed, the value is written as its field's encoding alone: Imm::int64(7) rather than
  // an array of one.
  return unboxed(info("Toys__Quad", "bare_stamp"), field("at", &bare_stamp::at).with_ops(stamp_ops));
}

// Instances of a type with parameters, registered under the names of their
// aliases; everything else about them stays generic.
struct holder {
  std::vector<piece<std::int64_t>> ints;
  std::optional<piece<std::string>> word;
  // This field has no alias, so the registry spells it generically as int piece.
  piece<std::int64_t> plain;
};
constexpr auto describe(orvanekit::derive::Tag<holder>) {
  using namespace orvanekit::derive;
  // as_instance renames only the instance itself: ints shows as Ints.t list and word as Words.t
  // option, with the list and option parts kept generic.
  return record(info("Toys__Quad", "holder"), field("ints", &holder::ints).as_instance("Ints.t"),
                field("word", &holder::word).as_instance("Words.t"), field("plain", &holder::plain));
}

}  // namespace quad

namespace {

namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Imm = orvanekit::braxel::Immediate;
using orvanekit::pp::Formatter;
using Q = quad::quad<std::int64_t, std::string, bool, double>;
using E = quad::ev<std::int64_t, std::string, bool, double>;

// One printer per parameter, handed to show in quad's parameter order a, b, c, d.
const auto pp_i = [](Formatter& f, const std::int64_t& n) { f.printf("%d", n); };
const auto pp_s = [](Formatter& f, const std::string& s) { f.printf("%S", s); };
const auto pp_b = [](Formatter& f, const bool& b) { f.printf("%B", b); };
const auto pp_f = [](Formatter& f, const double& x) { f.printf("%F", x); };

TEST(Derive_overrides, PrintersOfAConstructorAndOfAnItem) {
  const std::pair<Q, const char*> cases[] = {
      {Q{E::Title{"proof found"}}, "PROOF FOUND"},
      {Q{E::Text{{quad::Word<std::int64_t>{1}, quad::Gap<std::int64_t>{}, quad::Word<std::int64_t>{2}},
                 {{quad::Word<std::string>{"x"}}, {}}}},
       "(Text (<12>, [[(Word \"x\")]; []]))"},
      {Q{E::Four{1, "b", true, 0.5}}, "(Four (1, \"b\", true, 0.5))"},
  };
  // Each case uses the same four printers; only the overridden parts differ from the generic
  // layout.
  for (const auto& [v, want] : cases) EXPECT_EQ(Dv::show(v, pp_i, pp_s, pp_b, pp_f), want);
}

TEST(Derive_overrides, CodecsAndMapStayGeneric) {
  // Writers and readers for each parameter, passed to to_braxel and of_braxel_tmpl in parameter
  // order.
  auto w_i = [](Enc::t&, const std::int64_t& n) { return Imm::int64(n); };
  auto w_s = [](Enc::t&, const std::string& s) { return Imm::string(s); };
  auto w_b = [](Enc::t&, const bool& b) { return Imm::bool_(b); };
  auto w_f = [](Enc::t&, const double& x) { return Imm::float_(x); };
  auto r_i = [](Dec::t& d, Dec::offset o) { return Dec::int64(d, o); };
  auto r_s = [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); };
  auto r_b = [](Dec::t& d, Dec::offset o) { return Dec::bool_(d, o); };
  auto r_f = [](Dec::t& d, Dec::offset o) { return Dec::float_(d, o); };
  const Q values[] = {Q{E::Title{"t"}},
                      Q{E::Text{{quad::Word<std::int64_t>{7}, quad::Gap<std::int64_t>{}}, {{quad::Word<std::string>{"y"}}}}},
                      Q{E::Four{-3, "s", false, 2.0}}};
  for (const Q& v : values) {
    auto s = orvanex_test::encode([&](Enc::t& e, const Q& x) { return Dv::to_braxel(e, x, w_i, w_s, w_b, w_f); }, v);
    // of_braxel_tmpl takes the quad template itself, and the static_assert checks that the value
    // it builds is exactly Q.
    auto back = orvanex_test::decode([&](Dec::t& d, Dec::offset o) { return Dv::of_braxel_tmpl<quad::quad>(d, o, r_i, r_s, r_b, r_f); }, s);
    static_assert(std::is_same_v<decltype(back), Q>);
    // The round trip is judged by comparing printed forms.
    EXPECT_EQ(Dv::show(back, pp_i, pp_s, pp_b, pp_f), Dv::show(v, pp_i, pp_s, pp_b, pp_f));
  }
  // The title is written as an ordinary one-argument constructor.
  EXPECT_EQ(orvanex_test::encode([&](Enc::t& e, const Q& x) { return Dv::to_braxel(e, x, w_i, w_s, w_b, w_f); },
                                 values[0]),
            orvanex_test::encode([](Enc::t& e, int) { return Enc::cstor(e, 0, {Imm::string("t")}); }, 0));
  // Map reaches the parameters inside the overridden items.
  auto twice = [](const std::int64_t& n) { return n * 2; };
  auto len = [](const std::string& s) { return static_cast<std::int64_t>(s.size()); };
  auto neg = [](const bool& b) { return !b; };
  auto half = [](const double& x) { return x / 2; };
  // Map applies one function per parameter, even inside aliased and overridden items: twice turns
  // the word 7 into 14, len turns "y" into 1, and the Gap still prints nothing.
  auto m = Dv::map(values[1], twice, len, neg, half);
  static_assert(std::is_same_v<decltype(m), quad::quad<std::int64_t, std::int64_t, bool, double>>);
  // Because B is now int64, pp_i stands in the second printer slot.
  EXPECT_EQ(Dv::show(m, pp_i, pp_i, pp_b, pp_f), "(Text (<14>, [[(Word 1)]]))");
}

TEST(Derive_overrides, AliasWrittenItemsInTheRegistry) {
  // The placeholder parameters P<0> to P<3> yield the polymorphic declaration; Title's field is a
  // concrete string, so it shows as string.
  EXPECT_EQ(Dv::dump(Dv::decl_of<quad::quad<Dv::P<0>, Dv::P<1>, Dv::P<2>, Dv::P<3>>>()),
            "Toys__Quad.('_tyreg_poly_a, '_tyreg_poly_b, '_tyreg_poly_c, '_tyreg_poly_d) quad = | Title of string"
            " | Text of '_tyreg_poly_a text * '_tyreg_poly_b text list"
            " | Four of '_tyreg_poly_a * '_tyreg_poly_b * '_tyreg_poly_c * '_tyreg_poly_d");
}

}  // namespace

namespace {

TEST(Derive_overrides, ItemsWithOperationsOfTheirOwn) {
  quad::stamped v{12.0, 0.5};
  EXPECT_EQ(Dv::show(v), "{ at = @12; weight = 0.5 }");
  auto bytes = orvanex_test::encode([](Enc::t& e, const quad::stamped& x) { return Dv::to_braxel(e, x); }, v);
  // A record is written as an array of its fields in declared order, with at already turned into
  // an integer.
  EXPECT_EQ(bytes, orvanex_test::encode([](Enc::t& e, int) { return Enc::array(e, {Imm::int64(12), Imm::float_(0.5)}); }, 0));
  auto back = orvanex_test::decode([](Dec::t& d, Dec::offset o) { return Dv::of_braxel<quad::stamped>(d, o); }, bytes);
  EXPECT_EQ(Dv::show(back), "{ at = @12; weight = 0.5 }");
  // The field's type is named from stamp_ops' names, Stamp.t, rather than as float.
  EXPECT_EQ(Dv::dump(Dv::decl_of<quad::stamped>()), "Toys__Quad.stamped = { at : Stamp.t; weight : float }");
  // The operations lack an equality: a programming error, named.
  EXPECT_THROW(Dv::equal(v, v), orvanekit::common::Failure);
}

TEST(Derive_overrides, AnUnboxedItemWithOperationsOfItsOwn) {
  quad::bare_stamp v{7.0};
  // Even though it is written unboxed, the value still prints as a braced record.
  EXPECT_EQ(Dv::show(v), "{ at = @7 }");
  auto bytes = orvanex_test::encode([](Enc::t& e, const quad::bare_stamp& x) { return Dv::to_braxel(e, x); }, v);
  EXPECT_EQ(bytes, orvanex_test::encode([](Enc::t&, int) { return Imm::int64(7); }, 0));
  auto back = orvanex_test::decode([](Dec::t& d, Dec::offset o) { return Dv::of_braxel<quad::bare_stamp>(d, o); }, bytes);
  EXPECT_EQ(back.at, 7.0);
  // The declaration marks the type [unboxed].
  EXPECT_EQ(Dv::dump(Dv::decl_of<quad::bare_stamp>()), "Toys__Quad.bare_stamp = { at : Stamp.t } [unboxed]");
}

TEST(Derive_overrides, InstancesWrittenUnderTheirAliases) {
  EXPECT_EQ(Dv::dump(Dv::decl_of<quad::holder>()),
            "Toys__Quad.holder = { ints : Ints.t list; word : Words.t option; plain : int piece }");
  quad::holder v{{quad::Word<std::int64_t>{3}, quad::Gap<std::int64_t>{}}, quad::Word<std::string>{"w"},
                 quad::Gap<std::int64_t>{}};
  // Every piece prints generically here, since holder's fields carry only instance names and no
  // printers.
  const char* shown = "{ ints = [(Word 3); Gap]; word = (Some (Word \"w\")); plain = Gap }";
  EXPECT_EQ(Dv::show(v), shown);
  auto bytes = orvanex_test::encode([](Enc::t& e, const quad::holder& x) { return Dv::to_braxel(e, x); }, v);
  auto back = orvanex_test::decode([](Dec::t& d, Dec::offset o) { return Dv::of_braxel<quad::holder>(d, o); }, bytes);
  EXPECT_EQ(Dv::show(back), shown);
}

}  // namespace
