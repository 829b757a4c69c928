// Admission, hints, function definitions, verification requests,
// pre-triggers, theorems and rule specifications over stand-in types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/admission.hpp"
#include "api/common/fun_def.hpp"
#include "api/common/hints.hpp"
#include "api/common/pre_trigger.hpp"
#include "api/common/rule_specs.hpp"
#include "api/common/theorem.hpp"
#include "api/common/verify.hpp"
#include "kit/derive/reg.hpp"
#include "tests/api/common/stand_in.hpp"

namespace {

using namespace stand_in;
namespace C = orvanex::api::common;
namespace Uid = orvanex::api::Uid;
namespace A = orvanex::api::common::Admission;
namespace H = orvanex::api::common::Hints;
namespace Fun_def = orvanex::api::common::Fun_def;

using Hints = H::t_poly<term, ty>;
using Strat = H::validation_strategy<term, ty>;
using Def = Fun_def::t_poly<term, ty>;
using Var = C::Var::t_poly<ty>;
using Verify = C::Verify::t_poly<term, ty>;
using Theorem = C::Theorem::t_poly<term, ty>;
using Rule = C::Rule_spec::t_poly<term, ty>;
using Trig = C::Pre_trigger::t_poly<term>;

// Fixture for every test in this file; SetUp runs the init of Theorem, Rule_spec and Verify before
// each test, and RegisteredDeclarations expects the theorem, rule and verify declarations to
// appear in the dump after these calls.
class Definitions : public ::testing::Test {
 protected:
  void SetUp() override {
    C::Theorem::init();
    C::Rule_spec::init();
    C::Verify::init();
  }
};

// Hints with every field empty: the no-validate strategy, no unrolling, empty enable and disable
// lists, and no timeout, admission or decomposition; these print as the None and [] fields in the
// expected text of FunctionDefinition.
Hints no_hints() { return Hints{H::VS_no_validate<term, ty>{}, std::nullopt, {}, {}, std::nullopt, std::nullopt, std::nullopt}; }

// The base definition used across the tests: signature "int -> int" with no type parameters, one
// argument x/1 of type int, body 7, no clique, and kind Fun_defined with is_macro false and
// from_lambda true; only the name and its id change per call.
Def def(const char* name = "f", std::int64_t id = 3) {
  return Def{Uid::generative(name, id),
             {{}, "int -> int"},
             {Var{Uid::generative("x", 1), "int"}},
             7,
             std::nullopt,
             Fun_def::Fun_defined{false, true},
             no_hints()};
}

// Writer and reader lambdas of a two-parameter companion pair.
#define W2(NS) [](Enc::t& e, const auto& v) { return NS::t_poly_to_braxel(w_term, w_ty, e, v); }
// The matching reader, given a decoder and the offset to start at; decode(r, bytes) in these tests
// returns its result.
#define R2(NS) [](Dec::t& d, Dec::offset o) { return NS::t_poly_of_braxel(r_term, r_ty, d, o); }

// Prints through a Formatter with this geometry so the pretty-printed records below come out on
// one line, unlike the show_* strings, which contain line breaks.
std::string wide(const auto& print) {
  Formatter f;
  f.set_geometry(68, 1000);
  print(f);
  return f.take_contents();
}

TEST_F(Definitions, AdmissionBytesAndPrinter) {
  A::t a{{}, std::nullopt};
  // Fixed bytes for an empty admission pin the writer's layout, so any layout change fails here
  // first.
  EXPECT_EQ(hex(encode(A::to_braxel, a)), "60 62 F1 02 02");
  EXPECT_EQ(A::show(a), "{ measured_subset = []; measure_fun = None }");
  A::t b{{"n", "a\"b"}, Uid::generative("m", 2)};
  // The printer escapes a quote inside a measured name and shows the measure uid as name/id.
  EXPECT_EQ(A::show(b), "{ measured_subset = [\"n\"; \"a\\\"b\"]; measure_fun = (Some m/2) }");
  // Round trip through the writer and reader keeps both the list and the Some measure.
  EXPECT_TRUE(A::equal(decode(A::of_braxel, encode(A::to_braxel, b)), b));
  EXPECT_FALSE(A::equal(a, b));
}

TEST_F(Definitions, ValidationStrategy) {
  auto w = [](Enc::t& e, const Strat& s) { return H::validation_strategy_to_braxel(w_term, w_ty, e, s); };
  auto r = [](Dec::t& d, Dec::offset o) { return H::validation_strategy_of_braxel(r_term, r_ty, d, o); };
  auto eq = [](const Strat& a, const Strat& b) { return H::equal_validation_strategy(eq_term, eq_ty, a, b); };
  // VS_validate with no tactic; its round trip and printed form are checked against the
  // VS_no_validate constructor below.
  Strat none = H::VS_validate<term, ty>{std::nullopt};
  EXPECT_EQ(hex(encode(w, none)), "B0 02 01");
  EXPECT_TRUE(eq(decode(r, encode(w, none)), none));
  EXPECT_EQ(hex(encode(w, Strat{H::VS_no_validate<term, ty>{}})), "A1 00");
  // A tactic is a list of variables paired with a term; here one persistent variable v and term 5.
  Strat with = H::VS_validate<term, ty>{std::make_pair(std::vector<Var>{Var{Uid::persistent("v"), "int"}}, 5)};
  EXPECT_TRUE(eq(decode(r, encode(w, with)), with));
  EXPECT_FALSE(eq(with, none));
  EXPECT_EQ(H::show_validation_strategy(pp_term, pp_ty, none), "VS_validate {tactic = None}");
  EXPECT_EQ(H::show_validation_strategy(pp_term, pp_ty, with),
            "VS_validate {tactic = (Some ([{ id = v; ty = int }], 5))}");
  EXPECT_EQ(H::show_validation_strategy(pp_term, pp_ty, Strat{H::VS_no_validate<term, ty>{}}), "VS_no_validate");

  // Shared prefix of every constructor mismatch; the reader appends what it found, as in the
  // CstorN and Cstor0 suffixes below.
  const std::string msg = "expected value of type validation_strategy (defined in at File \"src/lib/common/hints\", "
                          "line 2, characters 0-275), got ";
  // Constructor headers the strategy reader does not accept are refused, and the message reports
  // the constructor number with a cursor giving its offset and item count.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xb1, 0x02}), 0)); }),
            msg + "(CstorN (1, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xc1, 0x02, 0x02, 0x02}), 0)); }),
            msg + "(CstorN (1, <braxel.cursor :off=2 :num-items=2>))");
  // A lone one-byte document is refused with the message for a constructor without arguments.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xa0}), 0)); }), msg + "(Cstor0 0)");
  // Constructor 0 with two arguments: the second is ignored.
  EXPECT_TRUE(eq(decode(r, doc(bytes({0xc0, 0x02, 0x02, 0x11}), 0)), none));
  // A tactic pair of three items.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x60, 0x63, 0xf1, 0x11, 0x12, 0x61, 0xf4, 0xb0, 0xf2}), 7)); }),
            "expected 2-tuple");
  // A tactic option that is a two-item array.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x62, 0x02, 0x02, 0xb0, 0xf3}), 3)); }),
            "expected an option (null or 1-item list)");
}

