// The JSON text writer: compact and pretty forms, written from a stream of
// events (`Writer`), so that a producer needs no value tree; a value tree is
// written by feeding its events with an explicit stack, at any depth.  Text
// goes into one growing buffer; with a sink, the buffer is handed over in
// chunks of about 64 KiB.
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/json/event_tape.hpp"
#include "kit/json/json.hpp"

namespace orvanekit::json {

namespace {

// ---- Output buffer ----

constexpr std::size_t kChunk = std::size_t{1} << 16;

// A text that has at least `kPadded` bytes readable from its start, whatever
// its length: the quoted texts of a tape's slots.  One no longer than that is
// copied into the output as one block of `kPadded` bytes, two 16-byte moves
// inline, where a copy of its own length is a call to memcpy.  The compact
// replay copies a slot's text for most keys and names it writes: with a call
// for each, the whole run of bench/large_artifacts.py's 100,000-region
// decomposition in function mode took about 83 M instructions (1.3 %) more
// (valgrind --tool=cachegrind).  32 bytes hold any slot's text quoted (up to
// 16 bytes and the quotes) unless it has escapes.
constexpr std::size_t kPadded = 32;
struct Padded_text {
  const char* data;
  std::size_t size;
  // For the writer's own calls, which take any text.
  operator std::string_view() const { return {data, size}; }
};

// Copies `t` to `d`, which has room for `kPadded` bytes or `t.size`, the more.
// Always inlined, so that the block is two moves in the replay's loop.
[[gnu::always_inline]] inline void copy_padded(char* d, Padded_text t) {
  if (t.size <= kPadded)
    std::memcpy(d, t.data, kPadded);
  else
    std::memcpy(d, t.data, t.size);
}

// A growing byte buffer written through raw pointers: callers reserve their
// worst case once and write without further checks.  With a sink, full
// chunks are handed over between values.
class Out {
 public:
  // A buffer of its own, empty until used.
  Out() : sink_(nullptr), len_(0) {}
  explicit Out(Sink* sink, std::string init = std::string())
      : sink_(sink), buf_(std::move(init)), len_(buf_.size()) {
    buf_.resize(std::max(len_ + 256, sink_ ? kChunk + 8192 : std::size_t{4096}));
  }
  [[gnu::always_inline]] char* reserve(std::size_t n) {
    if (buf_.size() - len_ < n) grow(n);
    return buf_.data() + len_;
  }
  void advance(std::size_t n) { len_ += n; }
  [[gnu::always_inline]] void push_back(char c) {
    *reserve(1) = c;
    ++len_;
  }
  [[gnu::always_inline]] void append(const char* p, std::size_t n) {
    std::memcpy(reserve(n), p, n);
    len_ += n;
  }
  [[gnu::always_inline]] void append(Padded_text t) {
    copy_padded(reserve(t.size + kPadded), t);
    len_ += t.size;
  }
  void append(const std::string& s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    std::memset(reserve(n), c, n);
    len_ += n;
  }
  // Hands a full chunk to the sink.
  [[gnu::always_inline]] void maybe_flush() {
    if (sink_ && len_ >= kChunk) flush();
  }
  void flush() {
    if (sink_ && len_ > 0) {
      flushed_ += len_;
      sink_->write(buf_.data(), len_);
      len_ = 0;
    }
  }
  // Absolute position in the whole text.
  std::size_t pos() const { return flushed_ + len_; }
  // The text not yet handed over.
  const char* data() const { return buf_.data(); }
  std::size_t size() const { return len_; }
  // Forgets the text, keeping the room.
  void clear() {
    len_ = 0;
    flushed_ = 0;
  }
  void swap(Out& other) noexcept {
    std::swap(sink_, other.sink_);
    buf_.swap(other.buf_);
    std::swap(len_, other.len_);
    std::swap(flushed_, other.flushed_);
  }
  std::string take() {
    buf_.resize(len_);
    return std::move(buf_);
  }

 private:
  [[gnu::noinline]] void grow(std::size_t n) { buf_.resize(std::max(buf_.size() * 2, len_ + n)); }

