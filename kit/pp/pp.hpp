// The pretty-printing engine.
//
// A `Formatter` lays out nested boxes of text within a right margin (default
// 78 columns, maximum indentation 68).  Material is queued as tokens (texts,
// break hints, box openings and ends, tags) whose widths become known as the
// boxes and hints that contain them close; the queue is laid out as soon as
// the head's width is known or the pending material no longer fits on the
// line.  Box kinds:
//   h    never breaks;
//   v    breaks every hint;
//   hv   breaks every hint or none (when the whole box fits on the line);
//   hov  fills lines, breaking a hint only when what follows does not fit;
//   b    the default ("@["), like hov but also breaks a hint when breaking
//        moves the line to the left of where the line in progress is
//        indented, and never breaks a hint that stands at the start of a
//        fresh line.
//
// Printers.  A printer of T is any callable `void(Formatter&, const T&)`.
//
// Formats.  `f.printf(fmt, args...)` interprets a format text:
//   "@[" "@[<2>" "@[<hov 1>" "@[<hv 2>" "@[<v 2>" "@[<h>" "@[<b 2>"
//                      open a box (kind and indentation; "@[" is <b 0>)
//   "@]"               close the innermost box (ignored when none is open)
//   "@ "  "@,"         break hint of one space / of none
//   "@;"  "@;<n m>"    break hint of n spaces and offset m (default 1 0)
//   "@\n"              forced newline
//   "@."               close all boxes, end the line and flush
//   "@?"               flush
//   "@<n>"             the next literal text or "%s" counts as n columns
//   "@{<name>" "@}"    open / close a tag (colours, see below)
//   "@@" "@%"          a literal "@" / "%"
//   "%s"  string-like argument (std::string, std::string_view, const char*)
//   "%S"  the same, quoted with OCaml-style escapes (\" \\ \n \t \r \b \ddd)
//   "%d" "%i" "%u" "%x" "%X" "%o" (also with l, n or L: "%Ld") integers
//   "%F"  a float as "%.12g", "." appended when the text has none of . e E;
//         nan, infinity, neg_infinity
//   "%f" "%e" "%g" "%E" "%G"   C float conversions
//   "%b" "%B"  a bool as true / false;  "%c" a char;  "%C" a quoted char
//   "%a"  two arguments: a printer and the value it prints
//   "%t"  one argument: a callable `void(Formatter&)`
//   "%!"  flush;  "%%" a literal "%";  "%,"  nothing
// Flags "-", "0", "+", " ", "#", a width and a precision may stand between
// "%" and the conversion letter ("%02d", "%.3f", "%-8s").
//
// A format given as a literal is checked at compile time against the argument
// types: an unknown directive or a mismatched argument is a compile error
// (the error names a function such as `format_error_argument_mismatch`).  A
// format built at run time is passed as `pp::runtime(text)` and checked when
// used; a bad one throws std::invalid_argument before anything is printed.
//
// Example:
//   f.printf("@[<2>(Some@ %a@])", pp_expr, e);
//   std::string s = pp::spf("%s = %d", name, 42);
//   std::string t = pp::show(pp_expr, e);
//
// Note: the whole text sits in an outermost hov box whose width is never
// known before the final flush, so a break hint outside every box of the
// caller's breaks at that flush: spf("a@ b") is "a\nb", spf("@[a@ b@]") is
// "a b".  Closing a box when none is open does nothing.  A printer given by
// the name of an overloaded function or of a template must be wrapped in a
// lambda.
//
// Colour.  One process-wide switch (`set_color_enabled`, off by default).  A
// formatter with tag handling on (`set_tags(true)`) renders a tag named black,
// red, green, yellow, blue, magenta, cyan or white as ESC [3k m (k = 0..7), a
// capitalised name (Red) as ESC [3k;1m, and closing a tag restores the
// enclosing tag's sequence or writes ESC [0m; with the switch off, or tag
// handling off, a tag prints only its content.  Tags have no width.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/pp/escape.hpp"

