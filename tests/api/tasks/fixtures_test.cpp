// The committed fixtures of tests/fixtures/tasks (written by
// tests/tools/fixture_tasks.py, apart from the C++ codecs): each decodes with
// the stand-in readers, holds the values the tool wrote, and encodes back to
// the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "api/proof/proof_term.hpp"
#include "api/report/atomic_event.hpp"
#include "api/report/event.hpp"
#include "api/report/rtext.hpp"
#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/eval_task.hpp"
#include "api/tasks/po_task.hpp"
#include "tests/api/common/stand_in.hpp"
#include "tests/api/tasks/start.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace stand_in;
namespace api = orvanex::api;
namespace T = orvanex::api::tasks;
namespace R = orvanex::api::report;
namespace PT = orvanex::api::proof::Proof_term;

// Reads a fixture by its bare name, for example "proof_tree" becomes
// tests/fixtures/tasks/proof_tree.bin under the source tree.
std::string read(const std::string& name) { return orvanex_test::source_file("tests/fixtures/tasks/" + name + ".bin"); }

using TaskFixtures = tasks_test::Suite;

// Decodes the fixture with r, checks it, and encodes it back with w.
template <class R_, class W, class Check>
void round_trip(const std::string& name, const R_& r, const W& w, const Check& check) {
  // Tags each failure with the fixture's name, since one test checks several fixtures.
  SCOPED_TRACE(name);
  std::string bytes = read(name);
  // Stops this fixture before decoding if the read gave no bytes.
  ASSERT_FALSE(bytes.empty());
  auto v = decode(r, bytes);
  // The check runs on the decoded value before re-encoding, so wrong field values are reported
  // even when the bytes would still match.
  check(v);
  // Comparing as hex shows the differing bytes, and any change to the encoding layout fails here,
  // because writing must reproduce the committed bytes exactly.
  EXPECT_EQ(hex(encode(w, v)), hex(bytes));
}

using Proof = PT::t_poly<term, ty>;
using Ev = R::Atomic_event::poly<term, ty, term, ty>;
using Linear = R::Event::t_linear<Ev>;

// Checks two proof fixtures: one built as a tree of premises and one built from a single rule.
TEST_F(TaskFixtures, Proofs) {
  const auto r = [](Dec::t& d, Dec::offset o) { return PT::t_poly_of_braxel(r_term, r_ty, d, o); };
  const auto w = [](Enc::t& e, const Proof& p) { return PT::t_poly_to_braxel(w_term, w_ty, e, p); };
  round_trip("proof_tree", r, w, [](const Proof& p) {
    EXPECT_EQ(p.id, 5);
    // View alternative 2 holds its premises as groups, each a pair of a label and a list of
    // proofs; the second group is labelled "right".
    const auto& groups = std::get<2>(p.view).premises;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].first, "right");
    EXPECT_EQ(groups[1].second[0].id, 2);
    // The first premise of the first group has view alternative 1, which points at a single
    // premise whose id is 1.
    EXPECT_EQ(std::get<1>(groups[0].second[0].view).premise->id, 1);
  });
  round_trip("proof_rule", r, w, [](const Proof& p) {
    // View alternative 3 is a rule application; of its five arguments, argument 0 is an integer of
    // -3 and argument 3 holds a two-element list.
    const auto& rule = std::get<3>(p.view);
    EXPECT_EQ(rule.rule, "cut");
    ASSERT_EQ(rule.args.size(), 5u);
    EXPECT_EQ(std::get<2>(rule.args[0]).n, -3);
    EXPECT_EQ(std::get<5>(rule.args[3]).d.size(), 2u);
  });
}