  Sink* sink_;
  std::string buf_;
  std::size_t len_;
  std::size_t flushed_ = 0;
};

// ---- Strings ----

// Byte classes for escaping.
enum : unsigned char {
  kClean = 0,  // written as is
  kShort = 1,  // \" \\ \b \f \n \r \t
  kCtrl = 2,   // \u00xx
  kHigh = 3,   // start of a multi-byte sequence, or a stray byte
};

struct Byte_classes {
  unsigned char cls[256];
  char short_letter[256];
  constexpr Byte_classes() : cls(), short_letter() {
    for (int c = 0; c < 256; ++c) {
      cls[c] = kClean;
      short_letter[c] = 0;
      if (c < 0x20 || c == 0x7f) cls[c] = kCtrl;
      if (c >= 0x80) cls[c] = kHigh;
    }
    const char pairs[][2] = {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                             {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
    for (const auto& p : pairs) {
      auto c = static_cast<unsigned char>(p[0]);
      cls[c] = kShort;
      short_letter[c] = p[1];
    }
  }
};
constexpr Byte_classes kBytes;

// Length of the well-formed UTF-8 sequence starting at s[i] (a byte >= 0x80),
// or 0 when the byte does not start one.
inline std::size_t utf8_length(const unsigned char* s, std::size_t i, std::size_t n) {
  unsigned char b0 = s[i];
  auto cont = [&](std::size_t k, unsigned char lo, unsigned char hi) {
    return i + k < n && s[i + k] >= lo && s[i + k] <= hi;
  };
  if (b0 >= 0xc2 && b0 <= 0xdf) return cont(1, 0x80, 0xbf) ? 2 : 0;
  if (b0 >= 0xe0 && b0 <= 0xef) {
    unsigned char lo = b0 == 0xe0 ? 0xa0 : 0x80;
    unsigned char hi = b0 == 0xed ? 0x9f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) ? 3 : 0;
  }
  if (b0 >= 0xf0 && b0 <= 0xf4) {
    unsigned char lo = b0 == 0xf0 ? 0x90 : 0x80;
    unsigned char hi = b0 == 0xf4 ? 0x8f : 0xbf;
    return cont(1, lo, hi) && cont(2, 0x80, 0xbf) && cont(3, 0x80, 0xbf) ? 4 : 0;
  }
  return 0;
}

constexpr char kHex[] = "0123456789abcdef";

// Escapes s[i..stop) into dst, which has room for 6 * (stop - i + 3) bytes;
// a multi-byte sequence that starts before `stop` is taken whole (it may run
// up to 3 bytes past it).  Returns the end of what was written.
char* escape_block(char* dst, const unsigned char* s, std::size_t& i, std::size_t stop, std::size_t n) {
  while (i < stop) {
    std::size_t run = i;
    while (run < stop && kBytes.cls[s[run]] == kClean) ++run;
    if (run > i) {
      std::memcpy(dst, s + i, run - i);
      dst += run - i;
      i = run;
      if (i == stop) break;
    }
    unsigned char c = s[i];
    switch (kBytes.cls[c]) {
      case kShort:
        dst[0] = '\\';
        dst[1] = kBytes.short_letter[c];
        dst += 2;
        ++i;
        break;
      case kCtrl:
        std::memcpy(dst, "\\u00", 4);
        dst[4] = kHex[c >> 4];
        dst[5] = kHex[c & 15];
        dst += 6;
        ++i;
        break;
      default: {
        std::size_t len = utf8_length(s, i, n);
        if (len == 0) {
          std::memcpy(dst, "\\u00", 4);
          dst[4] = kHex[c >> 4];
          dst[5] = kHex[c & 15];
          dst += 6;
          ++i;
        } else {
          std::memcpy(dst, s + i, len);
          dst += len;
          i += len;
        }
      }
    }
  }
  return dst;
}

// Writes `sv` quoted.  Clean runs are copied in bulk; well-formed UTF-8 passes
// through; control bytes, 0x7f and bytes outside well-formed UTF-8 become
// \u00xx.  Long strings go in blocks, so the reserve stays small.
void quote_into(Out& out, std::string_view sv) {
  constexpr std::size_t kBlock = 4096;
  const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
  const std::size_t n = sv.size();
  if (n <= kBlock) {
    char* start = out.reserve(6 * (n + 3) + 2);
    char* d = start;
    *d++ = '"';
    // Most strings are short and clean: copied as they are looked at.
    std::size_t i = 0;
    while (i < n && kBytes.cls[s[i]] == kClean) {
      d[i] = static_cast<char>(s[i]);
      ++i;
    }
    d += i;
    if (i < n) d = escape_block(d, s, i, n, n);
    *d++ = '"';
    out.advance(static_cast<std::size_t>(d - start));
    return;
  }
  out.push_back('"');
  std::size_t i = 0;
  while (i < n) {
    std::size_t stop = std::min(n, i + kBlock);
    char* start = out.reserve(6 * (stop - i + 3));
    char* d = escape_block(start, s, i, stop, n);
    out.advance(static_cast<std::size_t>(d - start));
    out.maybe_flush();
  }
  out.push_back('"');
}

// ---- Numbers ----

// Writes the float text into buf (at least 32 bytes); returns its length.
std::size_t float_chars(char* buf, double d) {
  if (std::isnan(d)) {
    std::memcpy(buf, "NaN", 3);
    return 3;
  }
  if (std::isinf(d)) {
    if (d > 0) {
      std::memcpy(buf, "Infinity", 8);
      return 8;
    }
    std::memcpy(buf, "-Infinity", 9);
    return 9;
  }
  auto r = std::to_chars(buf, buf + 31, d, std::chars_format::general, 16);
  std::size_t len = static_cast<std::size_t>(r.ptr - buf);
  double back = 0;
  auto p = std::from_chars(buf, buf + len, back);
  bool same;
  if (p.ec == std::errc()) {
    same = back == d;
  } else {
    buf[len] = '\0';
    same = std::strtod(buf, nullptr) == d;
  }
  if (!same) {
    r = std::to_chars(buf, buf + 31, d, std::chars_format::general, 17);
    len = static_cast<std::size_t>(r.ptr - buf);
  }
  bool only_digits = true;
  for (std::size_t k = 0; k < len; ++k) {
    char c = buf[k];
    if (!((c >= '0' && c <= '9') || c == '-')) {
      only_digits = false;
      break;
    }
  }
  if (only_digits) {
    buf[len++] = '.';
    buf[len++] = '0';
  }
  return len;
}

std::size_t int_chars(char* buf, std::int64_t i) {
  auto r = std::to_chars(buf, buf + 24, i);
  return static_cast<std::size_t>(r.ptr - buf);
}

// ---- Writing from events ----

enum class Kind : std::uint8_t { Scalar, Key, Begin_list, Begin_assoc, End };

// ---- Misuse ----

// Every way the events can fail to make one value of the announced sizes.
enum class Misuse : std::uint8_t {
  Second_value,
  More_elements,
  More_members,
  Value_without_key,
  Key_outside_object,
  Unbalanced_end,
  Fewer_elements,
  Incomplete_value,
};

[[noreturn, gnu::cold, gnu::noinline]] void misuse(Misuse m) {
  const char* what = "";
  switch (m) {
    case Misuse::Second_value: what = "a second value"; break;
    case Misuse::More_elements: what = "more elements than announced"; break;
    case Misuse::More_members: what = "more members than announced"; break;
    case Misuse::Value_without_key: what = "a member value without a key"; break;
    case Misuse::Key_outside_object: what = "a key outside an object"; break;
    case Misuse::Unbalanced_end: what = "unbalanced end"; break;
    case Misuse::Fewer_elements: what = "fewer elements than announced"; break;
    case Misuse::Incomplete_value: what = "incomplete value"; break;
  }
  throw common::Invalid_argument(std::string("JSON writer: ") + what);
}

// The count of one open array or object.  The compact form, the pretty form
// written directly and the pretty form's held events all keep their
// containers in these and check each event with the functions below, so each
// misuse is detected in one place.
struct Count {
  std::size_t n;           // elements (or members) announced
  std::size_t next;        // elements started
  bool is_list;
  bool after_key = false;  // an object's key is written, its value not yet
  bool empty = false;      // written whole as [] or {} when it opened (pretty, direct)
};

// The value at the top: there is only one.
inline void count_root(bool& done) {
  if (done) misuse(Misuse::Second_value);
  done = true;
}

// A value inside `c`: an array's element, or the value of the member whose
// key came last.  Returns whether a comma goes before it.
[[gnu::always_inline]] inline bool count_value(Count& c) {
  if (c.next == c.n && (c.is_list || c.empty)) misuse(Misuse::More_elements);
  if (c.is_list) return c.next++ > 0;
  if (!c.after_key) misuse(Misuse::Value_without_key);
  c.after_key = false;
  return false;
}

// A key inside `c` (null at the top).  Returns whether a comma goes before it.
[[gnu::always_inline]] inline bool count_key(Count* c) {
  if (!c || c->is_list || c->after_key || c->empty) misuse(Misuse::Key_outside_object);
  if (c->next == c->n) misuse(Misuse::More_members);
  c->after_key = true;
  return c->next++ > 0;
}

// The end of `c` (null at the top).
[[gnu::always_inline]] inline void count_end(const Count* c, bool is_list) {
  if (!c || c->is_list != is_list) misuse(Misuse::Unbalanced_end);
  if (c->next != c->n || c->after_key) misuse(Misuse::Fewer_elements);
}

}  // namespace

// The state of one writer.  The compact form writes every event at once.
//
// The pretty form must know, when an array or object opens, whether its
// one-line form fits in the rest of the line.  Instead of measuring ahead, it
// holds the events of the outermost container whose fate is still open (with
// the texts of their scalars and keys) and adds up their one-line width.  The
// container fits if it closes within its room: it is written on one line.  It
// breaks as soon as the width passes the room: its bracket is written and the
// held events are fed again, one level deeper, each on a fresh line.  What is
// held never exceeds about one line, so the layout stays linear in the size of
// the text and needs no look at the source of the events.
class Writer::Impl {
 public:
  Impl(Sink* sink, bool pretty, const Pretty_options& opts)
      : out_(sink),
        pretty_(pretty),
        width_(opts.width < 0 ? 0 : static_cast<std::size_t>(opts.width)),
        step_(opts.indent < 0 ? 0 : static_cast<std::size_t>(opts.indent)),
        max_indent_(opts.max_indent < 0 ? 0 : static_cast<std::size_t>(opts.max_indent)),
        held_text_() {}