namespace orvanekit::pp {

class Formatter;

enum class Box : std::uint8_t { h, v, hv, hov, b };

template <class P, class T>
concept Printer = std::invocable<const P&, Formatter&, const T&>;

// The process-wide colour switch.
void set_color_enabled(bool on) noexcept;
bool color_enabled() noexcept;

// A format text known only at run time.
struct runtime_format {
  std::string_view str;
};
inline runtime_format runtime(std::string_view s) noexcept { return {s}; }

// Conversions, usable on their own.
// escaped_string (%S without the quotes) and quoted_string (%S): kit/pp/escape.hpp
std::string float_text(double x);                // %F

namespace detail {

// ---------------------------------------------------------------------------
// Scanning format texts (shared by the compile-time check and the printer).

enum class Item_kind : std::uint8_t {
  literal,        // text [begin, end)
  open_box,       // box, a = indentation
  close_box,
  brk,            // a = spaces, b = offset
  force_newline,
  flush_newline,
  flush,
  open_tag,       // name [begin, end)
  close_tag,
  magic_size,     // a = size
  conv,           // conversion, see Conv
  error,
};

enum class Err : std::uint8_t {
  none,
  unknown_directive,
  bad_box,
  bad_break,
  bad_size,
  bad_tag,
  bad_conversion,
};

struct Conv {
  char conv = 0;     // d i u x X o s S c C f F e E g G b B a t ! % ,
  char length = 0;   // 0, 'l', 'n' or 'L'
  bool minus = false, zero = false, plus = false, space = false, hash = false;
  int width = -1;
  int precision = -1;
};

struct Item {
  Item_kind kind = Item_kind::error;
  Err err = Err::none;
  Box box = Box::b;
  int a = 0, b = 0;
  std::size_t begin = 0, end = 0;  // text or tag name
  std::size_t next = 0;            // where the next item starts
  Conv conv{};
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads an optional-minus integer at s[i..]; returns false when none.
constexpr bool scan_int(std::string_view s, std::size_t& i, int& out) {
  std::size_t j = i;
  bool neg = false;
  if (j < s.size() && s[j] == '-') {
    neg = true;
    ++j;
  }
  if (j >= s.size() || !is_digit(s[j])) return false;
  long v = 0;
  while (j < s.size() && is_digit(s[j])) {
    v = v * 10 + (s[j] - '0');
    if (v > 1000000000L) return false;
    ++j;
  }
  out = static_cast<int>(neg ? -v : v);
  i = j;
  return true;
}

constexpr Item make_error(Err e, std::size_t at) {
  Item it;
  it.kind = Item_kind::error;
  it.err = e;
  it.begin = at;
  it.next = at;
  return it;
}

// The box description between "<" and ">": blanks, an optional kind word, blanks,
// an optional integer, blanks.
constexpr bool parse_box_spec(std::string_view spec, Box& box, int& indent) {
  std::size_t i = 0;
  while (i < spec.size() && is_blank(spec[i])) ++i;
  std::size_t ws = i;
  while (i < spec.size() && spec[i] >= 'a' && spec[i] <= 'z') ++i;
  std::string_view word = spec.substr(ws, i - ws);
  while (i < spec.size() && is_blank(spec[i])) ++i;
  indent = 0;
  if (i < spec.size() && (spec[i] == '-' || is_digit(spec[i]))) {
    if (!scan_int(spec, i, indent)) return false;
  }
  while (i < spec.size() && is_blank(spec[i])) ++i;
  if (i != spec.size()) return false;
  if (word.empty() || word == "b") box = Box::b;
  else if (word == "h") box = Box::h;
  else if (word == "v") box = Box::v;
  else if (word == "hv") box = Box::hv;
  else if (word == "hov") box = Box::hov;
  else return false;
  return true;
}

constexpr Item parse_at(std::string_view s, std::size_t pos) {
  // s[pos] == '@'
  Item it;
  std::size_t i = pos + 1;
  if (i >= s.size()) return make_error(Err::unknown_directive, pos);
  char c = s[i];
  it.next = i + 1;
  switch (c) {
    case '[': {
      it.kind = Item_kind::open_box;
      it.box = Box::b;
      it.a = 0;
      if (i + 1 < s.size() && s[i + 1] == '<') {
        std::size_t close = s.find('>', i + 2);
        if (close == std::string_view::npos) return make_error(Err::bad_box, pos);
        if (!parse_box_spec(s.substr(i + 2, close - (i + 2)), it.box, it.a))
          return make_error(Err::bad_box, pos);
        it.next = close + 1;
      }
      return it;
    }
    case ']': it.kind = Item_kind::close_box; return it;
    case ' ': it.kind = Item_kind::brk; it.a = 1; it.b = 0; return it;
    case ',': it.kind = Item_kind::brk; it.a = 0; it.b = 0; return it;
    case ';': {
      it.kind = Item_kind::brk;
      it.a = 1;
      it.b = 0;
      if (i + 1 < s.size() && s[i + 1] == '<') {
        std::size_t j = i + 2;
        while (j < s.size() && is_blank(s[j])) ++j;
        if (!scan_int(s, j, it.a)) return make_error(Err::bad_break, pos);
        while (j < s.size() && is_blank(s[j])) ++j;
        if (j < s.size() && s[j] != '>') {
          if (!scan_int(s, j, it.b)) return make_error(Err::bad_break, pos);
          while (j < s.size() && is_blank(s[j])) ++j;
        }
        if (j >= s.size() || s[j] != '>') return make_error(Err::bad_break, pos);
        it.next = j + 1;
      }
      return it;
    }
    case '\n': it.kind = Item_kind::force_newline; return it;
    case '.': it.kind = Item_kind::flush_newline; return it;
    case '?': it.kind = Item_kind::flush; return it;
    case '}': it.kind = Item_kind::close_tag; return it;
    case '{': {
      it.kind = Item_kind::open_tag;
      it.begin = it.end = i + 1;
      if (i + 1 < s.size() && s[i + 1] == '<') {
        std::size_t close = s.find('>', i + 2);
        if (close == std::string_view::npos) return make_error(Err::bad_tag, pos);
        it.begin = i + 2;
        it.end = close;
        it.next = close + 1;
      }
      return it;
    }
    case '<': {
      std::size_t j = i + 1;
      while (j < s.size() && is_blank(s[j])) ++j;
      if (!scan_int(s, j, it.a) || it.a < 0) return make_error(Err::bad_size, pos);
      while (j < s.size() && is_blank(s[j])) ++j;
      if (j >= s.size() || s[j] != '>') return make_error(Err::bad_size, pos);
      it.kind = Item_kind::magic_size;
      it.next = j + 1;
      return it;
    }
    case '@':
    case '%':
      it.kind = Item_kind::literal;
      it.begin = i;
      it.end = i + 1;
      return it;
    default: return make_error(Err::unknown_directive, pos);
  }
}

constexpr Item parse_percent(std::string_view s, std::size_t pos) {
  // s[pos] == '%'
  Item it;
  it.kind = Item_kind::conv;
  Conv& cv = it.conv;
  std::size_t i = pos + 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '-') cv.minus = true;
    else if (c == '0') cv.zero = true;
    else if (c == '+') cv.plus = true;
    else if (c == ' ') cv.space = true;
    else if (c == '#') cv.hash = true;
    else break;
  }
  if (i < s.size() && is_digit(s[i])) {
    if (!scan_int(s, i, cv.width)) return make_error(Err::bad_conversion, pos);
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    cv.precision = 0;
    if (i < s.size() && is_digit(s[i]) && !scan_int(s, i, cv.precision))
      return make_error(Err::bad_conversion, pos);
  }
  if (i >= s.size()) return make_error(Err::bad_conversion, pos);
  char c = s[i];
  if (c == 'l' || c == 'n' || c == 'L') {
    if (i + 1 < s.size()) {
      char d = s[i + 1];
      if (d == 'd' || d == 'i' || d == 'u' || d == 'x' || d == 'X' || d == 'o') {
        cv.length = c;
        cv.conv = d;
        it.next = i + 2;
        return it;
      }
    }
    return make_error(Err::bad_conversion, pos);
  }
  switch (c) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
    case 's': case 'S': case 'c': case 'C':
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
    case 'b': case 'B': case 'a': case 't': case '!': case '%': case ',':
      cv.conv = c;
      it.next = i + 1;
      return it;
    default: return make_error(Err::bad_conversion, pos);
  }
}

