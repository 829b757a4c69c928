// The envelope's rows for tasks, results and reports: each payload written
// with the kind's writer reads back with the kind's reader (MIR states
// attached) and writes the same bytes again; printing shows the payload alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/artifact/artifact.hpp"
#include "tests/api/mir/mir_build.hpp"
#include "tests/api/mir/mir_support.hpp"
#include "tests/api/tasks/start.hpp"

namespace {

namespace Artifact = orvanex::api::artifact::Artifact;
namespace api = orvanex::api;
namespace C = orvanex::api::common;
namespace T = orvanex::api::tasks;
namespace R = orvanex::api::report;
namespace Err = orvanekit::error::Error_core;
namespace Res = orvanekit::braxel::Util;
namespace Decode = orvanekit::braxel::Decode;
namespace Encode = orvanekit::braxel::Encode;
using Artifact::kind;
using namespace mir_test;

// The suite starts the tasks module once; each test gets a fresh term state with an int type, a
// variable x of that type and the constant 1, built in declaration order since later members use
// `st` and `int_ty`.
class TaskRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tasks_test::start(); }
  Tm::state st = Tm::create();
  Ty::t int_ty = tcon(Tm::ty_st(st), "int");
  Tm::t x = var(st, uid("x", 1), int_ty);
  Tm::t one = zconst(st, 1, int_ty);
};

// Uses a fresh encoder and returns a copy of the finished bytes, so each call is independent.
std::string bytes_of(const Artifact::t& a) {
  Encode::t e = Encode::create();
  return Encode::finalize_copy(e, Artifact::to_braxel(e, a));
}

// Attaches fresh term and type states before reading, which the MIR readers need as the last test
// shows; the result has empty storage.
Artifact::t read_back(kind k, const std::string& bytes) {
  auto d = Decode::of_string(bytes);
  Tm::add_to_dec(d, Tm::create());
  Ty::add_to_dec(d, Ty::create());
  return Artifact::t{Artifact::of_braxel(k)(d, Decode::get_entrypoint(d)), {}};
}

// An error record with a fixed process and kind, used as the error payload of the failing results.
Err::t error_record(const std::string& msg) {
  return Err::t{"proc", orvanekit::error::Kind::make("SomeKind"), Err::message{msg, {}, std::nullopt}, {}};
}
api::ca_store::Ca_ptr::Raw::t key(const char* k) { return {api::ca_store::Key::t(std::string(k))}; }