  Out& out() { return out_; }
  bool pretty() const { return pretty_; }

  // ---- The compact form's events ----
  //
  // The events' own compact branches below call these; a tape's replay into
  // a compact writer calls them from its loop, where they are inlined.

  template <class Render>
  [[gnu::always_inline]] void compact_scalar(Render render) {
    compact_element();
    render(out_);
  }
  [[gnu::always_inline]] void compact_quoted_key(std::string_view q) {
    compact_key();
    char* p = out_.reserve(q.size() + 1);
    std::memcpy(p, q.data(), q.size());
    p[q.size()] = ':';
    out_.advance(q.size() + 1);
  }
  [[gnu::always_inline]] void compact_quoted_key(Padded_text q) {
    compact_key();
    char* p = out_.reserve(q.size + kPadded + 1);
    copy_padded(p, q);
    p[q.size] = ':';
    out_.advance(q.size + 1);
  }
  [[gnu::always_inline]] void compact_begin(bool is_list, std::size_t n) {
    compact_element();
    out_.push_back(is_list ? '[' : '{');
    cstack_.push_back({{n, 0, is_list}});
  }
  [[gnu::always_inline]] void compact_end(bool is_list) {
    count_end(open_frame(), is_list);
    out_.push_back(is_list ? ']' : '}');
    cstack_.pop_back();
  }

