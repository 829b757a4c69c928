/*
 * Tests the layer that makes and raises errors on top of the error core. It covers building
 * records with the current process name, formatted messages and options, raising and unwrapping,
 * and turning other exceptions into records. It also covers context guards, catching and mapping
 * results, and the debug log line a raise writes. The process name and backtrace recording are
 * global, so Process_name and Recording set them for one scope and restore them on exit. raised
 * runs a body and returns the record its exception carries, so each test can inspect what a
 * failure built.
 */
#include "kit/error/error.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/common/process.hpp"
#include "kit/logs/logs.hpp"

namespace Data = orvanekit::error::Data;

namespace Err = orvanekit::error::Error;
namespace EC = orvanekit::error::Error_core;
namespace K = orvanekit::error::Kind;
namespace oc = orvanekit::common;
namespace Logs = orvanekit::log::Logs;

namespace {

class Process_name {
 public:
  // The current name is saved so the destructor restores it, even when an ASSERT leaves the test
  // early.
  explicit Process_name(std::string name) : saved_(oc::Global_process_data::get_process_name()) {
    oc::Global_process_data::set_process_name(std::move(name));
  }
  ~Process_name() { oc::Global_process_data::set_process_name(saved_); }

 private:
  std::string saved_;
};

class Recording {
 public:
  explicit Recording(bool on) : saved_(EC::backtrace_recording()) { EC::set_record_backtrace(on); }
  ~Recording() { EC::set_record_backtrace(saved_); }

 private:
  bool saved_;
};

// The error record that `f` raises.
template <class F>
EC::t raised(F&& f) {
  // Only EC::E is caught here, so any other exception propagates out of raised and fails the test.
  // If nothing is raised, a failure is recorded and an empty record is returned so the caller's
  // checks still run.
  try {
    f();
  } catch (const EC::E& e) {
    return e.err();
  }
  ADD_FAILURE() << "nothing raised";
  return EC::t{};
}

}  // namespace

TEST(Error, MakingErrors) {
  Process_name p("worker");
  // mk_error reads the process name when it is called. The backtrace is absent only because
  // recording is off here; DefaultBacktraceFollowsRecording shows mk_error records one when
  // recording is on.
  EC::t e = Err::mk_error(K::todo(), "text");
  EXPECT_EQ(e.process, "worker");
  EXPECT_EQ(e.kind, K::todo());
  EXPECT_EQ(e.msg.msg, "text");
  EXPECT_TRUE(Data::is_empty(e.msg.data));
  EXPECT_FALSE(e.msg.bt.has_value());
  EXPECT_TRUE(e.stack.empty());
  {
    Process_name q("renamed");
    // Because the name is read at call time, the inner name applies inside this scope.
    EXPECT_EQ(Err::mk_error(K::todo(), "x").process, "renamed");
  }
  Err::opts o;
  o.process = "other";
  o.stack = EC::stack{Err::message_("ctx")};
  o.bt = "given";
  // opts replace the process, stack and backtrace that mk_errorf would otherwise fill in. The
  // remaining arguments are a printf-style format and its values.
  EC::t f = Err::mk_errorf(o, K::timeout(), "%d items in %s", 3, "list");
  EXPECT_EQ(f.process, "other");
  EXPECT_EQ(f.msg.msg, "3 items in list");
  EXPECT_EQ(f.msg.bt, std::optional<std::string>("given"));
  ASSERT_EQ(f.stack.size(), 1u);
  // "@[" and "@]" open and close a box. "@ " is a break, which prints as one space when the text
  // fits.
  EXPECT_EQ(Err::messagef("@[a@ %s@]", "b").msg, "a b");
  // The first field of message_opts is the backtrace.
  EXPECT_EQ(Err::messagef(Err::message_opts{"bt"}, "x").bt, std::optional<std::string>("bt"));
}

TEST(Error, DefaultBacktraceFollowsRecording) {
  {
    Recording r(true);
    // message_ never records a backtrace, even with recording on; only mk_error follows the
    // switch.
    EXPECT_FALSE(Err::message_("m").bt.has_value());
    EXPECT_TRUE(Err::mk_error(K::todo(), "m").msg.bt.has_value());
  }
  Recording r(false);
  EXPECT_FALSE(Err::mk_error(K::todo(), "m").msg.bt.has_value());
}