// The item that starts at `pos` (pos < s.size()).
constexpr Item parse_item(std::string_view s, std::size_t pos) {
  char c = s[pos];
  if (c == '@') return parse_at(s, pos);
  if (c == '%') return parse_percent(s, pos);
  Item it;
  it.kind = Item_kind::literal;
  it.begin = pos;
  std::size_t i = pos;
  while (i < s.size() && s[i] != '@' && s[i] != '%') ++i;
  it.end = i;
  it.next = i;
  return it;
}

// Argument classes.
enum : unsigned {
  cls_int = 1u,
  cls_float = 2u,
  cls_bool = 4u,
  cls_char = 8u,
  cls_string = 16u,
  cls_printer_next = 32u,  // invocable as (Formatter&, const next argument&)
  cls_printer = 64u,       // invocable as (Formatter&)
};

// What a conversion needs of its argument (0: takes none).
constexpr unsigned conv_needs(char conv) {
  switch (conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': return cls_int;
    case 's': case 'S': return cls_string;
    case 'c': case 'C': return cls_char;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': return cls_float;
    case 'b': case 'B': return cls_bool;
    case 'a': return cls_printer_next;
    case 't': return cls_printer;
    default: return 0;
  }
}

// Reported failures.  Not constexpr: reaching one while checking a literal
// format at compile time is a compile error that names the function.
[[noreturn]] void format_error_bad_directive(std::string_view fmt, std::size_t pos, Err e);
[[noreturn]] void format_error_too_few_arguments(std::string_view fmt, std::size_t pos);
[[noreturn]] void format_error_too_many_arguments(std::string_view fmt);
[[noreturn]] void format_error_argument_mismatch(std::string_view fmt, std::size_t pos);