TEST_F(Definitions, HintsRecord) {
  auto w = W2(H);
  auto r = R2(H);
  auto eq = [](const Hints& a, const Hints& b) { return H::equal_t_poly(eq_term, eq_ty, a, b); };
  // Every one of the seven hint fields is set, so the round trip covers each optional and list
  // field.
  Hints h{H::VS_validate<term, ty>{std::nullopt}, 3, {Uid::persistent("a"), Uid::persistent("b")}, {Uid::persistent("c")},
          60, A::t{{"x"}, std::nullopt}, 9};
  EXPECT_TRUE(eq(decode(r, encode(w, h)), h));
  // Swapping the two enabled uids must make the records unequal: equality compares f_enable in
  // order, not as a set.
  Hints swapped = h;
  std::swap(swapped.f_enable[0], swapped.f_enable[1]);
  EXPECT_FALSE(eq(h, swapped));
  // Fields print in declaration order, with optionals shown as (Some ...) or None.
  EXPECT_EQ(wide([&](Formatter& f) { H::pp_t_poly(pp_term, pp_ty, f, h); }),
            "{ f_validate_strat = VS_validate {tactic = None}; f_unroll_def = (Some 3); f_enable = [a; b]; "
            "f_disable = [c]; f_timeout = (Some 60); f_admission = (Some { measured_subset = [\"x\"]; measure_fun = "
            "None }); f_decomp = (Some 9) }");

  // Seven items [strategy; null; []; []; timeout; null; null], the timeout varying.
  auto with_timeout = [](std::string timeout_value, bool compound) {
    std::string s = bytes({0x60});  // 0: the empty identifier list
    // Offset of the timeout value; it stays 0 when the value is written inline in the array.
    std::int64_t t_at = 0;
    // A compound timeout goes before the array and is reached by a pointer; a scalar is written
    // directly as the array item.
    if (compound) {
      t_at = static_cast<std::int64_t>(s.size());
      s += timeout_value;
    }
    // The array starts after any compound value, and this offset becomes the document's root.
    auto top = static_cast<std::int64_t>(s.size());
    s += bytes({0x67, 0xa1, 0x02});
    // Both empty lists point back to the list at offset 0, so one stored empty list serves both
    // fields.
    ptr(s, 0);
    ptr(s, 0);
    if (compound) ptr(s, t_at);
    else s += timeout_value;
    s += bytes({0x02, 0x02});
    // The reader starts at top, not at byte 0.
    return doc(s, top);
  };
  // A one-item list reached through the pointer reads as a present timeout.
  EXPECT_EQ(decode(r, with_timeout(bytes({0x61, 0x1e}), true)).f_timeout, std::optional<std::int64_t>(14));
  // The shared empty list takes byte 0, so t_at is 1 and the list's item sits at offset 2, which
  // is the offset named in the error.
  EXPECT_EQ(codec_error([&] { decode(r, with_timeout(bytes({0x61, 0x41, 'x'}), true)); }),
            "Braxel: decode: expected integer at offset=0x2");
  // An inline scalar where the option belongs is refused: an option must be null or a one-item
  // list.
  EXPECT_EQ(codec_error([&] { decode(r, with_timeout(bytes({0x15}), false)); }),
            "expected an option (null or 1-item list)");
}

