// Tasks and results over stand-in terms (integers) and types (strings).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/tasks/decomp_res.hpp"
#include "api/tasks/decomp_task.hpp"
#include "api/tasks/eval_res.hpp"
#include "api/tasks/eval_task.hpp"
#include "api/tasks/po_res.hpp"
#include "api/tasks/po_task.hpp"
#include "tests/api/common/stand_in.hpp"
#include "tests/api/tasks/start.hpp"

namespace {

using namespace stand_in;
using namespace tasks_test;

using TasksTest = tasks_test::Suite;

// Builds a database holding two operation keys, which is why each round trip below expects
// `db.ops.size()` to be 2.
C::Db_ser::t_poly<term, ty> db() { return {{key("hash:op:a"), key("hash:op:b")}}; }

// Builds a proof obligation shared by the proof-obligation task and full-result cases: goal text
// "goal", a variable-free body 1, a default-theorem tactic with 5 and no option, a false flag, an
// Eval 3 anchor and two absent optional fields.
C::Proof_obligation::t_poly<term, ty> obligation() {
  return {"goal", {{}, 1}, C::Tactic::t_poly<term, ty>(C::Tactic::Default_thm{5, std::nullopt}), false,
          api::Anchor::t(api::Anchor::Eval{3}), std::nullopt, std::nullopt};
}

// ---- Proof-obligation task ----

TEST_F(TasksTest, PoTaskRoundTripAndPrinting) {
  using Task = T::PO_task::t_poly<term, ty>;
  // Binds the term and type writers into the polymorphic writer so that `encode` can call it with
  // the same shape as a monomorphic writer; the reader on the next line does the same for
  // `decode`.
  const auto w = [](Enc::t& e, const Task& x) { return T::PO_task::t_poly_to_braxel(w_term, w_ty, e, x); };
  const auto r = [](Dec::t& d, Dec::offset o) { return T::PO_task::t_poly_of_braxel(r_term, r_ty, d, o); };
  // Two cases: an empty name with count 0, and a name with an embedded quote and a negative count,
  // so that both string escaping and the sign of the integer are exercised.
  for (Task t : {Task{"", 0, db(), obligation()}, Task{"a\"b", -7, db(), obligation()}}) {
    Task back = decode(r, encode(w, t));
    EXPECT_EQ(back.from_sym, t.from_sym);
    EXPECT_EQ(back.count, t.count);
    EXPECT_EQ(back.db.ops.size(), 2u);
    // The task is compared through its printed form, which also covers the database and the
    // obligation that the field checks above skip.
    EXPECT_EQ(T::PO_task::show_t_poly(pp_term, pp_ty, back), T::PO_task::show_t_poly(pp_term, pp_ty, t));
  }
  std::string shown = T::PO_task::show_t_poly(pp_term, pp_ty, Task{"a\"b", -7, db(), obligation()});
  // `rfind(s, 0) == 0` is a prefix test: the record must open with `from_sym`, with the quote
  // printed as `\"`, followed by `count`.
  EXPECT_EQ(shown.rfind("{ from_sym = \"a\\\"b\"; count = -7;", 0), 0u) << shown;
  // A count written as a string.
  std::string bad = encode(
      [](Enc::t& e, int) { return Enc::array(e, {Imm::string("s"), Imm::string("n"), Imm::null, Imm::null}); }, 0);
  // The hand-built four-item array puts the string "n" in the count slot, so the reader must fail
  // with an integer error rather than accept or convert it.
  EXPECT_EQ(codec_error([&] { decode(r, bad); }).rfind("Braxel: decode: expected integer", 0), 0u);
}

// ---- Evaluation task and result ----

TEST_F(TasksTest, EvalTaskTimeoutsAndPairs) {
  using Task = T::Eval_task::t_poly<term, ty>;
  const auto w = [](Enc::t& e, const Task& x) { return T::Eval_task::t_poly_to_braxel(w_term, w_ty, e, x); };
  const auto r = [](Dec::t& d, Dec::offset o) { return T::Eval_task::t_poly_of_braxel(r_term, r_ty, d, o); };
  // An absent timeout and a timeout of 0 both round trip, so zero is never folded into "none".
  for (std::optional<std::int64_t> timeout : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0}}) {
    // The term is a pair of a bound-variable list (one variable x of type "int") and a body of 4;
    // the checks below read the pair's second and first members.
    Task t{db(), {{C::Var::t_poly<ty>{api::Uid::generative("x", 1), "int"}}, 4}, api::Anchor::t(api::Anchor::Eval{1}),
           timeout};
    Task back = decode(r, encode(w, t));
    EXPECT_EQ(back.timeout, timeout);
    EXPECT_EQ(back.term.second, 4);
    EXPECT_EQ(back.term.first.size(), 1u);
  }
  Task t{db(), {{}, 4}, api::Anchor::t(api::Anchor::Eval{1}), 30};
  // A present timeout prints in option style as `(Some 30)`.
  EXPECT_NE(T::Eval_task::show_t_poly(pp_term, pp_ty, t).find("timeout = (Some 30)"), std::string::npos);
  std::string bad = encode(
      [](Enc::t& e, int) {
        // A database item: an array holding one empty operation list.
        auto dbi = Enc::array(e, {Enc::array(e, {})});
        // The term slot is given three items instead of a pair.
        auto pair3 = Enc::array(e, {Enc::array(e, {}), Imm::int64(1), Imm::int64(2)});
        return Enc::array(e, {dbi, pair3, Imm::null, Imm::null});
      },
      0);
  // The message must equal "expected 2-tuple" exactly, so the failure comes from the three-item
  // term and not from the null slots after it.
  EXPECT_EQ(codec_error([&] { decode(r, bad); }), "expected 2-tuple");
}