TEST(Error, FailRaises) {
  EC::t e = raised([] { Err::failf(K::timeout(), "took %ds", 5); });
  EXPECT_EQ(e.kind, K::timeout());
  EXPECT_EQ(e.msg.msg, "took 5s");
  // On an empty optional, unwrap_opt raises a generic internal error with this fixed text. On a
  // filled one, it yields the value.
  EXPECT_EQ(raised([] { Err::unwrap_opt(std::optional<int>()); }).msg.msg, "Expected `Some _`, got `None`.");
  EXPECT_EQ(raised([] { Err::unwrap_opt(std::optional<int>()); }).kind, K::generic_internal_error());
  EXPECT_EQ(Err::unwrap_opt(std::optional<int>(4)), 4);
  // unwrap raises the record held in an Error unchanged.
  EXPECT_EQ(raised([] { Err::unwrap(EC::result<int>(orvanekit::braxel::Util::Error<EC::t>{Err::mk_error(K::todo(), "u")})); })
                .msg.msg,
            "u");
  EXPECT_EQ(Err::unwrap(EC::result<int>(orvanekit::braxel::Util::Ok<int>{3})), 3);
}

TEST(Error, OfExn) {
  Process_name p("proc");
  EC::t carried = Err::mk_error(K::timeout(), "carried");
  // An exception that already carries a record gives that record back, so the kind passed here is
  // ignored.
  EC::t same = Err::of_exn(K::todo(), std::make_exception_ptr(EC::E(carried)));
  EXPECT_EQ(same.kind, K::timeout());
  EXPECT_EQ(same.msg.msg, "carried");
  // Any other exception gets the given kind, the current process, and its printed form as the
  // message.
  EC::t other = Err::of_exn(K::todo(), std::make_exception_ptr(oc::Failure("boom")));
  EXPECT_EQ(other.kind, K::todo());
  EXPECT_EQ(other.msg.msg, "Failure(\"boom\")");
  EXPECT_EQ(other.process, "proc");
  // of_exn_bt stores the given raw backtrace text as the message's backtrace.
  EC::t with_bt = Err::of_exn_bt(K::todo(), std::make_exception_ptr(oc::Not_found()), EC::raw_backtrace{"trace"});
  EXPECT_EQ(with_bt.msg.msg, "Not_found");
  EXPECT_EQ(with_bt.msg.bt, std::optional<std::string>("trace"));
}

TEST(Error, GuardsStackContextNewestFirst) {
  int calls = 0;
  // The message builders run only when the body raises. Both bodies here return normally, so calls
  // stays 0.
  EXPECT_EQ(Err::guard(
                [&] {
                  ++calls;
                  return Err::message_("unused");
                },
                [] { return 42; }),
            42);
  EXPECT_EQ(Err::guardf(
                [&](auto fmt) {
                  ++calls;
                  return fmt("unused %d", 1);
                },
                [] { return 1; }),
            1);
  EXPECT_EQ(calls, 0);

  // The inner guard adds its context first, and the outer guard pushes its own in front as the
  // exception passes out. So stack[0] is "outer", the newest entry.
  EC::t e = raised([] {
    Err::guards("outer", [] {
      Err::guardf([](auto fmt) { return fmt("inner %d", 2); }, [] { Err::fail(K::todo(), "root"); });
    });
  });
  EXPECT_EQ(e.msg.msg, "root");
  ASSERT_EQ(e.stack.size(), 2u);
  EXPECT_EQ(e.stack[0].msg, "outer");
  EXPECT_EQ(e.stack[1].msg, "inner 2");
  // The guard gives each entry the escaping exception's backtrace text.
  EXPECT_EQ(e.stack[0].bt, std::optional<std::string>(""));
  std::string text = EC::show(e);
  // Contexts print oldest first, so "inner 2" comes before "outer".
  EXPECT_LT(text.find("Context: inner 2"), text.find("Context: outer"));
}

