// Database operations and operation lists by content address: constructor
// layouts (one and two arguments, indices past 14), reader leniency and
// failures, printed forms, map and iteration; lists of store keys that are
// written, read and printed without touching the operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/common/db_op.hpp"
#include "api/common/db_ser.hpp"
#include "tests/api/common/fixtures.hpp"
#include "tests/api/common/rules_stand_in.hpp"

namespace {

using namespace rules;
namespace OP = orvanex::api::common::Db_op;
namespace SER = orvanex::api::common::Db_ser;
namespace RW = orvanex::api::common::Rewrite_rule;
namespace IR = orvanex::api::common::Instantiation_rule;
namespace IK = orvanex::api::common::Instantiation_rule_kind;
namespace TR = orvanex::api::common::Trigger;
namespace ER = orvanex::api::common::Elimination_rule;
namespace Key = orvanex::api::ca_store::Key;
namespace Ptr = orvanex::api::ca_store::Ca_ptr;
using Op = OP::t_poly<term, ty>;
using Rule = RW::t_poly<term, ty>;
using Inst = IR::t_poly<term, ty>;
using Ser = SER::t_poly<term, ty>;

class DbOpTest : public ::testing::Test {
 protected:
  void SetUp() override { C::init_rules(); }
};

auto w_op = [](Enc::t& e, const Op& op) { return OP::t_poly_to_braxel(w_term, w_ty, e, op); };
auto r_op = [](Dec::t& d, Dec::offset o) { return OP::t_poly_of_braxel(r_term, r_ty, d, o); };
std::string show_op(const Op& op) { return OP::show_t_poly(pp_term, pp_ty, op); }

// The fourth field, 7, is the rewrite's right-hand side. PrintMapIter expects it as 107 after
// mapping and sees "7" when iterating.
Rule rule() { return Rule{P("r"), PH::PH_datatype_op{}, any(), 7, {}, {}, {}, false, std::nullopt}; }
Inst inst() { return Inst{fixtures::def(), {}, IK::IR_forward_chaining{}}; }
TR::t_poly<ty> trig() { return TR::t_poly<ty>{PH::PH_ty<ty>{"t"}, {any()}, P("i")}; }

// Element i is the alternative with variant index i, from Op_enable at 0 to Op_add_rule_spec_rw at
// 15. EveryOperationRoundTrips asserts this order, and Layouts relies on index 15 being the last.
std::vector<Op> one_of_each() {
  return {
      OP::Op_enable<term, ty>{{X(), P("a")}},
      OP::Op_disable<term, ty>{{}},
      OP::Op_add_decls<term, ty>{{C::Decl::Fun<term, ty>{fixtures::def()}}},
      OP::Op_add_rw<term, ty>{PH::PH_id{F()}, rule()},
      OP::Op_add_fc_trigger<term, ty>{PH::PH_datatype_op{}, trig()},
      OP::Op_add_elim<term, ty>{PH::PH_ty<ty>{"t"}, ER::t_poly<term, ty>{P("e"), {1}, 2, Var{X(), "int"}, {any()}, {3}}},
      OP::Op_add_gen_trigger<term, ty>{PH::PH_datatype_op{}, trig()},
      OP::Op_add_count_fun<term, ty>{F(), fixtures::def()},
      OP::Op_set_admission<term, ty>{F(), C::Admission::t{{"n", "m"}, X()}},
      OP::Op_set_thm_as_rw<term, ty>{P("thm"), {}},
      OP::Op_set_thm_as_fc<term, ty>{P("thm"), {inst()}},
      OP::Op_set_thm_as_elim<term, ty>{P("thm"), {ER::t_poly<term, ty>{P("e"), {}, 2, Var{X(), "int"}, {}, {}}}},
      OP::Op_set_thm_as_gen<term, ty>{P("thm"), inst()},
      OP::Op_add_instantiation_rule<term, ty>{inst()},
      OP::Op_add_rule_spec_fc_triggers<term, ty>{P("spec"), {trig(), trig()}},
      OP::Op_add_rule_spec_rw<term, ty>{P("spec"), {rule()}},
  };
}

TEST_F(DbOpTest, EveryOperationRoundTrips) {
  auto ops = one_of_each();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    // If the table order drifts, this assertion stops the test before any round trip is checked
    // against the wrong index.
    ASSERT_EQ(ops[i].index(), i);
    Op back = decode(r_op, encode(w_op, ops[i]));
    EXPECT_EQ(back.index(), i);
    // Decoded values are compared by printed form and variant index.
    EXPECT_EQ(show_op(back), show_op(ops[i]));
  }
  // Index 9 was built with an empty rule list, and it reads back empty.
  EXPECT_TRUE(std::get<9>(decode(r_op, encode(w_op, ops[9]))).rules.empty());
}