constexpr void check_format(std::string_view s, const unsigned* classes, std::size_t n) {
  std::size_t pos = 0, arg = 0;
  while (pos < s.size()) {
    Item it = parse_item(s, pos);
    if (it.kind == Item_kind::error) format_error_bad_directive(s, pos, it.err);
    if (it.kind == Item_kind::conv) {
      unsigned need = conv_needs(it.conv.conv);
      if (need != 0) {
        std::size_t take = need == cls_printer_next ? 2 : 1;
        if (arg + take > n) format_error_too_few_arguments(s, pos);
        if ((classes[arg] & need) == 0) format_error_argument_mismatch(s, pos);
        arg += take;
      }
    }
    pos = it.next;
  }
  if (arg != n) format_error_too_many_arguments(s);
}

template <std::size_t I, class T, class... Ts>
struct nth_type : nth_type<I - 1, Ts...> {};
template <class T, class... Ts>
struct nth_type<0, T, Ts...> {
  using type = T;
};

template <class A>
constexpr unsigned scalar_class() {
  if constexpr (std::is_function_v<A>) {
    return 0;
  } else if constexpr (std::is_same_v<std::remove_cv_t<A>, bool>) {
    return cls_bool;
  } else if constexpr (std::is_same_v<std::remove_cv_t<A>, char>) {
    return cls_char;
  } else if constexpr (std::is_integral_v<A>) {
    return cls_int;
  } else if constexpr (std::is_floating_point_v<A>) {
    return cls_float;
  } else if constexpr (std::is_convertible_v<const A&, std::string_view>) {
    return cls_string;
  } else {
    return 0;
  }
}

template <std::size_t I, class... Args>
constexpr unsigned arg_class() {
  using A = typename nth_type<I, Args...>::type;
  unsigned c = scalar_class<A>();
  if constexpr (I + 1 < sizeof...(Args)) {
    using N = typename nth_type<I + 1, Args...>::type;
    if constexpr (std::is_invocable_v<const A&, Formatter&, const N&>) c |= cls_printer_next;
  }
  if constexpr (std::is_invocable_v<const A&, Formatter&>) c |= cls_printer;
  return c;
}

