// Proof arguments, variables, views and proof terms over stand-in terms
// (integers) and types (strings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/proof/arg.hpp"
#include "api/proof/proof.hpp"
#include "api/proof/proof_term.hpp"
#include "api/proof/var_poly.hpp"
#include "api/proof/view.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace Uid = orvanex::api::Uid;
namespace Arg = orvanex::api::proof::Arg;
namespace View = orvanex::api::proof::View;
namespace PT = orvanex::api::proof::Proof_term;
namespace Var_poly = orvanex::api::proof::Var_poly;
namespace Seq = orvanex::api::common::Sequent;

using A = Arg::t<term, ty>;
using Proof = PT::t_poly<term, ty>;
using V = View::t<term, ty, Proof>;

// Each helper binds the term and type codecs of this file into the generic proof-term, argument or
// view codec, so that the tests can call `encode` and `decode` with one function.
const auto w_proof = [](Enc::t& e, const Proof& p) { return PT::t_poly_to_braxel(w_term, w_ty, e, p); };
const auto r_proof = [](Dec::t& d, Dec::offset o) { return PT::t_poly_of_braxel(r_term, r_ty, d, o); };
const auto w_arg = [](Enc::t& e, const A& a) { return Arg::to_braxel(w_term, w_ty, e, a); };
const auto r_arg = [](Dec::t& d, Dec::offset o) { return Arg::of_braxel(r_term, r_ty, d, o); };
// A view holds premises, so reading one needs the proof reader as well.
const auto r_view = [](Dec::t& d, Dec::offset o) { return View::of_braxel(r_term, r_ty, r_proof, d, o); };
const auto eq_arg = [](const A& a, const A& b) { return Arg::equal(eq_term, eq_ty, a, b); };
std::string show_proof(const Proof& p) { return PT::show_t_poly(pp_term, pp_ty, p); }
// Proofs compare by their printed form (proof terms have no equality).
const auto eq_proof = [](const Proof& a, const Proof& b) { return show_proof(a) == show_proof(b); };

class ProofTest : public ::testing::Test {
 protected:
  // Runs once, before any test of the suite, setting up the identifier, sequent and proof modules
  // that the codecs and printers use.
  static void SetUpTestSuite() {
    Uid::init();
    Seq::init();
    orvanex::api::proof::init();
  }
};

// Builds a proof with no hypotheses and one conclusion, whose view is `T_assume`, index 0 of the
// view variant.
Proof assume(std::int64_t id, term concl) { return Proof{id, Seq::t_poly<term>{{}, {concl}}, V(View::T_assume{})}; }

TEST_F(ProofTest, AssumeIsIdSequentAndConstructorImmediate) {
  Proof p = assume(7, 3);
  std::string bytes = encode(w_proof, p);
  // [7; [[]; [3]]; Cstor0 0]: the sequent's arrays, then the record array.
  Proof back = decode(r_proof, bytes);
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.concl.concls, std::vector<term>{3});
  // Index 0 is `T_assume`, as built by `assume`.
  EXPECT_EQ(back.view.index(), 0u);
  EXPECT_EQ(show_proof(back), show_proof(p));
}

TEST_F(ProofTest, ArgsRoundTripAndCompare) {
  // One case for each argument kind; the dictionary keeps the duplicate key "k" and both its
  // entries.
  std::vector<A> cases = {
      A(Arg::A_term<term, ty>{5}),
      A(Arg::A_ty<term, ty>{"int"}),
      A(Arg::A_int<term, ty>{-42}),
      A(Arg::A_string<term, ty>{"a\"b"}),
      A(Arg::A_list<term, ty>{{A(Arg::A_int<term, ty>{1}), A(Arg::A_string<term, ty>{"x"})}}),
      A(Arg::A_dict<term, ty>{{{"k", A(Arg::A_int<term, ty>{1})}, {"k", A(Arg::A_int<term, ty>{2})}}}),
      A(Arg::A_seq<term, ty>{Seq::t_poly<term>{{1}, {2}}}),
  };
  for (const A& a : cases) {
    // Each case is written, read back and compared with the argument equality.
    A back = decode(r_arg, encode(w_arg, a));
    EXPECT_TRUE(eq_arg(a, back)) << Arg::show(pp_term, pp_ty, a);
  }
  // Dictionary entries compare in order.
  A d1(Arg::A_dict<term, ty>{{{"a", A(Arg::A_int<term, ty>{1})}, {"b", A(Arg::A_int<term, ty>{2})}}});
  A d2(Arg::A_dict<term, ty>{{{"b", A(Arg::A_int<term, ty>{2})}, {"a", A(Arg::A_int<term, ty>{1})}}});
  // The same entries in another order are unequal, so a dictionary behaves as an ordered list of
  // pairs.
  EXPECT_FALSE(eq_arg(d1, d2));
  EXPECT_EQ(Arg::show(pp_term, pp_ty, d1), "(A_dict [(\"a\", (A_int 1)); (\"b\", (A_int 2))])");
  // The printer escapes the quote inside the string.
  EXPECT_EQ(Arg::show(pp_term, pp_ty, A(Arg::A_string<term, ty>{"q\""})), "(A_string \"q\\\"\")");
  // A negative integer uses the negative-integer kind and reads back.
  EXPECT_EQ(std::get<2>(decode(r_arg, encode(w_arg, A(Arg::A_int<term, ty>{-3})))).n, -3);
}