TEST_F(TaskFixtures, ReportsAndRichText) {
  const auto r_text = [](Dec::t& d, Dec::offset o) { return R::Rtext::of_braxel(r_term, d, o); };
  const auto w_text = [](Enc::t& e, const R::Rtext::t<term>& t) { return R::Rtext::to_braxel(w_term, e, t); };
  // The rich-text fixture holds ten items.
  round_trip("rtext", r_text, w_text, [](const R::Rtext::t<term>& t) { EXPECT_EQ(t.size(), 10u); });
  const auto r_ev = [](Dec::t& d, Dec::offset o) { return R::Atomic_event::poly_of_braxel(r_term, r_ty, r_term, r_ty, d, o); };
  const auto w_ev = [](Enc::t& e, const Ev& v) { return R::Atomic_event::poly_to_braxel(w_term, w_ty, w_term, w_ty, e, v); };
  // A stream is an array of linear events, each one wrapping an atomic event, and it is read item
  // by item through a cursor.
  const auto r_stream = [&](Dec::t& d, Dec::offset o) {
    Dec::cursor c = Dec::array(d, o);
    return Dec::to_list_of([&](Dec::offset io) { return R::Event::t_linear_of_braxel(r_ev, d, io); }, c);
  };
  // Writes each linear event in turn and then encodes the whole sequence with Enc::list.
  const auto w_stream = [&](Enc::t& e, const std::vector<Linear>& l) {
    std::vector<Imm::t> items;
    for (const Linear& x : l) items.push_back(R::Event::t_linear_to_braxel(w_ev, e, x));
    return Enc::list(e, std::span<const Imm::t>(items));
  };
  // The six entries are: first an atomic "Proof" title at 1.5, then at index 3 an attack-subgoal
  // event with depth -1, then a refutation without a model, and last a span exit at 4.0.
  round_trip("event_stream", r_stream, w_stream, [](const std::vector<Linear>& l) {
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(std::get<0>(l[0]).ts, 1.5);
    EXPECT_EQ(R::Atomic_event::show_poly(pp_term, pp_ty, pp_term, pp_ty, std::get<0>(l[0]).ev), "\"Proof\"");
    EXPECT_EQ(std::get<9>(std::get<0>(l[3]).ev).depth, -1);
    EXPECT_FALSE(std::get<13>(std::get<0>(l[4]).ev).model_.has_value());
    EXPECT_EQ(std::get<2>(l[5]).ts, 4.0);
  });
}

TEST_F(TaskFixtures, Tasks) {
  using PO = T::PO_task::t_poly<term, ty>;
  round_trip(
      "po_task", [](Dec::t& d, Dec::offset o) { return T::PO_task::t_poly_of_braxel(r_term, r_ty, d, o); },
      [](Enc::t& e, const PO& x) { return T::PO_task::t_poly_to_braxel(w_term, w_ty, e, x); },
      [](const PO& x) {
        // The quotes inside from_sym must come back unchanged, together with the negative values
        // of count and timeout.
        EXPECT_EQ(x.from_sym, "from \"sym\"");
        EXPECT_EQ(x.count, -2);
        ASSERT_EQ(x.db.ops.size(), 2u);
        EXPECT_EQ(x.db.ops[1].key, "hash:Db_op:bb");
        EXPECT_EQ(x.po.timeout, -5);
      });
  using EV = T::Eval_task::t_poly<term, ty>;
  round_trip(
      "eval_task", [](Dec::t& d, Dec::offset o) { return T::Eval_task::t_poly_of_braxel(r_term, r_ty, d, o); },
      [](Enc::t& e, const EV& x) { return T::Eval_task::t_poly_to_braxel(w_term, w_ty, e, x); },
      [](const EV& x) {
        EXPECT_EQ(x.term.second, 5);
        EXPECT_EQ(x.term.first.size(), 1u);
        EXPECT_FALSE(x.timeout.has_value());
      });
  using DT = T::Decomp_task::t_poly<term, ty>;
  round_trip(
      "decomp_task", [](Dec::t& d, Dec::offset o) { return T::Decomp_task::t_poly_of_braxel(r_term, r_ty, d, o); },
      [](Enc::t& e, const DT& x) { return T::Decomp_task::t_poly_to_braxel(w_term, w_ty, e, x); },
      [](const DT& x) {
        EXPECT_EQ(x.timeout, 30);
        // With this geometry the whole decomposition prints without line breaks, which is why the
        // expected text is a single flat string.
        Formatter wide;
        wide.set_geometry(68, 300);
        T::Decomp_task::pp_decomp_poly(pp_term, pp_ty, wide, x.decomp);
        EXPECT_EQ(wide.take_contents(),
                  "Decomp_task.Let {bindings = [(\"x\", (Decomp_task.Get \"y\"))]; and_then = "
                  "(Decomp_task.Merge ((Decomp_task.Prune (Decomp_task.Term 4)), (Decomp_task.Get \"x\")))}");
      });
}

TEST_F(TaskFixtures, DecompositionResult) {
  using DR = T::Decomp_res::shallow_poly<term, ty>;
  round_trip(
      "decomp_res", [](Dec::t& d, Dec::offset o) { return T::Decomp_res::shallow_poly_of_braxel(r_term, r_ty, d, o); },
      [](Enc::t& e, const DR& x) { return T::Decomp_res::shallow_poly_to_braxel(w_term, w_ty, e, x); },
      [](const DR& x) {
        // The result is alternative 0, which has one region; the report data is three raw bytes
        // built with an explicit length, so the NUL byte is kept.
        EXPECT_EQ(x.from.key, "hash:Decomp:k");
        ASSERT_EQ(x.res.index(), 0u);
        EXPECT_EQ(std::get<0>(x.res).value.decomp.regions.size(), 1u);
        EXPECT_EQ(x.stats.time_s, 0.25);
        EXPECT_EQ(x.report.data, std::string("\x00\x01\xff", 3));
        EXPECT_TRUE(x.report.compressed);
      });
}

}  // namespace