TEST_F(TasksTest, EvalResultErrorsAndStats) {
  namespace Eval_res = T::Eval_res;
  // A result whose Error side holds the record "boom", with a compile time of 0.0042 s and an
  // execution time of 1.0 s.
  Eval_res::t res{Err::result<Eval_res::success>(Res::Error<Err::t>{error_record("boom")}), {0.0042, 1.0}};
  Eval_res::t back = decode(Eval_res::of_braxel, encode(Eval_res::to_braxel, res));
  // Variant index 1 is the Error alternative, so the error survived the round trip as an error.
  ASSERT_EQ(back.res.index(), 1u);
  const Err::t& e = std::get<1>(back.res).value;
  EXPECT_EQ(e.process, "proc");
  EXPECT_EQ(e.msg.msg, "boom");
  // An exact comparison: the double must come back unchanged, not merely close.
  EXPECT_EQ(back.stats.compile_time, 0.0042);
  struct Case {
    double s;
    const char* text;
  };
  // Worked cases for the duration text: 0.999 s becomes "999.0ms", and 3725.5 s = 3600 + 120 + 5.5
  // becomes "1h2m5.5s". In 120.004 s, the 0.004 s is not shown, giving "2m0s".
  for (Case c : {Case{0.0, "0.00ms"}, Case{1.0, "1s"}, Case{0.999, "999.0ms"}, Case{120.004, "2m0s"},
                 Case{0.25, "250.0ms"}, Case{3725.5, "1h2m5.5s"}}) {
    // Both fields receive the same value, so one expected text serves both halves of the record.
    EXPECT_EQ(Eval_res::show_stats({c.s, c.s}), std::string("{ compile_time = ") + c.text + "; exec_time = " + c.text + " }");
  }
  // Results of the wrong shape.
  auto with_res = [](auto build_res) {
    // Wraps a result slot built by the caller in a two-item array with valid zero stats, so that
    // only the shape of the result varies between cases.
    return encode(
        [&](Enc::t& e, int) {
          auto st = Enc::array(e, {Imm::float_(0), Imm::float_(0)});
          return Enc::array(e, {build_res(e), st});
        },
        0);
  };
  auto rec = [](Enc::t& e) { return Err::to_braxel(e, error_record("x")); };
  // Three refused shapes: constructor 2, which is neither side; constructor 0 with two arguments;
  // and constructor 0 with none. A result therefore needs exactly one argument under constructor 0
  // or 1.
  for (std::string bytes : {with_res([&](Enc::t& e) { return Enc::cstor(e, 2, {rec(e)}); }),
                            with_res([&](Enc::t& e) { return Enc::cstor(e, 0, {Imm::null, Imm::null}); }),
                            with_res([&](Enc::t& e) { return Enc::cstor(e, 0, {}); })})
    EXPECT_EQ(codec_error([&] { decode(Eval_res::of_braxel, bytes); }), "expected result");
  // 32-bit floats widen.
  Eval_res::stats s = decode(Eval_res::stats_of_braxel,
                       encode([](Enc::t& e, int) { return Enc::array(e, {Imm::float32(0.5), Imm::float32(2.0)}); }, 0));
  // Both 0.5 and 2.0 are exact in 32-bit floats, so the widened doubles can be compared exactly.
  EXPECT_EQ(s.compile_time, 0.5);
  EXPECT_EQ(s.exec_time, 2.0);
}

// ---- Proof-obligation result ----