TEST_F(DbOpTest, Layouts) {
  // The smallest operation, Op_enable with no identifiers, pins the complete byte layout.
  EXPECT_EQ(hex(encode(w_op, Op{OP::Op_enable<term, ty>{{}}})), "60 B0 F1 01");
  // Two arguments: 0xC3 0x02, the head in place, then the pointer to the
  // rule written before.
  std::string rw = encode(w_op, Op{OP::Op_add_rw<term, ty>{PH::PH_datatype_op{}, rule()}});
  EXPECT_NE(hex(rw).find("C3 02 A2 FF"), std::string::npos) << hex(rw);
  std::string ir = encode(w_op, Op{OP::Op_add_instantiation_rule<term, ty>{inst()}});
  // Index 13 takes one argument. Its constructor byte 0xBD is 0xB0 + 13, the same one-argument
  // form that appears as 0xB5 and 0xB3 in the reader failures. It sits third from the end, just
  // before the final pointer and trailer bytes.
  EXPECT_EQ(hex(ir.substr(ir.size() - 3, 1)), "BD");
  // Index 15: low bits 15, then the LEB128 of 0, then the count.
  std::string spec = encode(w_op, Op{OP::Op_add_rule_spec_rw<term, ty>{P("s"), {}}});
  EXPECT_NE(hex(spec).find("CF 00 02"), std::string::npos) << hex(spec);
  // Two distinct arguments, never one pair.
  std::string adm = encode(w_op, Op{OP::Op_set_admission<term, ty>{F(), C::Admission::t{{}, std::nullopt}}});
  // Op_set_admission is index 8. It writes the identifier and the admission as two arguments under
  // C8 02.
  EXPECT_NE(hex(adm).find("C8 02"), std::string::npos) << hex(adm);
}

// A two-argument operation writes its second argument's bytes first, then its
// first's, then the constructor: shown with heads that write bytes of their own
// (an identifier), where the two orders differ.
TEST_F(DbOpTest, SecondArgumentBytesComeFirst) {
  namespace E = orvanekit::braxel::Encode;
  // An identifier head writes bytes of its own, so the order in which head and payload are written
  // is visible in the output.
  const PH::t_poly<ty> head = PH::PH_id{F()};
  const auto w_head = [](Enc::t& e, const PH::t_poly<ty>& h) { return PH::t_poly_to_braxel(w_ty, e, h); };
  // The bytes of the constructor built by hand: b first, then a.
  auto by_hand = [&](std::int64_t idx, auto write_a, const auto& a, auto write_b, const auto& b) {
    E::t e = E::create();
    // b is written first, so its bytes come first. The constructor still lists its arguments as a
    // then b.
    auto ib = write_b(e, b);
    auto ia = write_a(e, a);
    return E::finalize_copy(e, E::cstor(e, idx, {ia, ib}));
  };
  const ER::t_poly<term, ty> elim{P("e"), {1}, 2, Var{X(), "int"}, {any()}, {3}};
  const auto w_rule = [](Enc::t& e, const Rule& r) { return RW::t_poly_to_braxel(w_term, w_ty, e, r); };
  const auto w_trig = [](Enc::t& e, const TR::t_poly<ty>& t) { return TR::t_poly_to_braxel(w_ty, e, t); };
  const auto w_elim = [](Enc::t& e, const ER::t_poly<term, ty>& x) { return ER::t_poly_to_braxel(w_term, w_ty, e, x); };
  // Indexes 3 to 6 are the four operations with a pattern head plus a payload. Each must match the
  // hand-built b-before-a layout.
  EXPECT_EQ(hex(encode(w_op, Op{OP::Op_add_rw<term, ty>{head, rule()}})), hex(by_hand(3, w_head, head, w_rule, rule())));
  EXPECT_EQ(hex(encode(w_op, Op{OP::Op_add_fc_trigger<term, ty>{head, trig()}})), hex(by_hand(4, w_head, head, w_trig, trig())));
  EXPECT_EQ(hex(encode(w_op, Op{OP::Op_add_elim<term, ty>{head, elim}})), hex(by_hand(5, w_head, head, w_elim, elim)));
  EXPECT_EQ(hex(encode(w_op, Op{OP::Op_add_gen_trigger<term, ty>{head, trig()}})), hex(by_hand(6, w_head, head, w_trig, trig())));
  // And the other order would give other bytes here.
  E::t e = E::create();
  auto ia = w_head(e, head);
  auto ib = w_rule(e, rule());
  const std::string head_first = E::finalize_copy(e, E::cstor(e, 3, {ia, ib}));
  // Writing the head first gives different bytes, so the equalities above could not hold by
  // chance.
  EXPECT_NE(hex(encode(w_op, Op{OP::Op_add_rw<term, ty>{head, rule()}})), hex(head_first));
}