  // ---- Events ----

  template <class Render>
  void scalar(Render render) {
    if (!pretty_) return compact_scalar(render);
    if (!holding_) {
      pretty_element();
      render(out_);
      out_.maybe_flush();
      return;
    }
    std::size_t off = held_text_.size();
    render(held_text_);
    hold(Kind::Scalar, 0, off, held_text_.size() - off);
  }

  // A key already quoted.
  void quoted_key(std::string_view q) {
    if (!pretty_) return compact_quoted_key(q);
    if (!holding_) {
      direct(Kind::Key, 0, q.data(), q.size(), {});
      return;
    }
    std::size_t off = held_text_.size();
    held_text_.append(q.data(), q.size());
    hold(Kind::Key, 0, off, q.size());
  }

  void key(std::string_view k) {
    if (!pretty_) {
      compact_key();
      quote_into(out_, k);
      out_.push_back(':');
      return;
    }
    if (!holding_) {
      direct(Kind::Key, 0, nullptr, 0, k);
      return;
    }
    std::size_t off = held_text_.size();
    quote_into(held_text_, k);
    hold(Kind::Key, 0, off, held_text_.size() - off);
  }

  void begin(bool is_list, std::size_t n) {
    if (!pretty_) return compact_begin(is_list, n);
    Kind k = is_list ? Kind::Begin_list : Kind::Begin_assoc;
    if (!holding_)
      direct(k, n, nullptr, 0, {});
    else
      hold(k, n, held_text_.size(), 0);
  }

