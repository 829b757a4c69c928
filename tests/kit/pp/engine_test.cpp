// The layout engine on hand-made boxes, and the format interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/pp/pp.hpp"

namespace pp = orvanekit::pp;

namespace {

// Prints one format text (no arguments) into a formatter of the given margin.
std::string lay(int margin, std::string_view fmt) {
  pp::Formatter f;
  if (margin != 78) f.set_margin(margin);
  f.printf(pp::runtime(fmt));
  return f.take_contents();
}

struct Color_switch {
  explicit Color_switch(bool on) : saved(pp::color_enabled()) { pp::set_color_enabled(on); }
  ~Color_switch() { pp::set_color_enabled(saved); }
  bool saved;
};

}  // namespace

TEST(Engine, BoxLayouts) {
  struct Case {
    int margin;
    const char* fmt;
    const char* out;
  } cases[] = {
      // A box that fits prints flat, whatever its kind (but v).
      {78, "@[<hv 2>a@ b@ c@]", "a b c"},
      {78, "@[<hov 2>a@ b@ c@]", "a b c"},
      {78, "@[<2>a@ b@,c@]", "a bc"},
      {78, "@[<v 2>a@ b@]", "a\n  b"},
      {78, "@[<v>a@,b@ c@]", "a\nb\nc"},
      // hv: all hints break or none.
      {10, "@[<hv 2>aaaa@ bbbb@ cccc@]", "aaaa\n  bbbb\n  cccc"},
      {12, "@[<hv 2>aaaa@ @[<hv 2>b@ c@]@ dddd@]", "aaaa\n  b c\n  dddd"},
      // hov fills lines.
      {10, "@[<hov 2>aaaa@ bbbb@ cccc@]", "aaaa bbbb\n  cccc"},
      {10, "@[<2>aaaa@ bbbb@ cccc@]", "aaaa bbbb\n  cccc"},
      // h never breaks.
      {10, "@[<h>aaaa@ bbbb@ cccc@]", "aaaa bbbb cccc"},
      // Break offsets.
      {10, "@[<v 2>a@;<1 3>b@;<1 -2>c@]", "a\n     b\nc"},
      {78, "@[<hov 2>a@;<3 0>b@]", "a   b"},
      // A compacting box breaks a hint that would move the line to the left...
      {16, "@[aaa@[<2>bbbbbbbbbbb@ ccc@]@ ddd@]", "aaabbbbbbbbbbb\n     ccc\nddd"},
      // ... where a hov box keeps filling the line.
      {16, "@[<hov>aaa@[<2>bbbbbbbbbbb@ ccc@]@ ddd@]", "aaabbbbbbbbbbb\n     ccc ddd"},
      // A hint at the start of a fresh line does not break in a compacting box.
      {10, "@[<2>aaaaaaa@\n@ bbbbbbbbb@]", "aaaaaaa\n   bbbbbbbbb"},
      {10, "@[<hov 2>aaaaaaa@\n@ bbbbbbbbb@]", "aaaaaaa\n  \n  bbbbbbbbb"},
      // Texts are never split; an over-long text runs past the margin.
      {20, "@[<hov 2>short@ abcdefghijklmnopqrstuvwxyz@]", "short\n  abcdefghijklmnopqrstuvwxyz"},
      // Forced newlines, inside a box and at the top.
      {78, "@[<2>a@\nb@]", "a\n  b"},
      {78, "@[<hov 2>a@\nb@ c@]", "a\n  b c"},
      {78, "a@\nb", "a\nb"},
      // Hints outside any box of ours: the whole-text box sees them at the
      // final flush with no known width, so they break.
      {78, "a@ b", "a\nb"},
      {78, "@[a@ b@]", "a b"},
      // Sized text.
      {11, "@[<hov>aaaaaaaa@ @<1>xyz@]", "aaaaaaaa xyz"},
      {11, "@[<hov>aaaaaaaa@ xyz@]", "aaaaaaaa\nxyz"},
      // The layout is decided as soon as the pending text fills the line, when
      // the box's end is not known yet.
      {10, "@[<hov>aaaaaaaa@ @<1>xyz@]", "aaaaaaaa\nxyz"},
      {10, "@[<hov>aaaaaaa@ xy@]", "aaaaaaa\nxy"},
      {10, "@[<hov>aaaaaaa@ x@]y", "aaaaaaa xy"},
      // Literal escapes.
      {78, "a@@b%%c@%", "a@b%c%"},
  };
  for (const auto& c : cases) EXPECT_EQ(lay(c.margin, c.fmt), c.out) << c.fmt;
}