using Shallow = PR::shallow_poly<term, ty>;
// File-scope writer and reader bindings for the shallow proof-obligation result, reused in the
// instance-module test.
const auto w_shallow = [](Enc::t& e, const Shallow& x) { return PR::shallow_poly_to_braxel(w_term, w_ty, e, x); };
const auto r_shallow = [](Dec::t& d, Dec::offset o) { return PR::shallow_poly_of_braxel(r_term, r_ty, d, o); };

TEST_F(TasksTest, PoResultShallowRoundTrip) {
  // A successful sub-result with hypotheses {1}, conclusions {2}, no sub-goals and an empty Ok.
  PR::sub_res<term> ok{{"f.iml", 1}, {{1}, {2}}, {}, Res::Ok<std::monostate>{}};
  // A failing sub-result with conclusions {3}, one sub-goal with conclusion 4, and an error string
  // with embedded quotes.
  PR::sub_res<term> err{{"f.iml", 2}, {{}, {3}}, {{{}, {4}}}, Res::Error<std::string>{"bad \"x\""}};
  // The explicit length keeps the leading NUL byte, which a C-string constructor would treat as
  // the end.
  std::string report_bytes("\x00\x01\xff", 3);
  // `sub_res` is a list of lists: the first holds both sub-results, and the second is empty, to
  // check that an empty inner list survives.
  Shallow x{key("hash:po:k"),
            PR::result<PR::success<term, ty>, term, ty>(
                Res::Error<PR::error<term, ty>>{PR::Invalid_model<term, ty>{error_record("m"), {}}}),
            {1.5},
            {"Report.t", true, report_bytes},
            {{ok, err}, {}}};
  Shallow back = decode(r_shallow, encode(w_shallow, x));
  // The compressed report's raw bytes, NUL and 0xff included, come back unchanged.
  EXPECT_EQ(back.report.data, report_bytes);
  EXPECT_TRUE(back.report.compressed);
  ASSERT_EQ(back.sub_res.size(), 2u);
  EXPECT_TRUE(back.sub_res[1].empty());
  // `equal_sub_res` compares with `eq_term`; the decoded copy equals the original failing
  // sub-result but not the successful one.
  EXPECT_TRUE(PR::equal_sub_res(eq_term, back.sub_res[0][1], err));
  EXPECT_FALSE(PR::equal_sub_res(eq_term, back.sub_res[0][0], err));
  std::string shown = PR::show_shallow_poly(pp_term, pp_ty, back);
  // A store key prints as `(cstore.key ...)` with the key unquoted.
  EXPECT_NE(shown.find("from = (cstore.key hash:po:k)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(Error (Invalid_model ("), std::string::npos) << shown;
  EXPECT_NE(PR::show_sub_res(pp_term, ok).find("res = (Ok ())"), std::string::npos);
  // Quotes inside the error string are escaped when printed.
  EXPECT_NE(PR::show_sub_res(pp_term, err).find("res = (Error \"bad \\\"x\\\"\")"), std::string::npos);
  // Map leaves the pointer and every error untouched.
  Shallow mapped = PR::map_shallow_poly([](const term& t) { return t + 1; }, [](const ty& s) { return s; }, x);
  EXPECT_EQ(mapped.from.key, "hash:po:k");
  // Alternative 2 of the error variant is Invalid_model; its record is not touched by the map.
  EXPECT_EQ(std::get<2>(std::get<1>(mapped.res).value).err.msg.msg, "m");
  // The successful sub-result's conclusion 2 became 3, so the map reaches terms nested inside
  // sub-results.
  EXPECT_EQ(mapped.sub_res[0][0].goal.concls, std::vector<term>{3});
  // Sub-goals in opposite orders are unequal.
  PR::sub_res<term> a{{"f", 1}, {{}, {}}, {{{}, {1}}, {{}, {2}}}, Res::Ok<std::monostate>{}};
  PR::sub_res<term> b{{"f", 1}, {{}, {}}, {{{}, {2}}, {{}, {1}}}, Res::Ok<std::monostate>{}};
  // Sub-goals are compared in order, so the same two sub-goals in swapped order are unequal.
  EXPECT_FALSE(PR::equal_sub_res(eq_term, a, b));
  EXPECT_TRUE(PR::equal_sub_res(eq_term, a, a));
}