  void end(bool is_list) {
    if (!pretty_) return compact_end(is_list);
    if (!holding_)
      direct(Kind::End, is_list ? 1 : 0, nullptr, 0, {});
    else
      hold(Kind::End, is_list ? 1 : 0, held_text_.size(), 0);
  }

  void finish() {
    if (!root_done_ || !cstack_.empty() || !pstack_.empty() || holding_) misuse(Misuse::Incomplete_value);
    out_.flush();
  }

 private:
  // A container being written.
  struct Frame : Count {
    std::size_t indent = 0;  // pretty: indentation of the line it opened on
  };

  // One held event; its text is held_text_[off, off + len).
  struct Held {
    Kind kind;
    bool sep;  // ", " comes before it on one line
    std::size_t n;  // Begin: elements; End: 1 for an array, 0 for an object
    std::size_t off;
    std::size_t len;
    bool empty;  // End: closes an empty container
  };

  // The innermost container being written, or null at the top.
  Frame* open_frame() { return cstack_.empty() ? nullptr : &cstack_.back(); }

  // ---- Compact form ----

  // Before a value: the comma and the count of its array, or the check that
  // its object's key came first.
  [[gnu::always_inline]] void compact_element() {
    if (cstack_.empty()) {
      count_root(root_done_);
      return;
    }
    Frame& f = cstack_.back();
    if (count_value(f)) out_.push_back(',');
    if (f.is_list) out_.maybe_flush();
  }

  [[gnu::always_inline]] void compact_key() {
    if (count_key(open_frame())) out_.push_back(',');
    out_.maybe_flush();
  }

  // ---- Pretty form ----

  std::size_t column() const { return out_.pos() - line_start_; }

  // Starts a line indented `indent` columns, but never deeper than the
  // maximum indentation: past it, nested levels stay at that column.
  void newline(std::size_t indent) {
    indent = std::min(indent, max_indent_);
    out_.push_back('\n');
    line_start_ = out_.pos();
    out_.append(indent, ' ');
    line_indent_ = indent;
  }

  // Before a value written directly: the comma and the line of an array's
  // element.  Returns whether a comma will follow the value.
  bool pretty_element() {
    if (cstack_.empty()) {
      count_root(root_done_);
      return false;
    }
    Frame& f = cstack_.back();
    if (count_value(f)) out_.push_back(',');
    if (f.is_list) {
      out_.maybe_flush();
      newline(f.indent + step_);
    }
    return f.next < f.n;
  }

  // An event while nothing is held.
  void direct(Kind kind, std::size_t n, const char* text, std::size_t len, std::string_view key_text) {
    switch (kind) {
      case Kind::Scalar:
        pretty_element();
        out_.append(text, len);
        return;
      case Kind::Key: {
        Frame* f = open_frame();
        if (count_key(f)) out_.push_back(',');
        out_.maybe_flush();
        newline(f->indent + step_);
        if (text)
          out_.append(text, len);
        else
          quote_into(out_, key_text);
        out_.append(": ", 2);
        return;
      }
      case Kind::Begin_list:
      case Kind::Begin_assoc: {
        bool is_list = kind == Kind::Begin_list;
        bool trailing = pretty_element();
        if (n == 0) {
          out_.append(is_list ? "[]" : "{}", 2);
          cstack_.push_back({{0, 0, is_list, false, true}, 0});
          return;
        }
        std::size_t col = column();
        std::size_t need = trailing ? 1 : 0;
        room_ = col + need <= width_ ? width_ - col - need : 0;
        holding_ = true;
        held_width_ = 2;
        held_.push_back({kind, false, n, held_text_.size(), 0, false});
        pstack_.push_back({n, 0, is_list});
        return;
      }
      case Kind::End: {
        bool is_list = n == 1;
        count_end(open_frame(), is_list);
        Frame f = cstack_.back();
        cstack_.pop_back();
        if (f.empty) return;
        newline(f.indent);
        out_.push_back(is_list ? ']' : '}');
        return;
      }
    }
  }