TEST(Engine, MaximumIndentation) {
  // Margin 20 keeps half of it as maximum indentation: 10.
  pp::Formatter f;
  f.set_margin(20);
  EXPECT_EQ(f.max_indent(), 10);
  EXPECT_EQ(lay(20, "@[<v 15>a@ b@]"), "a\n          b");
  // Opening a box past the maximum indentation breaks the enclosing box's line
  // first when that box may break and does not fit...
  EXPECT_EQ(lay(20, "@[<hov>aaaaaaaaaaaa@[bbbbbbbbbb@]@]"), "aaaaaaaaaaaa\nbbbbbbbbbb");
  // ... but not an h box, nor a box that fits.
  EXPECT_EQ(lay(20, "@[<h>aaaaaaaaaaaa@[bbbbbbbbbb@]@]"), "aaaaaaaaaaaabbbbbbbbbb");
  EXPECT_EQ(lay(20, "@[aaaaaaaaaaaa@[b@]@]"), "aaaaaaaaaaaab");
}

TEST(Engine, Settings) {
  pp::Formatter f;
  EXPECT_EQ(f.margin(), 78);
  EXPECT_EQ(f.max_indent(), 68);
  f.set_margin(100);
  EXPECT_EQ(f.max_indent(), 68);
  f.set_max_indent(1);  // ignored
  EXPECT_EQ(f.max_indent(), 68);
  f.set_max_indent(40);
  EXPECT_EQ(f.max_indent(), 40);
  f.set_margin(0);  // ignored
  EXPECT_EQ(f.margin(), 100);
  f.set_margin(30);
  EXPECT_EQ(f.margin(), 30);
  EXPECT_EQ(f.max_indent(), 15);
}

TEST(Engine, Geometry) {
  EXPECT_TRUE(pp::Formatter::check_geometry(40, 80));
  EXPECT_FALSE(pp::Formatter::check_geometry(1, 80));
  EXPECT_FALSE(pp::Formatter::check_geometry(80, 80));
  pp::Formatter f;
  f.safe_set_geometry(40, 80);
  EXPECT_EQ(f.margin(), 80);
  EXPECT_EQ(f.max_indent(), 40);
  f.safe_set_geometry(10, 8);  // invalid: unchanged
  EXPECT_EQ(f.margin(), 80);
  EXPECT_EQ(f.max_indent(), 40);
  f.safe_set_geometry(5, 20);  // shrinking: indentation first
  EXPECT_EQ(f.margin(), 20);
  EXPECT_EQ(f.max_indent(), 5);
  EXPECT_THROW(f.set_geometry(1, 20), std::invalid_argument);
  f.set_geometry(60, 200);
  EXPECT_EQ(f.margin(), 200);
  EXPECT_EQ(f.max_indent(), 60);
}

TEST(Engine, FlushDirectives) {
  // "@." closes the open boxes and ends the line; a later "@]" closes nothing.
  EXPECT_EQ(pp::spf("@[<2>a@ b@.@]x"), "a b\nx");
  EXPECT_EQ(pp::spf("@[<2>a@ b@?c@]"), "a bc");
  pp::Formatter f;
  f.printf("@[<v 2>a@ b");
  EXPECT_EQ(f.contents(), "a\n  b");
  // The flush closed the box: this hint is outside it.
  f.printf("@ c@]");
  EXPECT_EQ(f.take_contents(), "a\n  b\nc");
  EXPECT_EQ(f.take_contents(), "");
  // Unbalanced closes are ignored.
  EXPECT_EQ(pp::spf("a@]@]b"), "ab");
}