TEST_F(DbOpTest, ReaderLeniencyAndFailures) {
  // Every rejected constructor shape yields this prefix, followed by the printed form of the value
  // that was found.
  const std::string msg =
      "expected value of type t_poly (defined in at File \"src/lib/common/db_op\", line 2, characters 0-1276), got ";
  // Op_add_rw as one argument holding a two-item array.
  EXPECT_EQ(codec_error([] { decode(r_op, doc(bytes({0x62, 0xa2, 0x10, 0xb3, 0xf3}), 3)); }),
            msg + "(CstorN (3, <braxel.cursor :off=4 :num-items=1>))");
  // Index 16 is one past the last alternative (15), so the reader rejects it even though its shape
  // is well formed.
  EXPECT_EQ(codec_error([] { decode(r_op, doc(bytes({0x60, 0xcf, 0x01, 0x01, 0xf2}), 1)); }),
            msg + "(CstorN (16, <braxel.cursor :off=4 :num-items=1>))");
  // A zero-argument constructor is rejected even at index 0. So is a plain integer in the next
  // case.
  EXPECT_EQ(codec_error([] { decode(r_op, doc(bytes({0xa0}), 0)); }), msg + "(Cstor0 0)");
  EXPECT_EQ(codec_error([] { decode(r_op, doc(bytes({0x11}), 0)); }), msg + "(Int 1L)");
  // A list argument that is not an array.
  EXPECT_EQ(codec_error([] { decode(r_op, doc(bytes({0xb0, 0x11}), 0)); }),
            "Braxel: decode: expected array at offset=0x1");
  // A pattern head that is not one.
  EXPECT_NE(codec_error([] { decode(r_op, doc(bytes({0x60, 0xc6, 0x02, 0xa5, 0xf2}), 1)); })
                .find("src/lib/common/pattern_head"),
            std::string::npos);

  // Op_add_instantiation_rule written with two arguments reads the first.
  Inst r = inst();
  std::string two = Enc::encode_to_string(
      [](Enc::t& e, const Inst& x) {
        auto a = IR::t_poly_to_braxel(w_term, w_ty, e, x);
        // The extra integer argument is ignored. The decoded operation prints the same as the
        // one-argument form.
        return Enc::cstor(e, 13, {a, Imm::int64(4)});
      },
      r);
  EXPECT_EQ(show_op(decode(r_op, two)), show_op(Op{OP::Op_add_instantiation_rule<term, ty>{r}}));
}