  // An event while a container's fate is open; its text, if any, is
  // held_text_[off, off + len) (already there, or to be copied there from
  // `src`).
  void hold(Kind kind, std::size_t n, std::size_t off, std::size_t len, const char* src = nullptr) {
    // Holding means the outermost held container is still open.
    Count& top = pstack_.back();
    bool sep = false;
    std::size_t delta = 0;
    bool empty = false;
    switch (kind) {
      case Kind::Key:
        sep = count_key(&top);
        delta = len + 2;
        break;
      case Kind::Scalar:
      case Kind::Begin_list:
      case Kind::Begin_assoc:
        sep = count_value(top);
        delta = kind == Kind::Scalar ? len : 2;
        break;
      case Kind::End:
        count_end(&top, n == 1);
        empty = top.n == 0;
        delta = empty ? 0 : 2;
        break;
    }
    if (sep) delta += 2;
    if (held_width_ + delta > room_) {
      // Too wide: the outermost held container breaks.  The event that
      // tipped it is fed again after the held ones.
      break_held(kind, n, off, len, src);
      return;
    }
    held_width_ += delta;
    if (src) {
      off = held_text_.size();
      held_text_.append(src, len);
    }
    held_.push_back({kind, sep, n, off, len, empty});
    if (kind == Kind::Begin_list || kind == Kind::Begin_assoc) {
      pstack_.push_back({n, 0, kind == Kind::Begin_list});
    } else if (kind == Kind::End) {
      pstack_.pop_back();
      if (pstack_.empty()) write_held_flat();
    }
  }

  // The held container fits: its one-line form.
  void write_held_flat() {
    const char* base = held_text_.data();
    for (const Held& h : held_) {
      if (h.sep) out_.append(", ", 2);
      switch (h.kind) {
        case Kind::Scalar: out_.append(base + h.off, h.len); break;
        case Kind::Key:
          out_.append(base + h.off, h.len);
          out_.append(": ", 2);
          break;
        case Kind::Begin_list: out_.append(h.n == 0 ? "[]" : "[ ", 2); break;
        case Kind::Begin_assoc: out_.append(h.n == 0 ? "{}" : "{ ", 2); break;
        case Kind::End:
          if (!h.empty) out_.append(h.n == 1 ? " ]" : " }", 2);
          break;
      }
    }
    release_held();
    out_.maybe_flush();
  }

  void release_held() {
    holding_ = false;
    held_.clear();
    held_text_.clear();
    pstack_.clear();
  }

  // The held container breaks: its bracket now, then the held events again
  // and the event that did not fit (text at `off` in the held text, or at
  // `src`).
  void break_held(Kind kind, std::size_t n, std::size_t off, std::size_t len, const char* src) {
    std::vector<Held> events;
    Out text;
    events.swap(held_);
    text.swap(held_text_);
    if (!spare_events_.empty()) {
      held_.swap(spare_events_.back());
      spare_events_.pop_back();
    }
    if (!spare_texts_.empty()) {
      held_text_.swap(spare_texts_.back());
      spare_texts_.pop_back();
    }
    holding_ = false;
    pstack_.clear();

    const Held& first = events.front();
    bool is_list = first.kind == Kind::Begin_list;
    out_.push_back(is_list ? '[' : '{');
    cstack_.push_back({{first.n, 0, is_list}, line_indent_});
    for (std::size_t i = 1; i < events.size(); ++i) {
      const Held& h = events[i];
      feed(h.kind, h.n, text.data() + h.off, h.len);
    }
    feed(kind, n, src ? src : text.data() + off, len);

    events.clear();
    text.clear();
    spare_events_.push_back(std::move(events));
    spare_texts_.push_back(std::move(text));
  }

  // An event with its text at `text`, outside the held text.
  void feed(Kind kind, std::size_t n, const char* text, std::size_t len) {
    if (holding_) {
      hold(kind, n, 0, len, text);
      return;
    }
    direct(kind, n, text, len, {});
  }

  Out out_;
  bool pretty_;
  std::size_t width_;
  std::size_t step_;
  std::size_t max_indent_;
  bool root_done_ = false;
  std::vector<Frame> cstack_;  // containers being written (broken ones, in the pretty form)
  std::size_t line_start_ = 0;
  std::size_t line_indent_ = 0;