TEST(Error, GuardsOnOtherExceptions) {
  Process_name p("proc");
  auto pass_not_found = [](const std::exception_ptr& x) {
    try {
      std::rethrow_exception(x);
    } catch (const oc::Not_found&) {
      return true;
    } catch (...) {
      return false;
    }
  };
  // When the predicate returns true, the exception passes through unchanged, with no context
  // added.
  EXPECT_THROW(Err::guards_pass(pass_not_found, "ctx", [] { throw oc::Not_found(); }), oc::Not_found);
  // Otherwise a foreign exception becomes a generic internal error named after the exception. Its
  // context entry gets no backtrace, whereas a record's exception gave "".
  EC::t e = raised([] { Err::guards("while reading", [] { throw oc::Not_found(); }); });
  EXPECT_EQ(e.kind, K::generic_internal_error());
  EXPECT_EQ(e.msg.msg, "Not_found");
  EXPECT_EQ(e.process, "proc");
  ASSERT_EQ(e.stack.size(), 1u);
  EXPECT_EQ(e.stack[0].msg, "while reading");
  EXPECT_FALSE(e.stack[0].bt.has_value());
  EC::t std_exn = raised([] { Err::guards("ctx", [] { throw std::runtime_error("plain"); }); });
  // A std exception is printed as Failure with its what() text.
  EXPECT_EQ(std_exn.msg.msg, "Failure(\"plain\")");
}

TEST(Error, TryCatch) {
  // try_catch returns Ok, at index 0, with the body's value, or Error at index 1. A void body
  // still gives an Ok.
  auto ok = Err::try_catch(K::todo(), [] { return std::string("fine"); });
  ASSERT_EQ(ok.index(), 0u);
  EXPECT_EQ(std::get<0>(ok).value, "fine");
  auto unit = Err::try_catch(K::todo(), [] {});
  EXPECT_EQ(unit.index(), 0u);
  EC::t thrown = Err::mk_error(K::timeout(), "the very record");
  // A thrown record keeps its own kind. Other exceptions take the kind passed to try_catch.
  auto caught = Err::try_catch(K::todo(), [&]() -> int { throw EC::E(thrown); });
  ASSERT_EQ(caught.index(), 1u);
  EXPECT_EQ(std::get<1>(caught).value.kind, K::timeout());
  EXPECT_EQ(std::get<1>(caught).value.msg.msg, "the very record");
  auto other = Err::try_catch(K::todo(), []() -> int { throw oc::Invalid_argument("bad"); });
  ASSERT_EQ(other.index(), 1u);
  EXPECT_EQ(std::get<1>(other).value.kind, K::todo());
  EXPECT_EQ(std::get<1>(other).value.msg.msg, "Invalid_argument(\"bad\")");

  // map_result applies the function only to an Ok and passes an Error on unchanged.
  auto doubled = Err::map_result([](const int& v) { return 2 * v; }, EC::result<int>(orvanekit::braxel::Util::Ok<int>{4}));
  EXPECT_EQ(std::get<0>(doubled).value, 8);
  auto kept = Err::map_result([](const int& v) { return 2 * v; }, EC::result<int>(std::get<1>(other)));
  EXPECT_EQ(kept.index(), 1u);
  // pp_ formats "ab-12" and passes it to the function, which returns its length, 5.
  EXPECT_EQ(Err::pp_([](std::string s) { return s.size(); }, "%s-%d", "ab", 12), 5u);
}

namespace {
// Each reported line is collected as "source name: text". The vector is global because the
// reporter is a plain function.
std::vector<std::string> reported;
void record_report(const Logs::src& s, Logs::level, std::string_view text) {
  reported.push_back(s.name() + ": " + std::string(text));
}
}  // namespace

TEST(Error, RaisingLogsOnlyWhenDebugIsEnabled) {
  reported.clear();
  auto previous = Logs::set_reporter(record_report);
  // At the default level, a raise reports nothing.
  raised([] { Err::fail(K::todo(), "quiet"); });
  EXPECT_TRUE(reported.empty());
  auto saved = Logs::default_src().get_level();
  Logs::default_src().set_level(Logs::level::Debug);
  raised([] { Err::fail(K::todo(), "took too long"); });
  // The level and the reporter are restored before the check, so a failing check still leaves
  // logging as it was.
  Logs::default_src().set_level(saved);
  Logs::set_reporter(previous);
  // The single line comes from the default source "application" and wraps the message in
  // "(util.error.raise ...)".
  EXPECT_EQ(reported, std::vector<std::string>{"application: (util.error.raise took too long)"});
}