TEST_F(DbOpTest, PrintMapIter) {
  EXPECT_EQ(show_op(OP::Op_enable<term, ty>{{X(), P("a")}}), "(Op_enable [x/1; a])");
  EXPECT_EQ(show_op(OP::Op_set_thm_as_rw<term, ty>{P("thm"), {}}), "(Op_set_thm_as_rw (thm, []))");
  EXPECT_EQ(show_op(OP::Op_set_admission<term, ty>{F(), C::Admission::t{{"n"}, std::nullopt}}),
            "(Op_set_admission (f/3, { measured_subset = [\"n\"]; measure_fun = None }))");
  EXPECT_EQ(show_op(OP::Op_add_fc_trigger<term, ty>{PH::PH_datatype_op{}, trig()}).substr(0, 50),
            "(Op_add_fc_trigger (Pattern_head.PH_datatype_op,\n ");

  // Terms gain 100 and types gain a trailing quote, so any field the map touched is visible
  // afterwards.
  auto on_term = [](const term& t) { return t + 100; };
  auto on_ty = [](const ty& t) { return t + "'"; };
  auto adm = OP::map_t_poly(on_term, on_ty, Op{OP::Op_set_admission<term, ty>{F(), C::Admission::t{{"n"}, X()}}});
  const auto& a = std::get<8>(adm);
  // The identifier and the admission come through unchanged, and so does the X() inside the
  // admission.
  EXPECT_TRUE(Uid::equal(a.id, F()));
  EXPECT_TRUE(C::Admission::equal(a.admission, C::Admission::t{{"n"}, X()}));
  auto el = OP::map_t_poly(on_term, on_ty, Op{OP::Op_enable<term, ty>{{X()}}});
  EXPECT_TRUE(Uid::equal(std::get<0>(el).ids[0], X()));
  auto rw = OP::map_t_poly(on_term, on_ty, Op{OP::Op_add_rw<term, ty>{PH::PH_ty<ty>{"h"}, rule()}});
  // Both the head's type and the rule's right-hand side are mapped: "h" becomes "h'" and 7 becomes
  // 107.
  EXPECT_EQ(std::get<1>(std::get<3>(rw).head).ty, "h'");
  EXPECT_EQ(std::get<3>(rw).rule.rw_rhs, 107);

  std::vector<std::string> seen;
  auto t_seen = [&](const term& t) { seen.push_back(std::to_string(t)); };
  auto ty_seen = [&](const ty& t) { seen.push_back(t); };
  OP::iter_t_poly(t_seen, ty_seen, Op{OP::Op_add_rw<term, ty>{PH::PH_ty<ty>{"h"}, rule()}});
  // Iteration visits the head's type first, then the rule's type and term.
  EXPECT_EQ(seen, (std::vector<std::string>{"h", "int", "7"}));
  seen.clear();
  OP::iter_t_poly(t_seen, ty_seen, Op{OP::Op_set_admission<term, ty>{F(), C::Admission::t{{}, X()}}});
  OP::iter_t_poly(t_seen, ty_seen, Op{OP::Op_disable<term, ty>{{X()}}});
  // Neither the admission operation nor Op_disable holds a term or a type, so neither callback
  // fires.
  EXPECT_TRUE(seen.empty());
}

// ---- Operation lists ----

Ptr::Raw::t key(std::string text) { return Ptr::Raw::t{Key::t(std::move(text))}; }

// Each never_* helper records a test failure if it is called. That proves operation lists handle
// keys without ever reaching the operations, terms or types.
auto never_w = [](Enc::t&, const Op&) -> Imm::t {
  ADD_FAILURE() << "operation writer called";
  return Imm::null;
};
auto never_r = [](Dec::t&, Dec::offset) -> Op {
  ADD_FAILURE() << "operation reader called";
  return Op{OP::Op_enable<term, ty>{{}}};
};
auto no_term_w = [](Enc::t&, const term&) -> Imm::t {
  ADD_FAILURE() << "term writer called";
  return Imm::null;
};
auto no_ty_w = [](Enc::t&, const ty&) -> Imm::t {
  ADD_FAILURE() << "type writer called";
  return Imm::null;
};
auto no_term_r = [](Dec::t&, Dec::offset) -> term {
  ADD_FAILURE() << "term reader called";
  return 0;
};
auto no_ty_r = [](Dec::t&, Dec::offset) -> ty {
  ADD_FAILURE() << "type reader called";
  return "";
};
auto w_ser = [](Enc::t& e, const Ser& s) { return SER::t_poly_to_braxel(no_term_w, no_ty_w, e, s); };
auto r_ser = [](Dec::t& d, Dec::offset o) { return SER::t_poly_of_braxel(no_term_r, no_ty_r, d, o); };