TEST_F(TasksTest, PoResultVariantRefusals) {
  const auto r_success = [](Dec::t& d, Dec::offset o) { return PR::success_of_braxel(r_term, r_ty, d, o); };
  const auto r_error = [](Dec::t& d, Dec::offset o) { return PR::error_of_braxel(r_term, r_ty, d, o); };
  // Only the prefix of these messages is checked; the text after "got " names the value that was
  // found.
  const std::string success_msg =
      "expected value of type success (defined in at File \"src/lib/tasks/PO_res\", line 55, characters 0-245), got ";
  const std::string error_msg =
      "expected value of type error (defined in at File \"src/lib/tasks/PO_res\", line 61, characters 0-394), got ";
  auto bytes = [](auto build) { return encode(build, 0); };
  // Constructor 0 with no arguments is refused as a success value.
  EXPECT_EQ(codec_error([&] { decode(r_success, bytes([](Enc::t& e, int) { return Enc::cstor(e, 0, {}); })); })
                .rfind(success_msg, 0),
            0u);
  EXPECT_EQ(codec_error([&] { decode(r_success, bytes([](Enc::t& e, int) { return Enc::cstor(e, 3, {Imm::null}); })); })
                .rfind(success_msg, 0),
            0u);
  // Constructor 4 is outside the error type.
  EXPECT_EQ(codec_error([&] { decode(r_error, bytes([](Enc::t& e, int) { return Enc::cstor(e, 4, {Imm::null}); })); })
                .rfind(error_msg, 0),
            0u);
  // Constructor 2 with only the error record is refused, because that case needs a model as well
  // (compare the accepted three-argument form below).
  EXPECT_EQ(codec_error([&] {
              decode(r_error, bytes([](Enc::t& e, int) { return Enc::cstor(e, 2, {Err::to_braxel(e, error_record("x"))}); }));
            }).rfind(error_msg, 0),
            0u);
  // Invalid_model: the model is written before the error record; a third argument is ignored.
  PR::error<term, ty> im = PR::Invalid_model<term, ty>{error_record("m"), {}};
  std::string written = encode([](Enc::t& e, const PR::error<term, ty>& x) { return PR::error_to_braxel(w_term, w_ty, e, x); }, im);
  // Only checks that the encoding contains some 'm' byte.
  EXPECT_LT(written.find(std::string("m")), written.size());
  std::string three = bytes([](Enc::t& e, int) {
    C::Model::t_poly<term, ty> m{};
    auto mi = C::Model::t_poly_to_braxel(w_term, w_ty, e, m);
    // The error record, then the model, then a surplus null: the reader accepts this and ignores
    // the third argument.
    return Enc::cstor(e, 2, {Err::to_braxel(e, error_record("z")), mi, Imm::null});
  });
  // The record "z" is taken from the first argument of the Invalid_model case.
  EXPECT_EQ(std::get<2>(decode(r_error, three)).err.msg.msg, "z");
  // sub_res.res: Ok must hold null, Error a string.
  const auto r_sub = [](Dec::t& d, Dec::offset o) { return PR::sub_res_of_braxel(r_term, d, o); };
  // Builds a sub-result array from an anchor, an empty goal (no hypotheses, no conclusions), no
  // sub-goals and a caller-built result slot.
  auto sub_with = [&](auto res) {
    return bytes([&](Enc::t& e, int) {
      auto sa = api::Sub_anchor::to_braxel(e, {"f", 1});
      auto goal = Enc::array(e, {Enc::array(e, {}), Enc::array(e, {})});
      return Enc::array(e, {sa, goal, Enc::array(e, {}), res(e)});
    });
  };
  // The Ok side carries unit, so its payload must be null; the integer 1 is refused.
  EXPECT_EQ(codec_error([&] { decode(r_sub, sub_with([](Enc::t& e) { return Enc::cstor(e, 0, {Imm::int64(1)}); })); })
                .rfind("Braxel: decode: expected null", 0),
            0u);
  // The Error side must hold a string; the integer 1 is refused.
  EXPECT_EQ(codec_error([&] { decode(r_sub, sub_with([](Enc::t& e) { return Enc::cstor(e, 1, {Imm::int64(1)}); })); })
                .rfind("Braxel: decode: expected string", 0),
            0u);
}

// ---- Decomposition task and result ----

using Req = DT::decomp_poly<term, ty>;
const auto w_req = [](Enc::t& e, const Req& x) { return DT::decomp_poly_to_braxel(w_term, w_ty, e, x); };
const auto r_req = [](Dec::t& d, Dec::offset o) { return DT::decomp_poly_of_braxel(r_term, r_ty, d, o); };
// Prints a decomposition request through the term and type printers; requests are compared by this
// text.
std::string show_req(const Req& r) { return DT::show_decomp_poly(pp_term, pp_ty, r); }