TEST_F(TaskRows, EveryKindRoundTrips) {
  // One database and one anchor are shared by all the tasks built below.
  C::Db_ser::t_poly<Tm::t, Ty::t> db{{key("hash:op:a")}};
  api::Anchor::t anchor(api::Anchor::Eval{1});
  C::Proof_obligation::t_poly<Tm::t, Ty::t> po{
      "d", {{C::Var::t_poly<Ty::t>{uid("x", 1), int_ty}}, x},
      C::Tactic::t_poly<Tm::t, Ty::t>(C::Tactic::Default_thm{5, std::nullopt}), false, anchor, 10, std::nullopt};
  using AE = R::Atomic_event::ev<Tm::t, Ty::t, Tm::t, Ty::t>;
  R::Report::t report{{R::Report::event(R::Event::EL_atomic<R::Atomic_event::Mir::t>{1.0, AE::E_title{"Proof"}}),
                       R::Report::event(R::Event::EL_enter_span<R::Atomic_event::Mir::t>{2.0, AE::E_induction_scheme{x}}),
                       R::Report::event(R::Event::EL_exit_span{3.0}),
                       R::Report::event(R::Event::EL_atomic<R::Atomic_event::Mir::t>{
                           4.0, AE::E_simplify_clause{one, {x, one}}})}};
  // The proof result succeeds and the decomposition result fails, so both branches of a result are
  // written and read.
  T::PO_res::Shallow::t po_res{
      key("hash:po:k"),
      T::PO_res::result<T::PO_res::success<Tm::t, Ty::t>, Tm::t, Ty::t>(Res::Ok<T::PO_res::success<Tm::t, Ty::t>>{
          T::PO_res::Verified_upto{T::PO_res::verified_upto{anchor, api::Upto::t(api::Upto::N_steps{3})}}}),
      {0.5},
      {"Report.t", false, std::string("xyz")},
      {{T::PO_res::sub_res<Tm::t>{{"f", 1}, {{x}, {one}}, {}, Res::Ok<std::monostate>{}}}}};
  T::Decomp_task::Mir::t decomp_task{db, T::Decomp_task::Mir::decomp(T::Decomp_task::Term<Tm::t>{x}), anchor, 30};
  T::Decomp_res::Shallow::t decomp_res{
      key("hash:d:k"),
      T::Decomp_res::result<T::Decomp_res::success<Tm::t, Ty::t>>(
          Res::Error<T::Decomp_res::error>{T::Decomp_res::error(T::Decomp_res::Error{error_record("no")})}),
      {1.0},
      {"Report.t", true, std::string("\x01\x02", 2)}};
  // Kept in a variable so the printing checks after the loop can reuse it.
  T::Eval_res::t eval_res{Err::result<T::Eval_res::success>(Res::Error<Err::t>{error_record("e")}), {0.25, 60.0}};

  // Seven artifacts, one for each task, result and report kind.
  std::vector<Artifact::t> artifacts = {
      Artifact::make_po_task(T::PO_task::Mir::t{"sym", 2, db, po}),
      Artifact::make_po_res(po_res),
      Artifact::make_eval_task(T::Eval_task::Mir::t{db, {{}, x}, anchor, std::nullopt}),
      Artifact::make_eval_res(eval_res),
      Artifact::make_decomp_task(decomp_task),
      Artifact::make_decomp_res(decomp_res),
      Artifact::make_report(report),
  };
  for (const Artifact::t& a : artifacts) {
    std::string bytes = bytes_of(a);
    Artifact::t back = read_back(a.kind_of(), bytes);
    EXPECT_EQ(back.kind_of(), a.kind_of());
    // Writing the read-back value again must reproduce the bytes exactly, so the reader keeps
    // everything the writer put out.
    EXPECT_EQ(bytes_of(back), bytes) << Artifact::kind_to_string(a.kind_of());
    EXPECT_FALSE(Artifact::show(back).empty());
  }
  // The evaluation result prints alone, without its kind.
  std::string shown = Artifact::show(Artifact::make_eval_res(eval_res));
  // `rfind` at position 0 checks that the text starts with the record itself, so no kind label
  // comes before it; the stats 0.25 and 60.0 print as 250.0ms and 1m0s.
  EXPECT_EQ(shown.rfind("{ res = (Error ", 0), 0u) << shown;
  EXPECT_EQ(shown.find("eval_res"), std::string::npos);
  EXPECT_NE(shown.find("stats = { compile_time = 250.0ms; exec_time = 1m0s }"), std::string::npos) << shown;
  // An empty report is the empty array and prints as a record.
  EXPECT_EQ(bytes_of(Artifact::make_report(R::Report::t{})).substr(0, 1), "\x60");
  EXPECT_EQ(Artifact::show(Artifact::make_report(R::Report::t{})), "{ events = [||] }");
}

TEST_F(TaskRows, MirReadersNeedTheStates) {
  // Writing this task needs no states; only reading it back on a decoder with none attached fails.
  T::Eval_task::Mir::t task{{{}}, {{}, x}, api::Anchor::t(api::Anchor::Eval{1}), std::nullopt};
  std::string bytes = bytes_of(Artifact::make_eval_task(task));
  auto d = Decode::of_string(bytes);
  EXPECT_EQ(failure_of([&] { Artifact::of_braxel(kind::eval_task)(d, Decode::get_entrypoint(d)); }),
            "Failure: MIR term: no state in the decoder")
      << "(the failure's class is the MIR module's)";
}

}  // namespace