template <class... Args, std::size_t... I>
constexpr std::array<unsigned, sizeof...(Args) + 1> arg_classes(std::index_sequence<I...>) {
  return {arg_class<I, Args...>()..., 0u};
}

// One argument, type-erased, on the stack.
struct Arg {
  unsigned cls = 0;
  bool is_unsigned = false;
  union {
    std::int64_t i;
    std::uint64_t u;
    double f;
    bool b;
    char c;
  };
  std::string_view s{};
  const void* obj = nullptr;           // the argument object
  void (*fn)() = nullptr;              // the argument, when it is a function
  void (*call_next)(Formatter&, const Arg& printer, const Arg& value) = nullptr;
  void (*call_alone)(Formatter&, const Arg& printer) = nullptr;
  Arg() : i(0) {}
};

template <class A>
decltype(auto) printer_of(const Arg& p) {
  if constexpr (std::is_function_v<A>) return reinterpret_cast<A*>(p.fn);
  else return *static_cast<const A*>(p.obj);
}

template <class A, class N>
void call_next_thunk(Formatter& f, const Arg& p, const Arg& v) {
  printer_of<A>(p)(f, *static_cast<const N*>(v.obj));
}

template <class A>
void call_alone_thunk(Formatter& f, const Arg& p) {
  printer_of<A>(p)(f);
}

template <std::size_t I, class... Args, class A>
Arg make_arg(const A& a) {
  Arg r;
  r.cls = arg_class<I, Args...>();
  if constexpr (std::is_function_v<A>) {
    r.fn = reinterpret_cast<void (*)()>(&a);
  } else {
    r.obj = static_cast<const void*>(std::addressof(a));
    if constexpr (std::is_same_v<A, bool>) {
      r.b = a;
    } else if constexpr (std::is_same_v<A, char>) {
      r.c = a;
    } else if constexpr (std::is_integral_v<A>) {
      if constexpr (std::is_unsigned_v<A>) {
        r.u = static_cast<std::uint64_t>(a);
        r.is_unsigned = true;
      } else {
        r.i = static_cast<std::int64_t>(a);
      }
    } else if constexpr (std::is_floating_point_v<A>) {
      r.f = static_cast<double>(a);
    } else if constexpr (std::is_pointer_v<A> && std::is_convertible_v<const A&, std::string_view>) {
      r.s = a == nullptr ? std::string_view() : std::string_view(a);
    } else if constexpr (std::is_convertible_v<const A&, std::string_view>) {
      r.s = std::string_view(a);
    }
  }
  if constexpr (I + 1 < sizeof...(Args)) {
    using N = typename nth_type<I + 1, Args...>::type;
    if constexpr (std::is_invocable_v<const A&, Formatter&, const N&>) r.call_next = &call_next_thunk<A, N>;
  }
  if constexpr (std::is_invocable_v<const A&, Formatter&>) r.call_alone = &call_alone_thunk<A>;
  return r;
}

}  // namespace detail

// A format text checked against its arguments' types.
template <class... Args>
class basic_format_string {
 public:
  template <class S>
    requires std::convertible_to<const S&, std::string_view>
  consteval basic_format_string(const S& s) : str_(s) {  // NOLINT: implicit on purpose
    constexpr auto classes = detail::arg_classes<Args...>(std::index_sequence_for<Args...>{});
    detail::check_format(str_, classes.data(), sizeof...(Args));
  }
  basic_format_string(runtime_format r) : str_(r.str) {  // NOLINT
    constexpr auto classes = detail::arg_classes<Args...>(std::index_sequence_for<Args...>{});
    detail::check_format(str_, classes.data(), sizeof...(Args));
  }
  // From a format checked for other (compatible) argument types; the
  // arguments are checked again when it is printed.
  template <class... Other>
  basic_format_string(const basic_format_string<Other...>& o) noexcept : str_(o.get()) {}  // NOLINT
  constexpr std::string_view get() const noexcept { return str_; }