  bool holding_ = false;
  std::size_t room_ = 0;        // room of the outermost held container
  std::size_t held_width_ = 0;  // one-line width of the held events
  std::vector<Held> held_;
  Out held_text_;
  std::vector<Count> pstack_;
  std::vector<std::vector<Held>> spare_events_;
  std::vector<Out> spare_texts_;
};

Writer::Writer(Sink& sink) : impl_(std::make_unique<Impl>(&sink, false, Pretty_options{})) {}
Writer::Writer(Sink& sink, const Pretty_options& opts) : impl_(std::make_unique<Impl>(&sink, true, opts)) {}
Writer::~Writer() = default;

void Writer::null() {
  impl_->scalar([](Out& o) { o.append("null", 4); });
}
void Writer::bool_(bool b) {
  impl_->scalar([b](Out& o) { b ? o.append("true", 4) : o.append("false", 5); });
}
void Writer::int_(std::int64_t i) {
  impl_->scalar([i](Out& o) { o.advance(int_chars(o.reserve(24), i)); });
}
void Writer::intlit(std::string_view text) {
  impl_->scalar([text](Out& o) { o.append(text.data(), text.size()); });
}
void Writer::float_(double d) {
  impl_->scalar([d](Out& o) { o.advance(float_chars(o.reserve(40), d)); });
}
void Writer::string(std::string_view s) {
  impl_->scalar([s](Out& o) { quote_into(o, s); });
}
void Writer::quoted_string(std::string_view q) {
  impl_->scalar([q](Out& o) { o.append(q.data(), q.size()); });
}
void Writer::quoted_key(std::string_view q) { impl_->quoted_key(q); }
void Writer::begin_list(std::size_t n) { impl_->begin(true, n); }
void Writer::end_list() { impl_->end(true); }
void Writer::begin_assoc(std::size_t n) { impl_->begin(false, n); }
void Writer::key(std::string_view k) { impl_->key(k); }
void Writer::end_assoc() { impl_->end(false); }
void Writer::finish() { impl_->finish(); }

namespace {

// Feeds a value tree to a writer, with an explicit stack so that any depth
// is fine.
void write_tree(Writer& w, const t& root) {
  struct Frame {
    const t* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  auto value = [&](const t& v) {
    switch (v.tag()) {
      case Tag::Null: w.null(); break;
      case Tag::Bool: w.bool_(v.get_bool()); break;
      case Tag::Int: w.int_(v.get_int()); break;
      case Tag::Intlit: w.intlit(v.get_intlit()); break;
      case Tag::Float: w.float_(v.get_float()); break;
      case Tag::String: w.string(v.get_string()); break;
      case Tag::List:
        w.begin_list(v.get_list().size());
        stack.push_back({&v, 0});
        break;
      case Tag::Assoc:
        w.begin_assoc(v.get_assoc().size());
        stack.push_back({&v, 0});
        break;
    }
  };
  value(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const t& node = *f.node;
    if (node.is_list()) {
      const array& a = node.get_list();
      if (f.next == a.size()) {
        stack.pop_back();
        w.end_list();
        continue;
      }
      value(a[f.next++]);  // may grow `stack`; `f` is not used after
    } else {
      const object& o = node.get_assoc();
      if (f.next == o.size()) {
        stack.pop_back();
        w.end_assoc();
        continue;
      }
      const field& m = o[f.next++];
      w.key(m.key);
      value(m.value);
    }
  }
  w.finish();
}

}  // namespace

void String_sink::write(const char* data, std::size_t size) { text.append(data, size); }

void Fd_sink::write(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t k = ::write(fd_, data, size);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw common::Sys_error(std::strerror(errno));
    }
    data += k;
    size -= static_cast<std::size_t>(k);
  }
}

std::string compact_string(const t& v) {
  String_sink s;
  write_compact(s, v);
  return std::move(s.text);
}

void write_compact(Sink& sink, const t& v) {
  Writer w(sink);
  write_tree(w, v);
}

std::string pretty_string(const t& v, const Pretty_options& opts) {
  String_sink s;
  write_pretty(s, v, opts);
  return std::move(s.text);
}

void write_pretty(Sink& sink, const t& v, const Pretty_options& opts) {
  Writer w(sink, opts);
  write_tree(w, v);
}

// ---- Replaying an event tape ----

namespace {
// The texts of a tape's slots as the writer quotes them, quoted once each
// time a slot takes a text: what the tape's replay hands to `quoted_string`
// and `quoted_key`, padded for the compact replay's block copy.  The loop
// reads a slot's text from `views_`, a table of its own beside the buffers:
// through an `Out` it takes the index scaled by the buffer's size and two
// loads more.  The table is on the heap, not in the replay's frame: g++
// leaves a loop whose frame grows by 4 KiB out of `Event_tape::replay`, and
// the compact writer's state, then reached through a reference, is loaded
// again at every event (36 M instructions, 0.6 %, more in the whole run of
// bench/large_artifacts.py's 100,000-region decomposition in function mode).
class Quoted_slots {
 public:
  // A slot not set yet (a tape never names one) reads as the empty text.
  explicit Quoted_slots(std::size_t n) : texts_(n), views_(n, Padded_text{kNone, 0}) {}
  Padded_text set(unsigned char i, std::string_view text) {
    Out& q = texts_[i];
    q.clear();
    quote_into(q, text);
    q.reserve(kPadded);  // the padding, readable
    return views_[i] = {q.data(), q.size()};
  }
  Padded_text get(unsigned char i) const { return views_[i]; }