TEST_F(ProofTest, ArgReaderRefusals) {
  // The constructor immediate 2 is refused (no constructor of Arg is argument-less).
  std::string cstor0 = encode([](Enc::t& e, int) { return Enc::cstor(e, 2, {}); }, 0);
  // Constructor 2 with no fields is a bare constructor immediate, which no argument kind accepts,
  // so the error names the type and its place in the source.
  EXPECT_EQ(codec_error([&] { decode(r_arg, cstor0); }),
            "expected value of type t (defined in at File \"src/lib/proof/arg\", line 4, characters 0-301), got "
            "(Cstor0 2)")
      << hex(cstor0);
  // A dictionary entry of three items.
  std::string dict3 = encode(
      [](Enc::t& e, int) {
        // Constructor 2 with one integer is `A_int 1`, and constructor 5 is `A_dict`; the entry
        // holds three items where a pair is required.
        auto v = Enc::cstor(e, 2, {Imm::int64(1)});
        auto entry = Enc::array(e, {Imm::string("k"), v, Imm::null});
        auto l = Enc::array(e, {entry});
        return Enc::cstor(e, 5, {l});
      },
      0);
  EXPECT_EQ(codec_error([&] { decode(r_arg, dict3); }), "expected 2-tuple");
}

TEST_F(ProofTest, VarPolyPairs) {
  // A generative identifier built from "x" and 1 prints as `x/1`.
  Var_poly::t<ty> v{Uid::generative("x", 1), "int"};
  EXPECT_TRUE(Var_poly::equal(eq_ty, v, Var_poly::t<ty>{Uid::generative("x", 1), "int"}));
  EXPECT_EQ(Var_poly::show(pp_ty, v), "(x/1, int)");
  auto back = decode([](Dec::t& d, Dec::offset o) { return Var_poly::of_braxel(r_ty, d, o); },
                     encode([](Enc::t& e, const Var_poly::t<ty>& x) { return Var_poly::to_braxel(w_ty, e, x); }, v));
  EXPECT_TRUE(Var_poly::equal(eq_ty, v, back));
}

TEST_F(ProofTest, VarPolyIsExactlyAPair) {
  const auto r_var = [](Dec::t& d, Dec::offset o) { return Var_poly::of_braxel(r_ty, d, o); };
  const auto w_var = [](Enc::t& e, const Var_poly::t<ty>& x) { return Var_poly::to_braxel(w_ty, e, x); };
  Var_poly::t<ty> v{Uid::generative("x", 1), "int"};
  // The bytes of the pair (identifier, type), the type written first.
  EXPECT_EQ(encode(w_var, v), encode([](Enc::t& e, const Var_poly::t<ty>& x) {
              auto t = w_ty(e, x.ty);
              auto id = Uid::to_braxel(e, x.id);
              return Enc::array(e, {id, t});
            }, v));
  // Arrays of one and three items are both refused, since the reader takes exactly two.
  for (int n : {1, 3}) {
    std::string doc = encode(
        [n](Enc::t& e, int) {
          auto id = Uid::to_braxel(e, Uid::generative("x", 1));
          return n == 1 ? Enc::array(e, {id}) : Enc::array(e, {id, Imm::string("int"), Imm::null});
        },
        0);
    EXPECT_EQ(codec_error([&] { decode(r_var, doc); }), "expected 2-tuple") << n;
  }
  // `map` changes only the type and keeps the identifier.
  auto m = Var_poly::map([](const ty& s) { return s + "!"; }, v);
  EXPECT_EQ(Var_poly::show(pp_ty, m), "(x/1, int!)");
}