 private:
  std::string_view str_;
};

// A function that takes a format and its arguments declares them as
//   template <class... Args> void f(pp::format_string<Args...> fmt, const Args&... args)
// and passes them on with `printf(fmt, args...)` / `spf(fmt, args...)`.
template <class... Args>
using format_string = basic_format_string<std::type_identity_t<std::remove_cvref_t<Args>>...>;

class Formatter {
 public:
  // Receives laid-out text when the formatter flushes (and when its buffer grows
  // large); the formatter's buffer is then emptied.
  using Sink = void (*)(void* ctx, std::string_view text);

  // A formatter writing into its own buffer.
  Formatter();
  // A formatter handing its text to `sink`.
  Formatter(Sink sink, void* ctx);
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;
  Formatter(Formatter&&) noexcept = default;
  Formatter& operator=(Formatter&&) noexcept = default;
  ~Formatter();

  // Settings.  Changing them resets pending material (set them first).
  void set_margin(int n);
  int margin() const noexcept { return static_cast<int>(margin_); }
  void set_max_indent(int n);
  int max_indent() const noexcept { return static_cast<int>(max_indent_); }
  // Whether a pair of settings is valid: max_indent >= 2, margin > max_indent
  // and margin < 1000000010.
  static bool check_geometry(int max_indent, int margin) noexcept;
  // Sets both; throws std::invalid_argument for an invalid pair.
  void set_geometry(int max_indent, int margin);
  // Sets both when the pair is valid, else changes nothing.
  void safe_set_geometry(int max_indent, int margin) noexcept;
  // Tag (colour) handling; off by default.
  void set_tags(bool on) noexcept { mark_tags_ = on; }
  bool tags() const noexcept { return mark_tags_; }

  // Boxes.
  void open_box(Box kind, int indent = 0);
  void open_hbox() { open_box(Box::h, 0); }
  void open_vbox(int indent = 0) { open_box(Box::v, indent); }
  void open_hvbox(int indent = 0) { open_box(Box::hv, indent); }
  void open_hovbox(int indent = 0) { open_box(Box::hov, indent); }
  void close_box();

  // Text.
  void string(std::string_view s);
  void print_as(int size, std::string_view s);  // text counted as `size` columns
  void char_(char c);
  void int_(std::int64_t n);
  void bool_(bool b) { string(b ? "true" : "false"); }

  // Break hints: `width` spaces when not broken; on a new line, `offset` is
  // added to the box's indentation.
  void print_break(int width, int offset);
  void space() { print_break(1, 0); }
  void cut() { print_break(0, 0); }
  void force_newline();

  // Lays out everything pending (closing open boxes) / the same and a newline.
  void flush();
  void print_newline();

  // Tags.
  void open_tag(std::string_view name);
  void close_tag();

  template <class... Args>
  void printf(format_string<Args...> fmt, const Args&... args) {
    print_with(fmt.get(), std::index_sequence_for<Args...>{}, args...);
  }

  // Flushes and returns the text written so far (buffer formatters).
  const std::string& contents();
  // Flushes, returns the text and empties the buffer.
  std::string take_contents();
  // Empties the buffer (pending material is kept).
  void clear_buffer() noexcept { buf_.clear(); }

  // The engine's interpreter of format texts, over type-erased arguments.
  void vprint(std::string_view fmt, const detail::Arg* args, std::size_t nargs);