TEST(Engine, ManyClosedBoxesAndLongStreams) {
  pp::Formatter f;
  for (int k = 0; k < 10000; ++k) f.printf("@[<hov 2>item%d;@ @]", k);
  std::string out = f.take_contents();
  EXPECT_EQ(out.substr(0, 12), "item0; item1");
  for (std::size_t start = 0; start < out.size();) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    EXPECT_LE(end - start, 78u);
    start = end + 1;
  }
}

TEST(Engine, PendingTextIsKeptWhileTheQueueIsLong) {
  // Zero-width texts pile up behind a box of unknown width; after a break the
  // queue still holds a box and texts, and the texts already laid out are
  // dropped from the engine's store.
  pp::Formatter f;
  const std::string big(1000, 'b');
  f.open_hovbox(0);
  for (int k = 0; k < 100; ++k) f.print_as(0, big);
  f.string(std::string(77, 'z'));
  f.space();
  f.open_box(pp::Box::b, 0);
  f.string("");
  f.string("w");
  f.open_tag("red");
  for (int k = 0; k < 100; ++k) f.print_as(0, big);
  f.close_tag();
  f.close_box();
  f.close_box();
  std::string expected;
  for (int k = 0; k < 100; ++k) expected += big;
  expected += std::string(77, 'z') + "\nw";
  for (int k = 0; k < 100; ++k) expected += big;
  EXPECT_EQ(f.take_contents(), expected);
}

TEST(Engine, Tags) {
  {
    Color_switch on(true);
    pp::Formatter f;
    f.set_tags(true);
    f.printf("@{<red>x@}");
    EXPECT_EQ(f.take_contents(), "\x1b[31mx\x1b[0m");
    f.printf("@{<Red>a@{<blue>b@}c@}");
    EXPECT_EQ(f.take_contents(), "\x1b[31;1ma\x1b[34mb\x1b[31;1mc\x1b[0m");
    f.printf("@{<black>k@}@{<White>w@}@{<foo>z@}");
    EXPECT_EQ(f.take_contents(), "\x1b[30mk\x1b[0m\x1b[37;1mw\x1b[0mz");
    // Tags take no room: this fits a margin of 10.
    f.set_margin(10);
    f.printf("@[<hov>@{<green>aaaa@}@ bbbb@]");
    EXPECT_EQ(f.take_contents(), "\x1b[32maaaa\x1b[0m bbbb");
    // A formatter without tag handling prints the content only.
    pp::Formatter g;
    g.printf("@{<red>x@}");
    EXPECT_EQ(g.take_contents(), "x");
  }
  Color_switch off(false);
  pp::Formatter f;
  f.set_tags(true);
  f.printf("@{<Red>Error@}:@ x");
  EXPECT_EQ(f.take_contents(), "Error:\nx");
}

TEST(Engine, Sink) {
  std::string got;
  pp::Formatter f(
      [](void* ctx, std::string_view text) { *static_cast<std::string*>(ctx) += text; }, &got);
  f.printf("@[<2>a@ b");
  EXPECT_EQ(got, "");
  f.printf("@]@.");
  EXPECT_EQ(got, "a b\n");
  f.printf("x%!");
  EXPECT_EQ(got, "a b\nx");
}