TEST_F(Definitions, FunKindBytesAndFailures) {
  auto w = [](Enc::t& e, const Fun_def::fun_kind& k) { return Fun_def::fun_kind_to_braxel(e, k); };
  auto r = [](Dec::t& d, Dec::offset o) { return Fun_def::fun_kind_of_braxel(d, o); };
  // Fixed bytes for the constructor without arguments and for Fun_defined with its two booleans.
  EXPECT_EQ(hex(encode(w, Fun_def::fun_kind{Fun_def::Fun_opaque{}})), "A2 00");
  EXPECT_EQ(hex(encode(w, Fun_def::fun_kind{Fun_def::Fun_defined{true, false}})), "C0 02 01 00 03");
  {
    Enc::t e = Enc::create();
    // Fun_defined is returned as a pointer immediate rather than inline, so a containing record
    // refers to it.
    auto imm = Fun_def::fun_kind_to_braxel(e, Fun_def::Fun_defined{true, false});
    EXPECT_TRUE(std::holds_alternative<orvanekit::braxel::Immediate::Pointer>(imm));
  }
  orvanex::api::Builtin::Fun::t bf{Uid::persistent("+"), orvanex::api::Builtin_data::Logic_core{"plus"}, true, true,
                                   false};
  // The builtin's record is written ahead of the constructor, so only the byte three from the end
  // is checked, not the full layout.
  std::string builtin = encode(w, Fun_def::fun_kind{Fun_def::Fun_builtin{bf}});
  EXPECT_EQ(static_cast<unsigned char>(builtin[builtin.size() - 3]), 0xb1);  // B1 then a pointer to the record
  // The round trip must follow that pointer to rebuild the whole builtin function.
  EXPECT_TRUE(Fun_def::equal_fun_kind(decode(r, builtin), Fun_def::Fun_builtin{bf}));
  EXPECT_EQ(Fun_def::show_fun_kind(Fun_def::Fun_defined{false, true}), "Fun_defined {is_macro = false; from_lambda = true}");
  EXPECT_EQ(Fun_def::show_fun_kind(Fun_def::Fun_opaque{}), "Fun_opaque");

  const std::string msg = "expected value of type fun_kind (defined in at File \"src/lib/common/fun_def\", line 2, "
                          "characters 0-210), got ";
  // Each case is a constructor number or argument count the fun_kind reader rejects; the suffix
  // shows what it found.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xb2, 0x11}), 0)); }),
            msg + "(CstorN (2, <braxel.cursor :off=1 :num-items=1>))");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xa1}), 0)); }), msg + "(Cstor0 1)");
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xb0, 0x01}), 0)); }),
            msg + "(CstorN (0, <braxel.cursor :off=1 :num-items=1>))");
  // A hand-built Fun_defined rooted at offset 0 still decodes to is_macro true and from_lambda
  // false.
  EXPECT_TRUE(Fun_def::equal_fun_kind(decode(r, doc(bytes({0xc0, 0x03, 0x01, 0x00, 0x01}), 0)), Fun_def::Fun_defined{true, false}));
  // A non-boolean flag inside the record fails in the generic decoder with the offset of the bad
  // item.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0xc0, 0x02, 0x11, 0x00}), 0)); }),
            "Braxel: decode: expected bool at offset=0x2");
}