 private:
  template <class... Args, std::size_t... I>
  void print_with(std::string_view fmt, std::index_sequence<I...>, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      vprint(fmt, nullptr, 0);
    } else {
      const detail::Arg arr[] = {detail::make_arg<I, Args...>(args)...};
      vprint(fmt, arr, sizeof...(Args));
    }
  }

  enum class Tok : std::uint8_t { text, brk, begin, end, newline, open_tag, close_tag };
  // Box kinds as laid out: `fits` is a box found narrow enough to print flat.
  enum class Layout : std::uint8_t { h, v, hv, hov, b, fits };

  struct Token {
    Tok kind;
    Box box;
    std::int64_t size;    // negative: not known yet
    std::int64_t length;  // width it adds to the line when printed flat
    std::int64_t a, b;    // box indentation; break spaces and offset
    std::size_t text_off, text_len;  // into the text pool (absolute offsets)
  };
  struct Scan_elem {
    std::int64_t left_total;
    std::uint64_t seq;  // token sequence number (no_token for the bottom)
    Tok kind;
  };
  struct Format_elem {
    Layout kind;
    std::int64_t width;
  };

  void rinit();
  void init_scan_stack();
  void enqueue(const Token& t);
  void enqueue_text(std::size_t pool_start, std::int64_t size);
  void advance_left();
  void format_token(const Token& t, std::int64_t size);
  void set_size(bool is_break);
  void scan_push(bool is_break, const Token& t);
  void open_box_gen(int indent, Box kind);
  void flush_queue(bool newline);
  void break_new_line(std::int64_t offset, std::int64_t width);
  void break_same_line(std::int64_t width);
  void force_break_line();
  void set_min_space_left(std::int64_t n);
  void out(std::string_view s);
  void out_spaces(std::int64_t n);
  void out_newline();
  void deliver();
  std::string_view pool_text(const Token& t) const;
  void print_conv(const detail::Conv& cv, const detail::Arg* args, std::size_t& argi, int magic);

  // Output.
  std::string buf_;
  Sink sink_ = nullptr;
  void* sink_ctx_ = nullptr;

  // Engine state.
  std::deque<Token> queue_;
  std::uint64_t head_seq_ = 0;  // sequence number of queue_.front()
  std::string pool_;            // texts of queued tokens
  std::size_t pool_base_ = 0;   // absolute offset of pool_[0]
  std::vector<Scan_elem> scan_;
  std::vector<Format_elem> format_;
  std::vector<std::string_view> marks_;  // sequences written by open tags
  std::int64_t margin_ = 78;
  std::int64_t min_space_left_ = 10;
  std::int64_t max_indent_ = 68;
  std::int64_t space_left_ = 78;
  std::int64_t current_indent_ = 0;
  bool is_new_line_ = true;
  std::int64_t left_total_ = 1;
  std::int64_t right_total_ = 1;
  int curr_depth_ = 0;
  bool mark_tags_ = false;
};

// A formatter writing to a C stream (flushed on "@." / "@?" / flush()).
Formatter file_formatter(std::FILE* f);

// Prints the format into a fresh buffer formatter and returns the flushed text.
template <class... Args>
std::string spf(format_string<Args...> fmt, const Args&... args) {
  Formatter f;
  f.printf(fmt, args...);
  return f.take_contents();
}

template <class... Args>
std::string asprintf(format_string<Args...> fmt, const Args&... args) {
  Formatter f;
  f.printf(fmt, args...);
  return f.take_contents();
}

// The text a printing step writes: `print(f)` on a fresh formatter with the
// default settings (margin 78, maximum indentation 68), flushed without a
// final newline.  For printers that take more than the formatter and the
// value, e.g. `render([&](Formatter& f) { pp_pair(pp_a, pp_b, f, p); })`.
template <class F>
  requires std::invocable<const F&, Formatter&>
std::string render(const F& print) {
  Formatter f;
  print(f);
  return f.take_contents();
}

// A value's text through its printer, as `render` writes it.
template <class T, class P>
  requires Printer<P, T>
std::string show(const P& printer, const T& v) {
  return render([&](Formatter& f) { printer(f, v); });
}

// Printers of common shapes.
inline void pp_string(Formatter& f, const std::string& s) { f.string(s); }
inline void pp_int(Formatter& f, const std::int64_t& n) { f.int_(n); }
inline void pp_bool(Formatter& f, const bool& b) { f.bool_(b); }

// Items of a range, each by `item`, with `sep(f)` between two consecutive ones.
template <class Range, class Sep, class Item>
void pp_list(Formatter& f, const Sep& sep, const Item& item, const Range& xs) {
  bool first = true;
  for (const auto& x : xs) {
    if (!first) sep(f);
    first = false;
    item(f, x);
  }
}

}  // namespace orvanekit::pp
