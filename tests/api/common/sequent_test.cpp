// Sequents over integer terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/sequent.hpp"
#include "tests/api/common/stand_in.hpp"

namespace seq_holder {
// A record holding a sequent, to see the sequent's layout inside the generic
// record printer.
template <class Term>
struct holder {
  orvanex::api::common::Sequent::t_poly<Term> goal;
};
template <class Term>
constexpr auto describe(orvanekit::derive::Tag<holder<Term>>) {
  using namespace orvanekit::derive;
  return record(info("Test__Holder", "holder").params("term"), field("goal", &holder<Term>::goal));
}
}  // namespace seq_holder

namespace {

using namespace stand_in;
namespace S = orvanex::api::common::Sequent;
using Seq = S::t_poly<term>;

// This is the bar the printer draws between hypotheses and conclusions: a pipe followed by 70
// dashes, 71 characters in all.
const std::string rule = "|" + std::string(70, '-');

TEST(Sequent, PrintedLayouts) {
  struct Case {
    Seq s;
    std::string text;
  };
  // Hypotheses are always labelled H0, H1 and so on. Conclusions get C0, C1 labels only when there
  // are two or more: a single conclusion prints bare, as " 3", and no conclusions print " false".
  const Case cases[] = {
      {{{}, {}}, "\n" + rule + "\n false\n"},
      {{{1}, {3}}, "\n H0. 1\n" + rule + "\n 3\n"},
      {{{1, 2}, {3, 4}}, "\n H0. 1\n H1. 2\n" + rule + "\n C0. 3\n C1. 4\n"},
      {{{}, {3}}, "\n" + rule + "\n 3\n"},
      {{{1, 2, 5}, {}}, "\n H0. 1\n H1. 2\n H2. 5\n" + rule + "\n false\n"},
      {{{}, {7, 8, 9}}, "\n" + rule + "\n C0. 7\n C1. 8\n C2. 9\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(S::show(pp_term, c.s), c.text);
  // Each call numbers from 0 again; pp_t_poly is the same layout.
  Seq two{{1, 2}, {3, 4}};
  // Showing the same sequent twice gives the same text, so the numbering does not carry over from
  // one call to the next.
  EXPECT_EQ(S::show(pp_term, two), S::show(pp_term, two));
  EXPECT_EQ(orvanex::api::common::render([&](Formatter& f) { S::pp_t_poly(pp_term, f, two); }), S::show(pp_term, two));
}

TEST(Sequent, LayoutInsideAnotherRecord) {
  seq_holder::holder<term> h{Seq{{1}, {2}}};
  // Inside the record printer, each line of the sequent is indented under the field: two spaces
  // before the rule and three before the hypotheses and the conclusion.
  EXPECT_EQ(orvanekit::derive::show(h, pp_term), "{ goal =\n  \n   H0. 1\n  " + rule + "\n   2\n   }");
}

TEST(Sequent, EqualityAndOrder) {
  auto cmp = [](const Seq& a, const Seq& b) {
    int c = S::compare_t_poly(cmp_term, a, b);
    // The raw result is folded to -1, 0 or 1, so the expectations below do not depend on its
    // magnitude.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  EXPECT_FALSE(S::equal_t_poly(eq_term, Seq{{1}, {}}, Seq{{1, 2}, {}}));
  // A proper prefix of the hypotheses orders first.
  EXPECT_EQ(cmp(Seq{{1}, {}}, Seq{{1, 2}, {}}), -1);
  // An empty hypothesis list orders before a non-empty one, even though {9} here is compared with
  // {}.
  EXPECT_EQ(cmp(Seq{{}, {9}}, Seq{{1}, {}}), -1);
  // When the hypotheses are equal, the conclusions decide: 2 is greater than 1.
  EXPECT_EQ(cmp(Seq{{1}, {2}}, Seq{{1}, {1}}), 1);
  EXPECT_TRUE(S::equal_t_poly(eq_term, Seq{{1}, {2, 3}}, Seq{{1}, {2, 3}}));
  // Hypotheses first: a difference there decides even when the conclusions differ the other way.
  EXPECT_EQ(cmp(Seq{{2}, {0}}, Seq{{1}, {9}}), 1);
}

TEST(Sequent, BraxelAndTraversal) {
  auto w = [](Enc::t& e, const Seq& s) { return S::t_poly_to_braxel(w_term, e, s); };
  auto r = [](Dec::t& d, Dec::offset o) { return S::t_poly_of_braxel(r_term, d, o); };
  // The conclusions' array is written before the hypotheses'.
  EXPECT_EQ(hex(encode(w, Seq{{1}, {2, 3}})), "62 12 13 61 11 62 F2 F6 02");
  Seq s{{5, -6}, {}};
  // Negative terms survive the round trip.
  EXPECT_TRUE(S::equal_t_poly(eq_term, decode(r, encode(w, s)), s));
  // Three items: the third ignored; one item: no conclusions to read.
  EXPECT_TRUE(S::equal_t_poly(eq_term, decode(r, doc(bytes({0x60, 0x63, 0xf1, 0xf2, 0x11}), 1)), Seq{{}, {}}));
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x60, 0x61, 0xf1}), 1)); }), "Braxel: cursor: no more elements");
  // A second item that is not an array fails, and the message names the offset where an array was
  // expected.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x60, 0x62, 0xf1, 0x11}), 1)); }),
            "Braxel: decode: expected array at offset=0x3");

  std::vector<term> seen;
  S::iter_t_poly([&](const term& t) { seen.push_back(t); }, Seq{{1, 2}, {3, 4}});
  // Iteration visits the hypotheses first, then the conclusions.
  EXPECT_EQ(seen, (std::vector<term>{1, 2, 3, 4}));
  seen.clear();
  auto m = S::map_t_poly(
      [&](const term& t) {
        seen.push_back(t);
        return std::to_string(t);
      },
      Seq{{1, 2}, {3, 4}});
  // The map calls its function on the conclusions first, then the hypotheses, but the result keeps
  // each field in its place, so a mapping function with side effects sees this order.
  EXPECT_EQ(seen, (std::vector<term>{3, 4, 1, 2}));
  EXPECT_EQ(m.hyps, (std::vector<std::string>{"1", "2"}));
}

}  // namespace