TEST_F(Definitions, FunctionDefinition) {
  auto w = W2(Fun_def);
  auto r = R2(Fun_def);
  auto eq = [](const Def& a, const Def& b) { return Fun_def::equal_t_poly(eq_term, eq_ty, a, b); };
  Def d = def();
  std::string b = encode(w, d);
  Def back = decode(r, b);
  EXPECT_TRUE(eq(back, d));
  // An absent clique round-trips as absent, not as an empty clique.
  EXPECT_FALSE(back.f_clique.has_value());
  // name returns the definition's f_name, here f/3 from the default arguments of def().
  EXPECT_TRUE(Uid::equal(Fun_def::name(back), Uid::generative("f", 3)));
  std::string text = Fun_def::show_t_poly(pp_term, pp_ty, d);
  // The first 16 characters cover the opening of the record and the name printed in backquotes.
  EXPECT_EQ(text.substr(0, 16), "{ f_name = `f/3`");
  EXPECT_NE(text.find("f_clique = None"), std::string::npos);
  EXPECT_EQ(wide([&](Formatter& f) { Fun_def::pp_t_poly(pp_term, pp_ty, f, d); }),
            "{ f_name = `f/3`; f_ty = { params = []; ty = int -> int }; f_args = [{ id = x/1; ty = int }]; "
            "f_body = 7; f_clique = None; f_kind = Fun_defined {is_macro = false; from_lambda = true}; f_hints = { "
            "f_validate_strat = VS_no_validate; f_unroll_def = None; f_enable = []; f_disable = []; f_timeout = "
            "None; f_admission = None; f_decomp = None } }");
  // Hints take part in equality: changing only the timeout makes the definitions differ.
  Def other = d;
  other.f_hints.f_timeout = 1;
  EXPECT_FALSE(eq(d, other));
  Def with_clique = d;
  // A present clique of two uids must survive the round trip and differ from the definition
  // without one.
  with_clique.f_clique = orvanex::api::Clique::t{Uid::persistent("f"), Uid::persistent("g")};
  EXPECT_TRUE(eq(decode(r, encode(w, with_clique)), with_clique));
  EXPECT_FALSE(eq(d, with_clique));

  // Map: types reach the schema, the parameters and the tactic's variables;
  // terms the body, the tactic and the decomposition term.
  Def h = d;
  // A validating tactic with a variable of type "tv" and term 20, plus a decomposition term 30, so
  // that the iteration below reaches the hints too.
  h.f_hints.f_validate_strat = H::VS_validate<term, ty>{std::make_pair(std::vector<Var>{Var{Uid::persistent("v"), "tv"}}, 20)};
  h.f_hints.f_decomp = 30;
  std::vector<std::string> seen;
  // Each term is turned into its decimal text so terms and types share one list in visit order.
  Fun_def::iter_t_poly([&](const term& t) { seen.push_back(std::to_string(t)); }, [&](const ty& t) { seen.push_back(t); }, h);
  // Visit order follows the fields: schema type, argument type, body 7, then the tactic's variable
  // type and term, then the decomposition term.
  EXPECT_EQ(seen, (std::vector<std::string>{"int -> int", "int", "7", "tv", "20", "30"}));
  // Terms are incremented and types are replaced by their length, so the result's type parameter
  // differs from the input's.
  auto m = Fun_def::map_t_poly([](const term& t) { return t + 1; }, [](const ty& t) { return t.size(); }, h);
  EXPECT_EQ(m.f_body, 8);
  // The schema type "int -> int" has ten characters, so it maps to 10.
  EXPECT_EQ(m.f_ty.ty, 10u);
  // The decomposition 30 becomes 31, showing the term function reaches the optional hint.
  EXPECT_EQ(m.f_hints.f_decomp, std::optional<term>(31));
  // The name is not touched by the mapping.
  EXPECT_TRUE(m.f_name.same(h.f_name));
}