TEST_F(TasksTest, DecompRequestsPrintQualified) {
  Req merge = DT::Merge<term, ty>{DT::share(Req(DT::Get{"a"})), DT::share(Req(DT::Get{"b"}))};
  // Constructor names are printed qualified with `Decomp_task.`.
  EXPECT_EQ(show_req(merge), "(Decomp_task.Merge ((Decomp_task.Get \"a\"), (Decomp_task.Get \"b\")))");
  // A Let binding x to `Get "y"` and continuing with `Get "x"`.
  Req let = DT::Let<term, ty>{{{"x", Req(DT::Get{"y"})}}, DT::share(Req(DT::Get{"x"}))};
  // On a line wide enough for it.
  Formatter wide;
  // Gives the formatter a geometry wide enough for the whole Let to fit on one line, as the
  // expected text below requires.
  wide.set_geometry(68, 200);
  DT::pp_decomp_poly(pp_term, pp_ty, wide, let);
  // Let prints as a record with named fields, and its bindings print as a list of pairs.
  EXPECT_EQ(wide.take_contents(), "Decomp_task.Let {bindings = [(\"x\", (Decomp_task.Get \"y\"))]; and_then = (Decomp_task.Get \"x\")}");
  // The empty Get name checks that an empty string survives both printing and the round trip.
  DT::t_poly<term, ty> task{db(), Req(DT::Get{""}), api::Anchor::t(api::Anchor::Eval{2}), 30};
  std::string shown = DT::show_t_poly(pp_term, pp_ty, task);
  EXPECT_EQ(shown.rfind("{ db = ", 0), 0u) << shown;
  EXPECT_NE(shown.find("timeout = (Some 30) }"), std::string::npos) << shown;
  const auto w_task = [](Enc::t& e, const DT::t_poly<term, ty>& x) { return DT::t_poly_to_braxel(w_term, w_ty, e, x); };
  const auto r_task = [](Dec::t& d, Dec::offset o) { return DT::t_poly_of_braxel(r_term, r_ty, d, o); };
  auto back = decode(r_task, encode(w_task, task));
  EXPECT_EQ(back.timeout, 30);
  EXPECT_EQ(std::get<DT::Get>(back.decomp).name, "");
}

TEST_F(TasksTest, DecompRequestsRoundTripMapAndIter) {
  Req let = DT::Let<term, ty>{{}, DT::share(Req(DT::Term<term>{5}))};
  // The tree is Compound_merge(Prune(Let with body Term 5), Merge(Term 1, Term 2)).
  Req tree = DT::Compound_merge<term, ty>{
      DT::share(Req(DT::Prune<term, ty>{DT::share(let)})),
      DT::share(Req(DT::Merge<term, ty>{DT::share(Req(DT::Term<term>{1})), DT::share(Req(DT::Term<term>{2}))}))};
  Req back = decode(r_req, encode(w_req, tree));
  EXPECT_EQ(show_req(back), show_req(tree));
  std::vector<term> seen;
  DT::iter_decomp_poly([&](const term& t) { seen.push_back(t); }, [](const ty&) {}, tree);
  // Iteration visits terms depth-first, left to right: 5 from the Let inside the Prune, then 1 and
  // 2.
  EXPECT_EQ(seen, (std::vector<term>{5, 1, 2}));
  Req same = DT::map_decomp_poly([](const term& t) { return t; }, [](const ty& s) { return s; }, tree);
  EXPECT_EQ(show_req(same), show_req(tree));
  // Refusals and surplus arguments.
  const std::string msg =
      "expected value of type decomp_poly (defined in at File \"src/lib/tasks/decomp_task\", line 3, characters 0-660), got ";
  auto bytes = [](auto build) { return encode(build, 0); };
  // Constructor 9 is outside the request type.
  EXPECT_EQ(codec_error([&] { decode(r_req, bytes([](Enc::t& e, int) { return Enc::cstor(e, 9, {Imm::int64(1)}); })); })
                .rfind(msg, 0),
            0u);
  // Constructor 4 with no arguments is refused.
  EXPECT_EQ(codec_error([&] { decode(r_req, bytes([](Enc::t& e, int) { return Enc::cstor(e, 4, {}); })); }).rfind(msg, 0),
            0u);
  // Prune (constructor 3) around `Get "g"` (constructor 7) with a surplus null: the extra argument
  // is ignored rather than refused.
  Req pruned = decode(r_req, bytes([](Enc::t& e, int) {
    auto g = Enc::cstor(e, 7, {Imm::string("g")});
    return Enc::cstor(e, 3, {g, Imm::null});
  }));
  EXPECT_EQ(show_req(pruned), "(Decomp_task.Prune (Decomp_task.Get \"g\"))");
  // Constructor 8 takes a binding list and a continuation. Each binding must be exactly a pair, so
  // the three-item binding fails even though Prune tolerated a surplus argument.
  EXPECT_EQ(codec_error([&] {
              decode(r_req, bytes([](Enc::t& e, int) {
                       auto g = Enc::cstor(e, 7, {Imm::string("g")});
                       auto b = Enc::array(e, {Imm::string("x"), g, Imm::null});
                       return Enc::cstor(e, 8, {Enc::array(e, {b}), g});
                     }));
            }),
            "expected 2-tuple");
}