 private:
  static constexpr char kNone[kPadded] = {};
  std::vector<Out> texts_;
  std::vector<Padded_text> views_;
};

// A compact writer's state seen through the writer's own event names, each
// step inlined: the tape's replay loop feeds it as it would feed the writer.
class Compact_steps {
 public:
  explicit Compact_steps(Writer::Impl& w) : w_(w) {}
  void null() { w_.compact_scalar([](Out& o) { o.append("null", 4); }); }
  void bool_(bool b) { w_.compact_scalar([b](Out& o) { b ? o.append("true", 4) : o.append("false", 5); }); }
  void int_(std::int64_t i) { w_.compact_scalar([i](Out& o) { o.advance(int_chars(o.reserve(24), i)); }); }
  void intlit(std::string_view s) { w_.compact_scalar([s](Out& o) { o.append(s.data(), s.size()); }); }
  void float_(double d) { w_.compact_scalar([d](Out& o) { o.advance(float_chars(o.reserve(40), d)); }); }
  void string(std::string_view s) { w_.compact_scalar([s](Out& o) { quote_into(o, s); }); }
  void quoted_string(Padded_text q) { w_.compact_scalar([q](Out& o) { o.append(q); }); }
  void begin_list(std::size_t n) { w_.compact_begin(true, n); }
  void end_list() { w_.compact_end(true); }
  void begin_assoc(std::size_t n) { w_.compact_begin(false, n); }
  void key(std::string_view k) { w_.key(k); }
  void quoted_key(Padded_text q) { w_.compact_quoted_key(q); }
  void end_assoc() { w_.compact_end(false); }

 private:
  Writer::Impl& w_;
};
}  // namespace

void Event_tape::replay(Writer& w) const {
  if (w.impl_->pretty()) return replay_into<Quoted_slots>(w);
  Compact_steps steps(*w.impl_);
  replay_into<Quoted_slots>(steps);
}

void Event_tape::replay_plain(Writer& w) const { replay_into<Quoted_slots>(w); }

// ---- Builder ----

void Value_builder::add(t v) {
  if (open_.empty()) {
    root_ = std::move(v);
    return;
  }
  Open& top = open_.back();
  if (top.value.is_list())
    top.value.get_list().push_back(std::move(v));
  else
    top.value.get_assoc().push_back(field{std::move(top.key), std::move(v)});
}

void Value_builder::begin_list(std::size_t n) {
  array a;
  a.reserve(n);
  open_.push_back({list(std::move(a)), {}});
}

void Value_builder::begin_assoc(std::size_t n) {
  object o;
  o.reserve(n);
  open_.push_back({assoc(std::move(o)), {}});
}

void Value_builder::close() {
  t v = std::move(open_.back().value);
  open_.pop_back();
  add(std::move(v));
}

std::string float_text(double d) {
  char buf[40];
  return std::string(buf, float_chars(buf, d));
}

void append_quoted(std::string& out, std::string_view s) {
  Out o(nullptr, std::move(out));
  quote_into(o, s);
  out = o.take();
}

}  // namespace orvanekit::json