TEST_F(Definitions, VerificationRequest) {
  auto w = W2(C::Verify);
  auto r = R2(C::Verify);
  // Link goal/9, simplify true, then a false flag, no upto, a false flag, an empty minimize list
  // and no tactic.
  Verify v{def("goal", 9), true, false, std::nullopt, false, {}, std::nullopt};
  std::string b = encode(w, v);
  Verify back = decode(r, b);
  EXPECT_TRUE(back.verify_simplify);
  EXPECT_FALSE(back.verify_upto.has_value());
  EXPECT_TRUE(back.verify_minimize.empty());
  EXPECT_FALSE(back.verify_by.has_value());
  EXPECT_TRUE(Fun_def::equal_t_poly(eq_term, eq_ty, back.verify_link, v.verify_link));
  // The request's name is its link's name, printed in full with its id.
  EXPECT_EQ(Uid::show_full(C::Verify::name(back)), "goal/9");
  // The request's array: [link; true; false; null; false; []; null], the
  // empty array written first (the last fields are encoded first).
  EXPECT_EQ(hex(b.substr(0, 1)), "60");
  // Only the first byte and the last ten bytes are fixed, so the link's encoding between them is
  // not pinned here.
  EXPECT_EQ(hex(b.substr(b.size() - 10)), "67 FC 01 00 02 00 FF 3A 02 08");

  // Every optional and list is filled: N_steps 5 for upto, minimize terms 1 and 2, and a tactic
  // with variable y and term 3.
  Verify full{def("goal", 9), false, true, orvanex::api::Upto::t{orvanex::api::Upto::N_steps{5}}, true, {1, 2},
              std::make_pair(std::vector<Var>{Var{Uid::persistent("y"), "int"}}, 3)};
  Verify fb = decode(r, encode(w, full));
  EXPECT_EQ(fb.verify_minimize, (std::vector<term>{1, 2}));
  EXPECT_EQ(fb.verify_by->second, 3);
  std::string text = C::Verify::show_t_poly(pp_term, pp_ty, full);
  // show_t_poly breaks lines, so the nested link starts on a new, indented line.
  EXPECT_EQ(text.substr(0, 33), "{ verify_link =\n  { f_name = `goa");
  EXPECT_NE(text.find("verify_upto = (Some (N_steps 5))"), std::string::npos);
  EXPECT_NE(text.find("verify_by = (Some ([{ id = y; ty = int }], 3))"), std::string::npos);

  std::vector<term> terms;
  C::Verify::iter_t_poly([&](const term& t) { terms.push_back(t); }, [](const ty&) {}, full);
  // Terms come in field order: the link's body 7, the minimize terms 1 and 2, then the tactic's 3;
  // upto has no term.
  EXPECT_EQ(terms, (std::vector<term>{7, 1, 2, 3}));

  // A tactic pair of three items.
  Enc::t e = Enc::create();
  auto link = Fun_def::t_poly_to_braxel(w_term, w_ty, e, def());
  // The three-item tuple that stands where the two-item tactic pair belongs.
  auto triple = Enc::array(e, {Enc::array(e, {}), Imm::int64(1), Imm::int64(2)});
  auto opt = Enc::array(e, {triple});
  // The seven items follow the request's field order, with the malformed tactic last, wrapped as a
  // one-item option.
  auto top = Enc::array(e, {link, Imm::bool_(false), Imm::bool_(false), Imm::null, Imm::bool_(false),
                            Enc::array(e, {}), opt});
  // finalize_copy gives the finished bytes with top as root, so the reader reaches the tactic and
  // refuses it.
  EXPECT_EQ(codec_error([&] { decode(r, Enc::finalize_copy(e, top)); }), "expected 2-tuple");
}