// The instance modules name the operations of their polymorphic form t_poly_*:
// the same bytes, the same reading, the same text, the same map and iteration.
TEST_F(TasksTest, InstanceModulesNameThePolyOperations) {
  const auto id_ty = [](const ty& s) { return s; };
  const auto inc = [](const term& t) { return t + 1; };
  {
    DR::Shallow::t_poly<term, ty> x{
        key("hash:d:k"), DR::result<DR::success<term, ty>>(Res::Error<DR::error>{DR::error(DR::Error{error_record("e")})}),
        {0.5}, {"Report.t", false, std::string("abc")}};
    // The instance module's writer must produce exactly the same bytes as the polymorphic writer
    // it names.
    std::string bytes = encode([](Enc::t& e, const auto& v) { return DR::Shallow::t_poly_to_braxel(w_term, w_ty, e, v); }, x);
    EXPECT_EQ(bytes, encode([](Enc::t& e, const auto& v) { return DR::shallow_poly_to_braxel(w_term, w_ty, e, v); }, x));
    auto back = decode([](Dec::t& d, Dec::offset o) { return DR::Shallow::t_poly_of_braxel(r_term, r_ty, d, o); }, bytes);
    EXPECT_EQ(DR::Shallow::show_t_poly(pp_term, pp_ty, back), DR::show_shallow_poly(pp_term, pp_ty, x));
    EXPECT_EQ(orvanekit::pp::render([&](Formatter& f) { DR::Shallow::pp_t_poly(pp_term, pp_ty, f, x); }), DR::show_shallow_poly(pp_term, pp_ty, x));
    auto mapped = DR::Shallow::map_t_poly(inc, id_ty, x);
    EXPECT_EQ(DR::show_shallow_poly(pp_term, pp_ty, mapped), DR::show_shallow_poly(pp_term, pp_ty, DR::map_shallow_poly(inc, id_ty, x)));
    int calls = 0;
    // The source is a store key and the result an error, so this value holds no terms or types and
    // the iteration visits nothing.
    DR::Shallow::iter_t_poly([&](const term&) { ++calls; }, [&](const ty&) { ++calls; }, x);
    EXPECT_EQ(calls, 0);
  }
  {
    // The full form's source is a decomposition request, the single term 7.
    DR::Full::t_poly<term, ty> x{DT::decomp_poly<term, ty>{DT::Term<term>{7}},
                                 DR::result<DR::success<term, ty>>(Res::Error<DR::error>{DR::error(DR::Error{error_record("e")})}),
                                 {0.5}, {"Report.t", false, std::string("abc")}};
    std::string bytes = encode([](Enc::t& e, const auto& v) { return DR::Full::t_poly_to_braxel(w_term, w_ty, e, v); }, x);
    EXPECT_EQ(bytes, encode([](Enc::t& e, const auto& v) { return DR::full_poly_to_braxel(w_term, w_ty, e, v); }, x));
    auto back = decode([](Dec::t& d, Dec::offset o) { return DR::Full::t_poly_of_braxel(r_term, r_ty, d, o); }, bytes);
    const std::string shown = DR::show_full_poly(pp_term, pp_ty, x);
    EXPECT_EQ(DR::Full::show_t_poly(pp_term, pp_ty, back), shown);
    EXPECT_EQ(orvanekit::pp::render([&](Formatter& f) { DR::Full::pp_t_poly(pp_term, pp_ty, f, x); }), shown);
    auto mapped = DR::Full::map_t_poly(inc, id_ty, x);
    // The map reaches the term inside the request: 7 + 1 = 8.
    EXPECT_EQ(std::get<DT::Term<term>>(mapped.from).t, 8);
    int calls = 0;
    DR::Full::iter_t_poly([&](const term& t) { calls += t; }, [&](const ty&) {}, x);
    // The only term is 7, so the sum equals 7.
    EXPECT_EQ(calls, 7);
  }
  {
    PR::Shallow::t_poly<term, ty> x{key("hash:po:k"),
                                    PR::result<PR::success<term, ty>, term, ty>(
                                        Res::Error<PR::error<term, ty>>{PR::Invalid_model<term, ty>{error_record("m"), {}}}),
                                    {1.5}, {"Report.t", true, std::string("r")}, {}};
    std::string bytes = encode([](Enc::t& e, const auto& v) { return PR::Shallow::t_poly_to_braxel(w_term, w_ty, e, v); }, x);
    // Compared against the file-scope shallow writer bound above.
    EXPECT_EQ(bytes, encode(w_shallow, x));
    auto back = decode([](Dec::t& d, Dec::offset o) { return PR::Shallow::t_poly_of_braxel(r_term, r_ty, d, o); }, bytes);
    EXPECT_EQ(PR::Shallow::show_t_poly(pp_term, pp_ty, back), PR::show_shallow_poly(pp_term, pp_ty, x));
    EXPECT_EQ(orvanekit::pp::render([&](Formatter& f) { PR::Shallow::pp_t_poly(pp_term, pp_ty, f, x); }), PR::show_shallow_poly(pp_term, pp_ty, x));
  }
  {
    PR::Full::t_poly<term, ty> x{obligation(),
                                 PR::result<PR::success<term, ty>, term, ty>(
                                     Res::Error<PR::error<term, ty>>{PR::Invalid_model<term, ty>{error_record("m"), {}}}),
                                 {1.5}, {"Report.t", true, std::string("r")}, {{PR::sub_res<term>{{"f", 1}, {{}, {4}}, {}, Res::Ok<std::monostate>{}}}}};
    std::string bytes = encode([](Enc::t& e, const auto& v) { return PR::Full::t_poly_to_braxel(w_term, w_ty, e, v); }, x);
    EXPECT_EQ(bytes, encode([](Enc::t& e, const auto& v) { return PR::full_poly_to_braxel(w_term, w_ty, e, v); }, x));
    auto back = decode([](Dec::t& d, Dec::offset o) { return PR::Full::t_poly_of_braxel(r_term, r_ty, d, o); }, bytes);
    const std::string shown = PR::show_full_poly(pp_term, pp_ty, x);
    EXPECT_EQ(PR::Full::show_t_poly(pp_term, pp_ty, back), shown);
    EXPECT_EQ(orvanekit::pp::render([&](Formatter& f) { PR::Full::pp_t_poly(pp_term, pp_ty, f, x); }), shown);
    auto mapped = PR::Full::map_t_poly(inc, id_ty, x);
    // The sub-result's conclusion 4 becomes 5 under the map.
    EXPECT_EQ(mapped.sub_res[0][0].goal.concls, std::vector<term>{5});
    // The sum over all terms must match the polymorphic iteration. It is at least 4 because the
    // sub-result's conclusion is visited, and the obligation's terms add to it.
    int sum = 0;
    PR::Full::iter_t_poly([&](const term& t) { sum += t; }, [&](const ty&) {}, x);
    int want = 0;
    PR::iter_full_poly([&](const term& t) { want += t; }, [&](const ty&) {}, x);
    EXPECT_EQ(sum, want);
    EXPECT_GE(sum, 4);
  }
}