TEST_F(ProofTest, ViewEqualityAndVisitingOrder) {
  const auto eq_view = [](const V& a, const V& b) { return View::equal(eq_term, eq_ty, eq_proof, a, b); };
  // Each call makes a new premise behind its own pointer, so equality must compare premise
  // contents rather than pointers.
  auto subst = [](term t, ty s, std::int64_t premise_id) {
    return V(View::T_subst<term, ty, Proof>{{{Var_poly::t<ty>{Uid::generative("x", 1), "int"}, t}},
                                            {{Uid::generative("a", 2), s}},
                                            std::make_shared<const Proof>(assume(premise_id, 10))});
  };
  // Premises held apart but equal compare equal; any difference counts.
  EXPECT_TRUE(eq_view(subst(4, "bool", 1), subst(4, "bool", 1)));
  // A change in the term, the substituted type or the premise's id each makes the views unequal.
  EXPECT_FALSE(eq_view(subst(4, "bool", 1), subst(5, "bool", 1)));
  EXPECT_FALSE(eq_view(subst(4, "bool", 1), subst(4, "unit", 1)));
  EXPECT_FALSE(eq_view(subst(4, "bool", 1), subst(4, "bool", 2)));
  EXPECT_FALSE(eq_view(subst(4, "bool", 1), V(View::T_assume{})));
  V ded(View::T_deduction<Proof>{{{"g", {assume(1, 0)}}}});
  EXPECT_TRUE(eq_view(ded, V(View::T_deduction<Proof>{{{"g", {assume(1, 0)}}}})));
  EXPECT_FALSE(eq_view(ded, V(View::T_deduction<Proof>{{{"h", {assume(1, 0)}}}})));

  // Iteration: each variable's type then its term, the substituted types, then the premise.
  std::vector<std::string> seen;
  // For `subst(4, "bool", 1)` iteration gives "int" (the variable's type), "4" (its term), "bool"
  // (the substituted type), then "#1" (the premise's id).
  View::iter([&](const term& t) { seen.push_back(std::to_string(t)); }, [&](const ty& s) { seen.push_back(s); },
             [&](const Proof& p) { seen.push_back("#" + std::to_string(p.id)); }, subst(4, "bool", 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"int", "4", "bool", "#1"}));
  // Map: the premise first, then the substituted types, then each term before its variable.
  seen.clear();
  // Every function returns its input, so the mapped view must equal the original; only the order
  // of the calls is recorded.
  V mapped = View::map(
      [&](const term& t) {
        seen.push_back(std::to_string(t));
        return t;
      },
      [&](const ty& s) {
        seen.push_back(s);
        return s;
      },
      [&](const Proof& p) {
        seen.push_back("#" + std::to_string(p.id));
        return p;
      },
      subst(4, "bool", 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"#1", "bool", "4", "int"}));
  EXPECT_TRUE(eq_view(mapped, subst(4, "bool", 1)));
}

Proof sample_tree() {
  // The tree is root 5, a deduction over proof 3 and proof 4; proof 3 is a deduction whose "left"
  // and "right" groups both hold proof 2, the substitution over leaf 1; proof 4 is a "cut" rule.
  Proof leaf = assume(1, 10);
  V subst(View::T_subst<term, ty, Proof>{{{Var_poly::t<ty>{Uid::generative("x", 1), "int"}, 4}},
                                         {{Uid::generative("a", 2), "bool"}},
                                         std::make_shared<const Proof>(leaf)});
  Proof p1{2, Seq::t_poly<term>{{1}, {2}}, subst};
  // The same sub-proof under two groups.
  V ded(View::T_deduction<Proof>{{{"left", {p1}}, {"right", {p1, leaf}}}});
  Proof p2{3, Seq::t_poly<term>{{}, {5}}, ded};
  V rule(View::T_rule<term, ty>{"cut", {A(Arg::A_int<term, ty>{9})}});
  Proof p3{4, Seq::t_poly<term>{{}, {6}}, rule};
  return Proof{5, Seq::t_poly<term>{{}, {7}}, V(View::T_deduction<Proof>{{{"all", {p2, p3}}}})};
}

