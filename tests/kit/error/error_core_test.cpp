/*
 * Checks how error records print, how context and backtraces are added and how data is attached.
 * It also checks the Braxel encoding of results, messages and whole errors, and the type
 * registrations made at start-up. Printing goes through a pp formatter, which is plain, or through
 * show, which honours colour. Colour and backtrace recording are process-wide switches, so
 * Switches sets them for one test and puts them back afterwards. Round trips compare records with
 * same_error. Decoding failures are checked by their error text, using raw Braxel values that the
 * encoders never write.
 */
#include "kit/error/error_core.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"
#include "kit/error/error.hpp"
#include "kit/typereg/typereg.hpp"
#include "tests/support/support.hpp"

namespace EC = orvanekit::error::Error_core;
namespace K = orvanekit::error::Kind;
namespace Data = orvanekit::error::Data;
namespace E = orvanekit::braxel::Encode;
namespace D = orvanekit::braxel::Decode;
namespace U = orvanekit::braxel::Util;
namespace Imm = orvanekit::braxel::Immediate;
namespace pp = orvanekit::pp;
namespace oc = orvanekit::common;
namespace tr = orvanekit::typereg;

namespace {

// msg builds a message with no attached data. When bt is given, it becomes the message's backtrace
// text.
EC::message msg(std::string text, std::optional<std::string> bt = std::nullopt) {
  return EC::message{std::move(text), Data::empty(), std::move(bt)};
}

// Every record from err has process "proc". Its stack lists the context messages newest first.
EC::t err(const K::t& kind, std::string text, EC::stack st = {}) {
  return EC::t{"proc", kind, msg(std::move(text)), std::move(st)};
}

// The separator printed before each context entry is a line of 76 dashes.
const std::string dashes(76, '-');

// Plain printing: a formatter without colour handling.
std::string plain(const EC::t& e, bool with_process = false) {
  pp::Formatter f;
  // with_process makes the header carry the process name in brackets right after the word Error,
  // as the worker case in PrintedTexts shows.
  EC::pp_with(with_process, f, e);
  return f.take_contents();
}

class Switches {
 public:
  // The current colour and backtrace-recording switches are read before the requested ones are
  // applied. The destructor puts them back, so one test's settings never leak into the next.
  Switches(bool colour, bool backtraces) : colour_(pp::color_enabled()), bt_(EC::backtrace_recording()) {
    pp::set_color_enabled(colour);
    EC::set_record_backtrace(backtraces);
  }
  ~Switches() {
    pp::set_color_enabled(colour_);
    EC::set_record_backtrace(bt_);
  }

 private:
  bool colour_, bt_;
};

// Data is compared only by its number of bindings. Two messages whose data values differ but whose
// counts match count as the same.
bool same_message(const EC::message& a, const EC::message& b) {
  return a.msg == b.msg && a.bt == b.bt && a.data.bindings().size() == b.data.bindings().size();
}
bool same_error(const EC::t& a, const EC::t& b) {
  if (a.process != b.process || a.kind != b.kind || !same_message(a.msg, b.msg)) return false;
  // The sizes are checked first so the loop below never indexes past the end of the shorter stack.
  if (a.stack.size() != b.stack.size()) return false;
  for (std::size_t i = 0; i < a.stack.size(); ++i)
    if (!same_message(a.stack[i], b.stack[i])) return false;
  return true;
}

std::string hex(std::string_view s) { return orvanex_test::hex(s, orvanex_test::Hex_case::upper); }

template <class W>
std::string raw(W w) {
  // encode_to_string hands the 0 to the lambda, which ignores it and returns whatever immediate w
  // builds.
  return E::encode_to_string([&](E::t& e, int) { return w(e); }, 0);
}

template <class R>
std::string decode_error(R reader, const std::string& bytes) {
  // Returns the text of the codec error that decoding bytes with reader raises.
  return orvanex_test::codec_error([&] { D::decode_string(reader, bytes); });
}

}  // namespace