TEST_F(TasksTest, DecompResultErrorsNest) {
  using Sh = DR::shallow_poly<term, ty>;
  const auto w = [](Enc::t& e, const Sh& x) { return DR::shallow_poly_to_braxel(w_term, w_ty, e, x); };
  const auto r = [](Dec::t& d, Dec::offset o) { return DR::shallow_poly_of_braxel(r_term, r_ty, d, o); };
  // The Error side of the result wraps the decomposition error variant, whose Error alternative
  // holds the record "e".
  Sh x{key("hash:d:k"), DR::result<DR::success<term, ty>>(Res::Error<DR::error>{DR::error(DR::Error{error_record("e")})}),
       {0.5}, {"Report.t", false, std::string("abc")}};
  Sh back = decode(r, encode(w, x));
  EXPECT_EQ(std::get<0>(std::get<1>(back.res).value).err.msg.msg, "e");
  std::string shown = DR::show_shallow_poly(pp_term, pp_ty, back);
  // The nested errors print as `(Error (Error ...`.
  EXPECT_NE(shown.find("res = (Error (Error "), std::string::npos) << shown;
  EXPECT_NE(shown.find("from = (cstore.key hash:d:k)"), std::string::npos) << shown;
  int calls = 0;
  DR::iter_shallow_poly([&](const term&) { ++calls; }, [&](const ty&) { ++calls; }, x);
  EXPECT_EQ(calls, 0);
  // A result with two arguments fails; an error with two reads the first.
  const auto r_res = [](Dec::t& d, Dec::offset o) {
    // Reads a whole result, using the success reader for the Ok side.
    return DR::result_of_braxel([](Dec::t& d2, Dec::offset o2) { return DR::success_of_braxel(r_term, r_ty, d2, o2); }, d, o);
  };
  auto bytes = [](auto build) { return encode(build, 0); };
  // A result with two arguments is refused outright.
  EXPECT_EQ(codec_error([&] { decode(r_res, bytes([](Enc::t& e, int) { return Enc::cstor(e, 0, {Imm::null, Imm::null}); })); }),
            "expected result");
  // An error with a surplus second argument reads only the first.
  DR::error two = decode(DR::error_of_braxel, bytes([](Enc::t& e, int) {
    return Enc::cstor(e, 0, {Err::to_braxel(e, error_record("first")), Imm::null});
  }));
  EXPECT_EQ(std::get<0>(two).err.msg.msg, "first");
  EXPECT_EQ(codec_error([&] {
              // An error using constructor 1 with a null payload is refused with the error type's
              // message.
              decode(r_res, bytes([](Enc::t& e, int) { return Enc::cstor(e, 1, {Enc::cstor(e, 1, {Imm::null})}); }));
            }).rfind("expected value of type error (defined in at File \"src/lib/tasks/decomp_res\", line 7, characters 0-107)", 0),
            0u);
  // Result arrays: five items read, three refused.
  std::string four = encode(w, x);
  // The bytes written by the shallow writer read back without error.
  EXPECT_NO_THROW(decode(r, four));
  EXPECT_EQ(codec_error([&] {
              decode(r, bytes([](Enc::t& e, int) {
                       // With only a key, a result and a float, the reader runs out of array items
                       // before it has filled every field.
                       return Enc::array(e, {api::ca_store::Key::to_braxel(e, api::ca_store::Key::t(std::string("hash:a:b"))),
                                             Enc::cstor(e, 1, {Enc::cstor(e, 0, {Err::to_braxel(e, error_record("q"))})}),
                                             Imm::float_(1)});
                     }));
            }),
            "Braxel: cursor: no more elements");
}