TEST_F(DbOpTest, OperationListLayouts) {
  // An empty operation list still has a fixed four-byte layout, and it decodes to no operations.
  EXPECT_EQ(hex(encode(w_ser, Ser{})), "60 61 F1 01");
  EXPECT_TRUE(decode(r_ser, encode(w_ser, Ser{})).ops.empty());

  std::string k12(12, 'k');
  std::string one = encode(w_ser, Ser{{key(k12)}});
  // A 12-byte key is written as the two bytes shown followed by its text inline.
  EXPECT_EQ(hex(one.substr(0, 14)), hex("\x87\x4c" + k12));
  std::string k60 = "hash:" + std::string(55, 'z');
  std::string big = encode(w_ser, Ser{{key(k60)}});
  // The 60-byte key gets one more byte before its text than the 12-byte key.
  EXPECT_EQ(hex(big.substr(0, 63)), hex("\x87\x4f\x2d" + k60));

  // The same key twice: written once, both items point to it.
  Ser twice{{key("hash:a:b"), key("hash:a:b")}};
  std::string t = encode(w_ser, twice);
  // Both items share one written key, so its text appears once: first and last occurrence
  // coincide.
  EXPECT_EQ(t.find("hash:a:b"), t.rfind("hash:a:b"));
  Ser back = decode(r_ser, t);
  ASSERT_EQ(back.ops.size(), 2u);
  // Both decoded pointers compare equal to the shared key.
  EXPECT_TRUE(Ptr::equal(back.ops[0], key("hash:a:b")));
  EXPECT_TRUE(Ptr::equal(back.ops[1], key("hash:a:b")));

  Ser three{{key("hash:x:1"), key("cname:id:2"), key("custom:n:3")}};
  Ser b3 = decode(r_ser, encode(w_ser, three));
  ASSERT_EQ(b3.ops.size(), 3u);
  // Keys of different kinds keep their order and content through a round trip.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Ptr::equal(b3.ops[i], three.ops[i]));

  // The pointer companions alone.
  std::string p = encode([](Enc::t& e, const Ptr::Raw::t& x) { return SER::ca_ptr_to_braxel(never_w, e, x); },
                         key("hash:q:r"));
  // Encoding or decoding a single pointer needs an operation codec argument but never calls it.
  EXPECT_TRUE(Ptr::equal(decode([](Dec::t& d, Dec::offset o) { return SER::ca_ptr_of_braxel(never_r, d, o); }, p),
                         key("hash:q:r")));
}

TEST_F(DbOpTest, OperationListReader) {
  // A record of two items reads the first.
  Ser r = decode(r_ser, doc(bytes({0x87, 0x41, 0x6b, 0x61, 0xf3, 0x62, 0xf2, 0x10}), 5));
  // The record's second item is ignored, leaving one key, "k".
  ASSERT_EQ(r.ops.size(), 1u);
  EXPECT_EQ(Ptr::Raw::to_string(r.ops[0]), "k");
  // Items must be tag 7. Here tag 6 is rejected with this message.
  EXPECT_EQ(codec_error([] { decode(r_ser, doc(bytes({0x86, 0x41, 0x6b, 0x61, 0xf3, 0x61, 0xf2}), 5)); }),
            "expected a `tag(7, …)`");
  // An array item that is an integer instead of a tag fails at its offset, 0x1.
  EXPECT_EQ(codec_error([] { decode(r_ser, doc(bytes({0x61, 0x10, 0x61, 0xf2}), 2)); }),
            "Braxel: decode: expected tag at offset=0x1");
  // A record with no items fails in the cursor before any list is read.
  EXPECT_EQ(codec_error([] { decode(r_ser, doc(bytes({0x60}), 0)); }), "Braxel: cursor: no more elements");
  // The record's first item must be an array. An integer at offset 0x1 fails.
  EXPECT_EQ(codec_error([] { decode(r_ser, doc(bytes({0x61, 0x10}), 0)); }),
            "Braxel: decode: expected array at offset=0x1");
  // A document that is not an array at all fails at offset 0x0.
  EXPECT_EQ(codec_error([] { decode(r_ser, doc(bytes({0x10}), 0)); }), "Braxel: decode: expected array at offset=0x0");
}

TEST_F(DbOpTest, OperationListPrinting) {
  auto no_pp_term = [](Formatter&, const term&) { ADD_FAILURE() << "term printer called"; };
  auto no_pp_ty = [](Formatter&, const ty&) { ADD_FAILURE() << "type printer called"; };
  // Printing shows only each pointer's key, so neither parameter printer runs.
  EXPECT_EQ(SER::show_t_poly(no_pp_term, no_pp_ty, Ser{}), "{ ops = [] }");
  EXPECT_EQ(SER::show_t_poly(no_pp_term, no_pp_ty, Ser{{key("hash:a:1"), key("hash:b:2")}}),
            "{ ops = [(cstore.key hash:a:1); (cstore.key hash:b:2)] }");
  // pp_ca_ptr alone prints the key in the same form, without calling the operation printer.
  EXPECT_EQ(orvanekit::pp::asprintf("%a",
                                    [](Formatter& f, const Ptr::Raw::t& p) {
                                      SER::pp_ca_ptr([](Formatter&, const Op&) { ADD_FAILURE(); }, f, p);
                                    },
                                    key("task:po:x")),
            "(cstore.key task:po:x)");
}

}  // namespace