TEST(Format, Conversions) {
  EXPECT_EQ(pp::spf("%d|%i|%Ld|%d", 42, -7, std::numeric_limits<std::int64_t>::min(), std::int64_t{0}),
            "42|-7|-9223372036854775808|0");
  EXPECT_EQ(pp::spf("%u|%x|%X|%o", std::numeric_limits<std::uint64_t>::max(), 255, 255, 8),
            "18446744073709551615|ff|FF|10");
  EXPECT_EQ(pp::spf("%02d-%03d|%5d|%-4d|", 5, 7, 42, 1), "05-007|   42|1   |");
  EXPECT_EQ(pp::spf("%.3f|%.1f|%g|%e", 1.0, 0.25, 0.5, 1.0), "1.000|0.2|0.5|1.000000e+00");
  EXPECT_EQ(pp::spf("%5s|%-5s|%s", "ab", std::string("cd"), std::string_view("ef")), "   ab|cd   |ef");
  EXPECT_EQ(pp::spf("%b %B", true, false), "true false");
  EXPECT_EQ(pp::spf("%c%c", 'x', 'y'), "xy");
  EXPECT_EQ(pp::spf("%C %C %C %C", 'a', '\'', '\n', '\xff'), "'a' '\\'' '\\n' '\\255'");
  EXPECT_EQ(pp::spf("%s", static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(pp::spf("%,x%%"), "x%");
  EXPECT_EQ(pp::spf("%LdL", std::int64_t{3}), "3L");
}

TEST(Format, SizedArguments) {
  pp::Formatter f;
  f.set_margin(11);
  f.printf("@[<hov>aaaaaaaa@ @<1>%s@]", "xyz");
  EXPECT_EQ(f.take_contents(), "aaaaaaaa xyz");
  f.printf("@[<hov>aaaaaaaa@ %s@]", "xyz");
  EXPECT_EQ(f.take_contents(), "aaaaaaaa\nxyz");
  // A two-byte letter declared one column wide, as in "%a@<1>\xcf\x89%a".
  f.printf("@[<hov>aaaaaa@ %d@<1>\xcf\x89%d@]", 2, 3);
  EXPECT_EQ(f.take_contents(), "aaaaaa 2\xcf\x89" "3");
  // The size applies to the next item only.
  f.printf("@[<hov>aaaaaaaa@ @<1>%d@]", 123);
  EXPECT_EQ(f.take_contents(), "aaaaaaaa\n123");
}

TEST(Format, QuotedStrings) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", "\"\""},
      {"plain text ~", "\"plain text ~\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\r\b", "\"\\n\\t\\r\\b\""},
      {std::string("\0\x01\x1f", 3), "\"\\000\\001\\031\""},
      {"\x7f\x80\xff", "\"\\127\\128\\255\""},
      {"\xc3\xa9", "\"\\195\\169\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pp::spf("%S", c.in), c.out);
    EXPECT_EQ(pp::quoted_string(c.in), c.out);
  }
  EXPECT_EQ(pp::spf("%8S|", std::string("ab")), "    \"ab\"|");
}

namespace {
struct Point {
  int x, y;
};
void pp_point(pp::Formatter& f, const Point& p) { f.printf("@[<hov 1>(%d,@ %d)@]", p.x, p.y); }
}  // namespace

TEST(Format, Printers) {
  Point p{1, 2};
  EXPECT_EQ(pp::spf("<%a>", pp_point, p), "<(1, 2)>");
  EXPECT_EQ(pp::spf("<%a>", &pp_point, p), "<(1, 2)>");
  auto lam = [](pp::Formatter& f, const std::vector<int>& xs) {
    f.printf("[@[");
    pp::pp_list(f, [](pp::Formatter& g) { g.printf(";@ "); },
                [](pp::Formatter& g, int x) { g.printf("%d", x); }, xs);
    f.printf("@]]");
  };
  EXPECT_EQ(pp::spf("%a and %a", lam, std::vector<int>{1, 2, 3}, pp_point, p), "[1; 2; 3] and (1, 2)");
  EXPECT_EQ(pp::spf("%t!", [](pp::Formatter& f) { f.string("hi"); }), "hi!");
  EXPECT_EQ(pp::show(pp_point, p), "(1, 2)");
  EXPECT_EQ(pp::asprintf("%s=%a", "p", pp_point, p), "p=(1, 2)");
  EXPECT_EQ(pp::show(pp::pp_int, std::int64_t{-3}), "-3");
}

TEST(Format, CheckedAtCompileTime) {
  constexpr unsigned classes[] = {pp::detail::cls_int, pp::detail::cls_string};
  static_assert((pp::detail::check_format("%d@;<1 2>%s@.", classes, 2), true));
  static_assert(pp::detail::parse_item("@[<hv 2>", 0).box == pp::Box::hv);
  static_assert(pp::detail::parse_item("@[<hv 2>", 0).a == 2);
  static_assert(pp::detail::parse_item("@[<v2>", 0).a == 2);
  static_assert(pp::detail::parse_item("@[", 0).box == pp::Box::b);
}