TEST_F(Definitions, PreTriggersAndTheorems) {
  namespace Pre_trigger = C::Pre_trigger;
  namespace AT = orvanex::api::As_trigger;
  auto wt = [](Enc::t& e, const Trig& t) { return Pre_trigger::t_poly_to_braxel(w_term, e, t); };
  auto rt = [](Dec::t& d, Dec::offset o) { return Pre_trigger::t_poly_of_braxel(r_term, d, o); };
  // A pre-trigger is a pair of a term and an As_trigger kind; here term 4 with named trigger 2.
  Trig t{4, AT::Trig_named{2}};
  EXPECT_EQ(Pre_trigger::show_t_poly(pp_term, t), "(4, 2)");
  // The rw kind prints as rw in the pair.
  EXPECT_EQ(Pre_trigger::show_t_poly(pp_term, Trig{5, AT::Trig_rw{}}), "(5, rw)");
  // Fixed bytes for the pair pin its layout.
  EXPECT_EQ(hex(encode(wt, t)), "B2 12 62 14 F3 02");
  Trig tb = decode(rt, encode(wt, t));
  EXPECT_EQ(tb.first, 4);
  EXPECT_TRUE(AT::equal(tb.second, t.second));
  // A three-item array is refused even though it starts like the pair.
  EXPECT_EQ(codec_error([&] { decode(rt, doc(bytes({0x63, 0x14, 0xa0, 0x11}), 0)); }), "expected 2-tuple");
  // Mapping touches only the term, so 4 becomes -4 and the trigger kind is kept.
  EXPECT_EQ(Pre_trigger::map_t_poly([](const term& n) { return -n; }, t).first, -4);

  auto w = W2(C::Theorem);
  auto r = R2(C::Theorem);
  // Five alternating flags, no triggers, a false axiom flag and a tactic with no variables and
  // term 11.
  Theorem thm{def("lemma", 1), true, false, true, false, true, {}, false, {{}, 11}};
  EXPECT_EQ(Uid::show_full(C::Theorem::name(thm)), "lemma/1");
  std::string text = C::Theorem::show_t_poly(pp_term, pp_ty, thm);
  EXPECT_NE(text.find("thm_triggers = [];"), std::string::npos);
  EXPECT_NE(text.find("thm_by = ([], 11)"), std::string::npos);
  // As in the verify request, the nested link is printed on its own line.
  EXPECT_NE(text.find("thm_link =\n  { f_name = `lemma/1`;"), std::string::npos);

  // Two triggers, the axiom flag set and a tactic with variable z, to check that lists and flags
  // survive.
  Theorem with{def("lemma", 1), false, true, false, true, false, {t, Trig{6, AT::Trig_anon{}}}, true,
               {{Var{Uid::persistent("z"), "int"}}, 12}};
  Theorem back = decode(r, encode(w, with));
  ASSERT_EQ(back.thm_triggers.size(), 2u);
  EXPECT_EQ(back.thm_triggers[1].first, 6);
  EXPECT_TRUE(back.thm_is_axiom);
  EXPECT_EQ(back.thm_by.second, 12);
  std::vector<std::string> seen;
  C::Theorem::iter_t_poly([&](const term& n) { seen.push_back(std::to_string(n)); },
                          [&](const ty& s) { seen.push_back(s); }, with);
  // Order: the link's types and body, trigger terms 4 and 6, then the tactic's variable type and
  // term 12.
  EXPECT_EQ(seen, (std::vector<std::string>{"int -> int", "int", "7", "4", "6", "int", "12"}));

  // A ten-item theorem array decodes from its first nine: rewrite the header.
  std::string b = encode(w, thm);
  Enc::t e = Enc::create();
  auto link = Fun_def::t_poly_to_braxel(w_term, w_ty, e, def("lemma", 1));
  auto by = Enc::array(e, {Enc::array(e, {}), Imm::int64(11)});
  // The first nine items mirror thm field for field; the tenth, 99, is extra.
  auto top = Enc::array(e, {link, Imm::bool_(true), Imm::bool_(false), Imm::bool_(true), Imm::bool_(false),
                            Imm::bool_(true), Enc::array(e, {}), Imm::bool_(false), by, Imm::int64(99)});
  Theorem ten = decode(r, Enc::finalize_copy(e, top));
  // Equal printed forms show the extra item is ignored and the nine fields are read as thm's.
  EXPECT_EQ(C::Theorem::show_t_poly(pp_term, pp_ty, ten), text);
}