TEST_F(TasksTest, RegisteredDeclarations) {
  // Text of every registered declaration, one per line, searched below by unit and name.
  std::string all = orvanekit::derive::dump_declared();
  // Whether a declaration of that unit and name is listed ("unit.name = ..."
  // or "unit.('params) name = ...").
  auto declared = [&](const std::string& unit, const std::string& name) {
    std::size_t at = 0;
    // Each hit on "unit." is examined from that point to the end of its line. `at` then advances
    // past the unit name so the next search finds a later occurrence.
    while ((at = all.find(unit + ".", at)) != std::string::npos) {
      std::size_t eol = all.find('\n', at);
      std::string line = all.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
      // Accepts "unit.name = " only when ".name = " begins right after the unit name (for unit
      // "U", the line "U.t = ..." finds ".t = " at 1 = size of "U"), or a parameterised form
      // ending in ") name = ".
      if (line.find("." + name + " = ") == unit.size() || line.find(") " + name + " = ") != std::string::npos) return true;
      at += unit.size();
    }
    return false;
  };
  // The unit and name pairs that must each appear in the dump; the proof-obligation result lists
  // both its shallow and full instances.
  const std::pair<const char*, const char*> expected[] = {
      {"Orvanex_api_proof__Arg", "t"},           {"Orvanex_api_proof__Proof_term", "t_poly"},
      {"Orvanex_api_report__Rtext", "item"},     {"Orvanex_api_report__Atomic_event", "Mir.t"},
      {"Orvanex_api_report__Report", "t"},       {"Orvanex_api_tasks__PO_task", "Mir.t"},
      {"Orvanex_api_tasks__PO_res", "Shallow.t"}, {"Orvanex_api_tasks__PO_res", "full.t"},
      {"Orvanex_api_tasks__Eval_res", "success"}, {"Orvanex_api_tasks__Decomp_task", "Mir.decomp"},
      {"Orvanex_api_tasks__Decomp_res", "Full.t"}};
  // Each missing declaration is reported by its dotted name.
  for (const auto& [unit, name] : expected) EXPECT_TRUE(declared(unit, name)) << unit << "." << name;
  // The proof-obligation result registers its full instance in lower case only.
  EXPECT_FALSE(declared("Orvanex_api_tasks__PO_res", "Full.t"));
}

}  // namespace