TEST(Format, BadRuntimeFormats) {
  const char* bad[] = {"@x", "@", "@[<foo>", "@[<2", "@[<2 3>", "%q", "%", "%l", "@;<1", "@;<a b>",
                       "@<x>", "@<1", "@{<red", "%d", "%s %s", "%a"};
  for (const char* fmt : bad) {
    pp::Formatter f;
    EXPECT_THROW(f.printf(pp::runtime(fmt)), std::invalid_argument) << fmt;
    EXPECT_EQ(f.take_contents(), "") << fmt;
  }
  pp::Formatter f;
  EXPECT_THROW(f.printf(pp::runtime("ok %d"), std::string("x")), std::invalid_argument);
  EXPECT_THROW(f.printf(pp::runtime("ok %s"), 1), std::invalid_argument);
  EXPECT_THROW(f.printf(pp::runtime("%d"), 1, 2), std::invalid_argument);
  EXPECT_THROW(f.printf(pp::runtime("%a"), 1, 2), std::invalid_argument);
  EXPECT_EQ(f.take_contents(), "");
  try {
    f.printf(pp::runtime("ab@x"));
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "unknown directive at character 2 of format \"ab@x\"");
  }
  f.printf(pp::runtime("fine %d"), 3);
  EXPECT_EQ(f.take_contents(), "fine 3");
}

namespace {
// A function taking a format and its arguments, as other modules write them.
template <class... Args>
std::string bracketed(pp::format_string<Args...> fmt, Args&&... args) {
  return "[" + pp::spf(fmt, args...) + "]";
}
template <class... Args>
std::string wrapped(pp::format_string<Args...> fmt, const Args&... args) {
  return bracketed(fmt, args...);
}
}  // namespace

TEST(Format, PassedThroughFunctions) {
  int n = 3;
  const std::string s = "x";
  EXPECT_EQ(bracketed("%d %s %a", n, s, pp_point, Point{1, 2}), "[3 x (1, 2)]");
  EXPECT_EQ(wrapped("%d@ %S", 4, std::string("y")), "[4\n\"y\"]");
}

namespace {
// A structured-error report, printed with the same formats as the error module.
void pp_text(pp::Formatter& f, const std::string& s) {
  f.printf("@[<v>");
  std::size_t start = 0;
  bool first = true;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string::npos) nl = s.size();
    if (!first) f.printf("@,");
    first = false;
    f.string(std::string_view(s).substr(start, nl - start));
    start = nl + 1;
  }
  f.printf("@]");
}
void pp_message(pp::Formatter& f, const std::string& msg) { f.printf("@[<v>%a%t@]", pp_text, msg, [](pp::Formatter&) {}); }
void pp_stack(pp::Formatter& f, const std::vector<std::string>& stack) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    f.printf("@ %s@,@[<hv2>@{<Blue>Context@}:@ %a@]", std::string(76, '-'), pp_message, *it);
}
std::string show_error(bool tags, const std::string& msg, const std::vector<std::string>& stack) {
  pp::Formatter f;
  f.set_tags(tags);
  f.printf("@[<v>@[<v2>@{<Red>Error@}%s:@ %a@]%a@]", pp::spf("@[<2>{ Kind.name =@ %S@ }@]", "Timeout"),
           pp_message, msg, pp_stack, stack);
  return f.take_contents();
}
}  // namespace

TEST(Engine, ErrorReportLayout) {
  const std::string dashes(76, '-');
  EXPECT_EQ(show_error(false, "took too long", {"while loading"}),
            "Error{ Kind.name = \"Timeout\" }:\n  took too long\n" + dashes + "\nContext: while loading");
  EXPECT_EQ(show_error(false, "two\nlines", {}), "Error{ Kind.name = \"Timeout\" }:\n  two\n  lines");
  Color_switch on(true);
  EXPECT_EQ(show_error(true, "took too long", {"while loading"}),
            "\x1b[31;1mError\x1b[0m{ Kind.name = \"Timeout\" }:\n  took too long\n" + dashes +
                "\n\x1b[34;1mContext\x1b[0m: while loading");
  EXPECT_EQ(show_error(false, "x", {}), "Error{ Kind.name = \"Timeout\" }:\n  x");
}