TEST_F(Definitions, RuleSpecifications) {
  auto w = W2(C::Rule_spec);
  auto r = R2(C::Rule_spec);
  // Flags fc true, rewriting false and perm_restrict true, then the link and one trigger of the
  // none kind.
  Rule rs{true, false, true, def("rule", 5), {Trig{1, orvanex::api::As_trigger::Trig_none{}}}};
  Rule back = decode(r, encode(w, rs));
  EXPECT_TRUE(back.rule_spec_fc);
  EXPECT_TRUE(back.rule_spec_perm_restrict);
  EXPECT_EQ(Uid::show_full(C::Rule_spec::name(back)), "rule/5");
  // The first 85 characters hold the three flags, with a line break before the third.
  EXPECT_EQ(C::Rule_spec::show_t_poly(pp_term, pp_ty, rs).substr(0, 85),
            "{ rule_spec_fc = true; rule_spec_rewriting = false;\n  rule_spec_perm_restrict = true;");
  // A boolean where the link should be.
  EXPECT_EQ(codec_error([&] { decode(r, doc(bytes({0x60, 0x65, 0x01, 0x00, 0x01, 0x01, 0xf5}), 1)); }),
            "Braxel: decode: expected array at offset=0x5");
}

TEST_F(Definitions, RegisteredDeclarations) {
  // dump_declared returns the text of the registered type declarations.
  std::string dump = orvanekit::derive::dump_declared();
  // Some entries are only the tail or a middle part of a declaration, so each is checked as a
  // substring.
  const char* expected[] = {
      "Orvanex_api_common__Admission.t = { measured_subset : string list; measure_fun : Orvanex_api.Uid.t option }",
      "Orvanex_api_common__Hints.('_tyreg_poly_term, '_tyreg_poly_ty) validation_strategy = | VS_validate of { "
      "tactic : ('_tyreg_poly_ty Var.t_poly list * '_tyreg_poly_term) option } | VS_no_validate",
      "Orvanex_api_common__Fun_def.fun_kind = | Fun_defined of { is_macro : bool; from_lambda : bool } | "
      "Fun_builtin of Orvanex_api.Builtin.Fun.t | Fun_opaque",
      "Orvanex_api_common__Fun_def.('_tyreg_poly_term, '_tyreg_poly_ty) t_poly = { f_name : Orvanex_api.Uid.t; "
      "f_ty : '_tyreg_poly_ty Type_schema.t_poly; f_args : '_tyreg_poly_ty Var.t_poly list; f_body : "
      "'_tyreg_poly_term; f_clique : Orvanex_api.Clique.t option; f_kind : fun_kind; f_hints : ('_tyreg_poly_term, "
      "'_tyreg_poly_ty) Hints.t_poly }",
      "Orvanex_api_common__Pre_trigger.('_tyreg_poly_term) t_poly = ('_tyreg_poly_term * Orvanex_api.As_trigger.t)",
      "thm_triggers : '_tyreg_poly_term Pre_trigger.t_poly list; thm_is_axiom : bool; thm_by : ('_tyreg_poly_ty "
      "Var.t_poly list * '_tyreg_poly_term) }",
      "rule_spec_link : ('_tyreg_poly_term, '_tyreg_poly_ty) Fun_def.t_poly; rule_spec_triggers : "
      "'_tyreg_poly_term Pre_trigger.t_poly list }",
      "verify_upto : Orvanex_api.Upto.t option;",
  };
  // The failing line is streamed into the message, so the missing declaration is named.
  for (const char* line : expected) EXPECT_NE(dump.find(line), std::string::npos) << line;
}

}  // namespace