TEST(ErrorCore, PrintedTexts) {
  Switches s(false, false);
  struct Case {
    EC::t e;
    bool with_process;
    std::string text;
  };
  // The cases are: one context; no context; two contexts, printed oldest first; a process header;
  // and a two-line message, each of whose lines is indented two spaces. The last is a two-line
  // context, whose second line is indented nine spaces, the width of "Context: ".
  const Case cases[] = {
      {err(K::timeout(), "took too long", {msg("while loading")}), false,
       "Error{ Kind.name = \"Timeout\" }:\n  took too long\n" + dashes + "\nContext: while loading"},
      {err(K::todo(), "just this"), false, "Error{ Kind.name = \"Todo\" }:\n  just this"},
      // Context entries: the newest is first in the stack, printed last.
      {err(K::todo(), "main", {msg("newer"), msg("older")}), false,
       "Error{ Kind.name = \"Todo\" }:\n  main\n" + dashes + "\nContext: older\n" + dashes + "\nContext: newer"},
      {EC::t{"worker", K::todo(), msg("m"), {}}, true, "[worker]{ Kind.name = \"Todo\" }"},
      {err(K::todo(), "line one\nline two"), false, "Error{ Kind.name = \"Todo\" }:\n  line one\n  line two"},
      {err(K::todo(), "a context", {msg("two\nlines")}), false,
       "Error{ Kind.name = \"Todo\" }:\n  a context\n" + dashes + "\nContext: two\n         lines"},
  };
  for (const auto& c : cases) {
    std::string text = plain(c.e, c.with_process);
    // With a process name, only the header is checked. That is the text before the first colon,
    // which the kind's braces never contain, and it must be "Error" followed by the bracketed name
    // and the kind.
    if (c.with_process) {
      EXPECT_EQ(text.substr(0, text.find(':')), "Error" + c.text);
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
  // Without colour, `show` prints the same text.
  EXPECT_EQ(EC::show(cases[0].e), cases[0].text);
  // So does the exception's handler text.
  EXPECT_EQ(oc::exn_to_string(EC::E(cases[0].e)), cases[0].text);
}

TEST(ErrorCore, MessageTexts) {
  Switches s(false, false);
  struct Case {
    const char* text;
    const char* printed;
  };
  // A single trailing newline is dropped, so "one\n" prints "one". Blank lines inside the text and
  // a leading newline are kept.
  const Case cases[] = {
      {"", ""},
      {"one", "one"},
      {"one\n", "one"},
      {"a\n\nb", "a\n\nb"},
      {"\nx", "\nx"},
  };
  for (const auto& c : cases) EXPECT_EQ(EC::show_message(msg(c.text)), c.printed) << c.text;
}

TEST(ErrorCore, BacktracesAndData) {
  {
    // This inner scope runs with recording off, so the backtrace is not shown even though the
    // message carries one. The outer Switches then turns recording on for the rest of the test.
    Switches s(false, false);
    EXPECT_EQ(EC::show_message(msg("m", "frame 1\nframe 2")), "m");
  }
  Switches s(false, true);
  // With recording on, the backtrace follows the message under a "backtrace:" line. An empty
  // backtrace string prints like no backtrace at all.
  EXPECT_EQ(EC::show_message(msg("m", "frame 1\nframe 2")), "m\nbacktrace:\nframe 1\nframe 2");
  EXPECT_EQ(EC::show_message(msg("m", "")), "m");
  EXPECT_EQ(EC::show_message(msg("m")), "m");
  EC::t e = err(K::todo(), "m");
  e.msg.bt = "frame";
  // Inside a full error, the backtrace lines get the same two-space indent as the message lines.
  EXPECT_EQ(plain(e), "Error{ Kind.name = \"Todo\" }:\n  m\n  backtrace:\n  frame");

  // Being static, the key is made only once, even if the test body runs again in the same process.
  // The arguments are the key's name, an encoder to an immediate, a decoder at an offset, and a
  // printer.
  static auto f = Data::make<std::string>(
      "error_core_test.where", [](E::t&, const std::string& v) { return Imm::string(v); },
      [](D::t& d, D::offset o) { return D::string(d, o); },
      [](pp::Formatter& fm, const std::string& v) { fm.printf("where=%s", v); });
  // add_data returns the record with the value bound under f. get_data reads the value back, and
  // show_message appends the printer's text on its own line.
  EC::t with_data = EC::add_data(f, std::string("here"), err(K::todo(), "m"));
  EXPECT_EQ(EC::get_data(f, with_data), std::optional<std::string>("here"));
  EXPECT_EQ(EC::show_message(with_data.msg), "m\nwhere=here");
}

TEST(ErrorCore, Colours) {
  Switches s(true, false);
  EC::t e = err(K::timeout(), "took too long", {msg("while loading")});
  std::string text = EC::show(e);
  // The check rfind(..., 0) == 0 means the text starts with this header, with escape sequences
  // around the word Error. The Context label is wrapped the same way.
  EXPECT_EQ(text.rfind("\x1b[31;1mError\x1b[0m{ Kind.name = \"Timeout\" }:", 0), 0u) << text;
  EXPECT_NE(text.find("\n\x1b[34;1mContext\x1b[0m: while loading"), std::string::npos) << text;
  // Printers without colour handling never colour.
  EXPECT_EQ(plain(e), "Error{ Kind.name = \"Timeout\" }:\n  took too long\n" + dashes + "\nContext: while loading");
  // show_message stays uncoloured even while colour is on.
  EXPECT_EQ(EC::show_message(msg("x")), "x");
}

TEST(ErrorCore, ContextBacktraceAndData) {
  EC::t e = err(K::todo(), "m");
  // add_ctx returns a new record with the message put at the front of the stack. Its argument is
  // left unchanged, as the check on e.stack below shows.
  EC::t e1 = EC::add_ctx(msg("first"), e);
  EC::t e2 = EC::add_ctx(msg("second"), e1);
  ASSERT_EQ(e2.stack.size(), 2u);
  EXPECT_EQ(e2.stack[0].msg, "second");
  EXPECT_TRUE(e.stack.empty());
  EXPECT_EQ(EC::add_bt("A", e).msg.bt, std::optional<std::string>("A"));
  // add_bt puts the new backtrace first and joins it to any existing one with "\nin:\n". Adding
  // "B" and then "A" gives "A\nin:\nB".
  EXPECT_EQ(EC::add_bt("A", EC::add_bt("B", e)).msg.bt, std::optional<std::string>("A\nin:\nB"));
}

TEST(ErrorCore, Results) {
  auto pp_int = [](pp::Formatter& f, const int& v) { f.printf("%d", v); };
  EXPECT_EQ(EC::show_result(pp_int, EC::result<int>(U::Ok<int>{5})), "(Ok 5)");
  std::string failed = EC::show_result(pp_int, EC::result<int>(U::Error<EC::t>{err(K::todo(), "m")}));
  // The message line is indented nine spaces: seven for "(Error " plus the usual two for a message
  // line.
  EXPECT_EQ(failed, "(Error Error{ Kind.name = \"Todo\" }:\n         m)");

  auto w_int = [](E::t&, const int& v) { return Imm::int_(v); };
  auto r_int = [](D::t& d, D::offset o) { return static_cast<int>(D::int64(d, o)); };
  // enc and dec wrap result_to_braxel and result_of_braxel with int readers and writers, so each
  // result is one top-level value.
  auto enc = [&](const EC::result<int>& r) {
    return E::encode_to_string([&](E::t& e, int) { return EC::result_to_braxel(w_int, e, r); }, 0);
  };
  auto dec = [&](const std::string& b) {
    return D::decode_string([&](D::t& d, D::offset o) { return EC::result_of_braxel(r_int, d, o); }, b);
  };
  // This pins the exact bytes for Ok 7, so any change to the layout shows up here.
  EXPECT_EQ(hex(enc(EC::result<int>(U::Ok<int>{7}))), "B01701");
  auto ok = dec(enc(EC::result<int>(U::Ok<int>{7})));
  ASSERT_EQ(ok.index(), 0u);
  EXPECT_EQ(std::get<0>(ok).value, 7);
  EC::t e = err(K::timeout(), "late", {msg("ctx")});
  auto back = dec(enc(EC::result<int>(U::Error<EC::t>{e})));
  ASSERT_EQ(back.index(), 1u);
  EXPECT_TRUE(same_error(std::get<1>(back).value, e));
  // A constructor with tag 2 and one argument is neither result variant, so decoding refuses it
  // with "expected result".
  EXPECT_EQ(decode_error([&](D::t& d, D::offset o) { return EC::result_of_braxel(r_int, d, o); },
                         raw([](E::t& e2) { return E::cstor(e2, 2, {Imm::int_(1)}); })),
            "expected result");
}

TEST(ErrorCore, MessageBraxel) {
  EC::message m = msg("m");
  auto bytes = E::encode_to_string(EC::message_to_braxel, m);
  // A dict of zero pairs, then [msg, Pointer to the dict, Null].
  EXPECT_EQ(hex(bytes).substr(0, 12), "70634" "16DF302");
  EXPECT_TRUE(same_message(D::decode_string(EC::message_of_braxel, bytes), m));
  // These cover a backtrace, an empty message with an empty backtrace, and a multi-line message.
  for (const EC::message& x : {msg("with bt", "trace text"), msg("", ""), msg("multi\nline")}) {
    EXPECT_TRUE(same_message(D::decode_string(EC::message_of_braxel, E::encode_to_string(EC::message_to_braxel, x)), x))
        << x.msg;
  }

  // message_with_bt builds the array [msg, empty data dict, bt] with any value in the bt slot, to
  // probe how that option is decoded.
  auto message_with_bt = [](auto make_bt) {
    return raw([&](E::t& e) {
      E::immediate data = E::dict_list(e, {});
      E::immediate bt = make_bt(e);
      return E::array(e, {Imm::string("m"), data, bt});
    });
  };
  const char* option = "expected an option (null or 1-item list)";
  // The option must be null or a one-item list. A two-item list, an empty list and a bare bool are
  // all refused with the same text.
  EXPECT_EQ(decode_error(EC::message_of_braxel,
                         message_with_bt([](E::t& e) { return E::array(e, {Imm::string("a"), Imm::string("b")}); })),
            option);
  EXPECT_EQ(decode_error(EC::message_of_braxel, message_with_bt([](E::t& e) { return E::array(e, {}); })), option);
  EXPECT_EQ(decode_error(EC::message_of_braxel, message_with_bt([](E::t&) { return Imm::bool_(true); })), option);
  // With only two items, the reader runs out before reaching the backtrace slot.
  EXPECT_EQ(decode_error(EC::message_of_braxel, raw([](E::t& e) {
                           E::immediate data = E::dict_list(e, {});
                           return E::array(e, {Imm::string("m"), data});
                         })),
            "Braxel: cursor: no more elements");
  // A non-string in the first slot fails. Only the prefix is compared, because the offset after it
  // depends on the layout.
  EXPECT_EQ(decode_error(EC::message_of_braxel, raw([](E::t& e) { return E::array(e, {Imm::int_(1)}); }))
                .rfind("Braxel: decode: expected string at offset=0x", 0),
            0u);
}

TEST(ErrorCore, ErrorBraxel) {
  // The kind name can be any string, not only one of the predefined kinds.
  EC::t e = err(K::make("AnyNameAtAll"), "main text", {msg("newer", "bt"), msg("older")});
  e.process = "a process";
  auto bytes = E::encode_to_string(EC::to_braxel, e);
  EXPECT_TRUE(same_error(D::decode_string(EC::of_braxel, bytes), e));

  // Items after the fourth are ignored; fewer than four fail.
  auto record = [](int n) {
    // record(n) writes the process, the kind name, the message, the stack and an extra int. resize
    // then cuts the array to n items or pads it with nulls.
    return raw([n](E::t& w) {
      E::immediate m = EC::message_to_braxel(w, msg("m"));
      E::immediate st = EC::stack_to_braxel(w, {});
      std::vector<E::immediate> items{Imm::string("p"), Imm::string("Todo"), m, st, Imm::int_(9)};
      items.resize(static_cast<std::size_t>(n), Imm::null);
      return E::array(w, items);
    });
  };
  // record(5) keeps the extra 9, which the decoder skips, so the result equals the record without
  // it.
  EXPECT_TRUE(same_error(D::decode_string(EC::of_braxel, record(5)), EC::t{"p", K::todo(), msg("m"), {}}));
  // record(3) drops the stack, and the reader runs out of items.
  EXPECT_EQ(decode_error(EC::of_braxel, record(3)), "Braxel: cursor: no more elements");
  // A bare string at the top level is not an array, and the error names offset 0.
  EXPECT_EQ(decode_error(EC::of_braxel, raw([](E::t&) { return Imm::string("x"); })),
            "Braxel: decode: expected array at offset=0x0");
}

TEST(ErrorCore, StartUpRegistrations) {
  // init registers the kit's types in the global registry, which the checks below read.
  orvanekit::error::Error::init();
  orvanekit::error::Error::init();  // idempotent
  const auto& reg = tr::global();
  const tr::entry* st = tr::find(reg, "Orvanekit_error__Error_core", "stack");
  ASSERT_NE(st, nullptr);
  // The stack type sits alone in its group.
  ASSERT_EQ(st->grp->size(), 1u);
  const auto* alias = std::get_if<tr::Ty_def::Alias>(&st->decl.def);
  ASSERT_NE(alias, nullptr);
  // The stack is registered as an alias for a list of message.
  EXPECT_EQ(tr::Ty_expr::show(alias->expr), "(Cstor (\"list\", [(Cstor (\"message\", []))]))");
  const tr::entry* kind = tr::find(reg, "Orvanekit_error__Kind", "t");
  ASSERT_NE(kind, nullptr);
  // Kind.t is registered unboxed, while the message record is boxed.
  EXPECT_TRUE(kind->decl.unboxed);
  const tr::entry* msg_decl = tr::find(reg, "Orvanekit_error__Error_core", "message");
  ASSERT_NE(msg_decl, nullptr);
  // The message record has three fields, and its third field, bt, is an option of string.
  const auto& fields = std::get<tr::Ty_def::Record>(msg_decl->decl.def).fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[2].first, "bt");
  EXPECT_EQ(tr::Ty_expr::show(fields[2].second), "(Cstor (\"option\", [(Cstor (\"string\", []))]))");
  EXPECT_FALSE(msg_decl->decl.unboxed);

  std::vector<std::string> order;
  // Each group is recorded by its first entry's path and name. The first four groups visited must
  // be these, in this order.
  tr::to_iter(reg, [&](const tr::group& g) { order.push_back(g[0].path + "." + g[0].name); });
  std::vector<std::string> expected{"Orvanekit_error__Error_core.t", "Orvanekit_error__Error_core.stack",
                                    "Orvanekit_error__Error_core.message", "Orvanekit_error__Kind.t"};
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), expected);
  // A second registration of a kit type is a collision.
  try {
    // Declaring Kind's declaration again throws a Failure naming the path where it already is,
    // even under another path. FAIL catches a declare that returns normally.
    tr::declare(tr::global(), "_none_", {kind->decl});
    FAIL();
  } catch (const oc::Failure& f) {
    EXPECT_EQ(f.message(),
              "typereg collision in '_none_': type def \"t\" in \"Orvanekit_error__Kind\" is already present.");
  }
}