TEST_F(ProofTest, TreeRoundTripWritesSharedSubProofsTwice) {
  Proof p = sample_tree();
  std::string bytes = encode(w_proof, p);
  Proof back = decode(r_proof, bytes);
  EXPECT_EQ(show_proof(back), show_proof(p));
  // The path runs through the root's "all" group to its first proof, proof 3, and then to that
  // proof's two groups.
  const auto& groups = std::get<2>(std::get<2>(back.view).premises[0].second[0].view).premises;
  ASSERT_EQ(groups.size(), 2u);
  // The shared sub-proof is written twice and so comes back as two separate copies that print
  // alike.
  EXPECT_NE(&groups[0].second[0], &groups[1].second[0]);
  EXPECT_TRUE(eq_proof(groups[0].second[0], groups[1].second[0]));
  // Map keeps ids and shapes, replaces every term; iter visits them all.
  Proof doubled = PT::map_t_poly([](const term& t) { return t * 2; }, [](const ty& s) { return s; }, p);
  std::vector<term> seen;
  PT::iter_t_poly([&](const term& t) { seen.push_back(t); }, [](const ty&) {}, doubled);
  EXPECT_EQ(doubled.id, 5);
  // The root's conclusion is 7, so its doubled value 14 is visited first.
  EXPECT_EQ(seen.front(), 14);  // the root's conclusion comes first
  // Every visited term was doubled, so each one is even.
  for (term t : seen) EXPECT_EQ(t % 2, 0);
}

TEST_F(ProofTest, ViewPrintsInlineRecords) {
  V rule(View::T_rule<term, ty>{"r", {A(Arg::A_term<term, ty>{1})}});
  // The proof printer given here prints only the id, and the rule shows as an inline record.
  EXPECT_EQ(View::show(pp_term, pp_ty, [](Formatter& f, const Proof& p) { f.printf("%d", p.id); }, rule),
            "T_rule {rule = \"r\"; args = [(A_term 1)]}");
  EXPECT_EQ(View::show(pp_term, pp_ty, [](Formatter&, const Proof&) {}, V(View::T_assume{})), "T_assume");
  V ded(View::T_deduction<Proof>{{{"g", {assume(1, 0)}}}});
  EXPECT_EQ(View::show(pp_term, pp_ty, [](Formatter& f, const Proof& p) { f.printf("%d", p.id); }, ded),
            "T_deduction {premises = [(\"g\", [1])]}");
}

TEST_F(ProofTest, ViewReaderRefusalsAndSurplus) {
  const std::string msg_prefix =
      "expected value of type t (defined in at File \"src/lib/proof/view\", line 2, characters 0-777), got ";
  // Constructor 0 with one argument, and the constructor immediate 1.
  std::string c0 = encode([](Enc::t& e, int) { return Enc::cstor(e, 0, {Imm::int64(1)}); }, 0);
  EXPECT_EQ(codec_error([&] { decode(r_view, c0); }).rfind(msg_prefix, 0), 0u);
  std::string i1 = encode([](Enc::t& e, int) { return Enc::cstor(e, 1, {}); }, 0);
  EXPECT_EQ(codec_error([&] { decode(r_view, i1); }).rfind(msg_prefix, 0), 0u);
  // T_rule with a third argument: read, the third ignored.
  std::string rule3 = encode(
      [](Enc::t& e, int) {
        auto args = Enc::array(e, {Enc::cstor(e, 2, {Imm::int64(4)})});
        // Constructor 3 is `T_rule`; the extra boolean after the rule name and its arguments is
        // read past without error.
        return Enc::cstor(e, 3, {Imm::string("r"), args, Imm::bool_(true)});
      },
      0);
  V v = decode(r_view, rule3);
  EXPECT_EQ(std::get<3>(v).rule, "r");
  EXPECT_EQ(std::get<3>(v).args.size(), 1u);
  // A proof-term array of two items.
  std::string short2 = encode([](Enc::t& e, int) { return Enc::array(e, {Imm::int64(1), Imm::null}); }, 0);
  EXPECT_NE(codec_error([&] { decode(r_proof, short2); }), "<no error>");
}

}  // namespace
