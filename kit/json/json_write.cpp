// The JSON text writer: compact and pretty forms.
//
// Both forms walk the tree with an explicit stack, so trees of any depth are
// written without deep recursion.  Text goes into one growing buffer; with a
// sink, the buffer is handed over in chunks of about 64 KiB.
//
// The pretty form decides, for each array or object, whether its one-line
// form fits in the rest of the line.  That measure stops as soon as the width
// passes the room left, so it costs at most about one line's worth of nodes,
// and the whole layout stays linear in the size of the output.
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"
#include "kit/json/json.hpp"

namespace orvanekit::json {

namespace {

// ---- Output buffer ----

constexpr std::size_t kChunk = std::size_t{1} << 16;

// A growing byte buffer written through raw pointers: callers reserve their
// worst case once and write without further checks.  With a sink, full
// chunks are handed over between values.
class Out {
 public:
  explicit Out(Sink* sink, std::string init = std::string())
      : sink_(sink), buf_(std::move(init)), len_(buf_.size()) {
    buf_.resize(std::max(len_ + 256, sink_ ? kChunk + 8192 : std::size_t{4096}));
  }
  char* reserve(std::size_t n) {
    if (buf_.size() - len_ < n) grow(n);
    return buf_.data() + len_;
  }
  void advance(std::size_t n) { len_ += n; }
  void push_back(char c) {
    *reserve(1) = c;
    ++len_;
  }
  void append(const char* p, std::size_t n) {
    std::memcpy(reserve(n), p, n);
    len_ += n;
  }
  void append(const std::string& s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    std::memset(reserve(n), c, n);
    len_ += n;
  }
  // Hands a full chunk to the sink.
  void maybe_flush() {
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
    std::size_t i = 0;
    d = escape_block(d, s, i, n, n);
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

// Width of the quoted form of `sv`, or some value above `budget` once it is
// known to exceed it.
std::size_t quoted_width(std::string_view sv, std::size_t budget) {
  const auto* s = reinterpret_cast<const unsigned char*>(sv.data());
  const std::size_t n = sv.size();
  std::size_t w = 2;
  std::size_t i = 0;
  while (i < n) {
    if (w > budget) return w;
    unsigned char c = s[i];
    switch (kBytes.cls[c]) {
      case kClean: ++w; ++i; break;
      case kShort: w += 2; ++i; break;
      case kCtrl: w += 6; ++i; break;
      default: {
        std::size_t len = utf8_length(s, i, n);
        if (len == 0) {
          w += 6;
          ++i;
        } else {
          w += len;
          i += len;
        }
      }
    }
  }
  return w;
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

void scalar_into(Out& out, const t& v) {
  switch (v.tag()) {
    case Tag::Null: out.append("null", 4); break;
    case Tag::Bool:
      if (v.get_bool())
        out.append("true", 4);
      else
        out.append("false", 5);
      break;
    case Tag::Int: out.advance(int_chars(out.reserve(24), v.get_int())); break;
    case Tag::Intlit: out.append(v.get_intlit()); break;
    case Tag::Float: out.advance(float_chars(out.reserve(40), v.get_float())); break;
    case Tag::String: quote_into(out, v.get_string()); break;
    default: break;
  }
}

std::size_t scalar_width(const t& v, std::size_t budget) {
  char buf[40];
  switch (v.tag()) {
    case Tag::Null: return 4;
    case Tag::Bool: return v.get_bool() ? 4 : 5;
    case Tag::Int: return int_chars(buf, v.get_int());
    case Tag::Intlit: return v.get_intlit().size();
    case Tag::Float: return float_chars(buf, v.get_float());
    case Tag::String: return quoted_width(v.get_string(), budget);
    default: return 0;
  }
}

std::size_t container_size(const t& v) {
  return v.is_list() ? v.get_list().size() : v.get_assoc().size();
}

// ---- Compact form ----

void compact(Out& out, const t& root) {
  struct Frame {
    const t* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  Out& b = out;
  auto value = [&](const t& v) {
    if (v.is_list() || v.is_assoc()) {
      b.push_back(v.is_list() ? '[' : '{');
      stack.push_back({&v, 0});
    } else {
      scalar_into(b, v);
    }
  };
  value(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const t& node = *f.node;
    bool is_list = node.is_list();
    std::size_t n = container_size(node);
    if (f.next == n) {
      b.push_back(is_list ? ']' : '}');
      stack.pop_back();
      continue;
    }
    if (f.next > 0) b.push_back(',');
    std::size_t i = f.next++;
    out.maybe_flush();
    if (is_list) {
      value(node.get_list()[i]);  // may grow `stack`; `f` is not used after
    } else {
      const field& m = node.get_assoc()[i];
      quote_into(b, m.key);
      b.push_back(':');
      value(m.value);
    }
  }
  out.flush();
}

// ---- Pretty form ----

class Pretty {
 public:
  Pretty(Out& out, const Pretty_options& opts)
      : out_(out),
        width_(opts.width < 0 ? 0 : static_cast<std::size_t>(opts.width)),
        step_(opts.indent < 0 ? 0 : static_cast<std::size_t>(opts.indent)),
        max_indent_(opts.max_indent < 0 ? 0 : static_cast<std::size_t>(opts.max_indent)) {}

  void run(const t& root) {
    value(root, false);
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      const t& node = *f.node;
      bool is_list = node.is_list();
      std::size_t n = container_size(node);
      std::size_t indent = f.indent;
      if (f.next == n) {
        stack_.pop_back();
        newline(indent);
        out_.push_back(is_list ? ']' : '}');
        continue;
      }
      if (f.next > 0) out_.push_back(',');
      std::size_t i = f.next++;
      bool trailing = f.next < n;
      out_.maybe_flush();
      newline(indent + step_);
      if (is_list) {
        value(node.get_list()[i], trailing);
      } else {
        const field& m = node.get_assoc()[i];
        quote_into(out_, m.key);
        out_.append(": ", 2);
        value(m.value, trailing);
      }
    }
    out_.flush();
  }

 private:
  struct Frame {
    const t* node;
    std::size_t next;
    std::size_t indent;  // indentation of the line on which it opened
  };

  std::size_t column() const { return out_.pos() - line_start_; }

  // Starts a line indented `indent` columns, but never deeper than the
  // maximum indentation: past it, nested levels stay at that column.
  void newline(std::size_t indent) {
    indent = std::min(indent, max_indent_);
    Out& b = out_;
    b.push_back('\n');
    line_start_ = out_.pos();
    b.append(indent, ' ');
    line_indent_ = indent;
  }

  // Writes `v` at the current position; `trailing` tells whether a comma
  // will follow it on the same line.
  void value(const t& v, bool trailing) {
    if (!(v.is_list() || v.is_assoc())) {
      scalar_into(out_, v);
      return;
    }
    if (container_size(v) == 0) {
      out_.append(v.is_list() ? "[]" : "{}", 2);
      return;
    }
    std::size_t col = column();
    std::size_t need = trailing ? 1 : 0;
    std::size_t room = col + need <= width_ ? width_ - col - need : 0;
    if (measure(v, room) <= room) {
      flat(v);
      return;
    }
    out_.push_back(v.is_list() ? '[' : '{');
    stack_.push_back({&v, 0, line_indent_});
  }

  // Width of the one-line form of `v`, or a value above `budget` once it is
  // known to exceed it.
  std::size_t measure(const t& v, std::size_t budget) {
    if (!(v.is_list() || v.is_assoc())) return scalar_width(v, budget);
    std::size_t n = container_size(v);
    if (n == 0) return 2;
    common::Depth_guard guard;
    // "[ " + elements joined by ", " + " ]"
    std::size_t w = 4 + 2 * (n - 1);
    if (w > budget) return w;
    if (v.is_list()) {
      for (const t& e : v.get_list()) {
        w += measure(e, budget - w);
        if (w > budget) return w;
      }
    } else {
      for (const field& m : v.get_assoc()) {
        w += quoted_width(m.key, budget - w) + 2;  // the key and ": "
        if (w > budget) return w;
        w += measure(m.value, budget - w);
        if (w > budget) return w;
      }
    }
    return w;
  }

  // The one-line form; only called on values that fit, so its depth is
  // bounded by the line width.
  void flat(const t& v) {
    Out& b = out_;
    if (!(v.is_list() || v.is_assoc())) {
      scalar_into(b, v);
      return;
    }
    if (container_size(v) == 0) {
      b.append(v.is_list() ? "[]" : "{}", 2);
      return;
    }
    common::Depth_guard guard;
    if (v.is_list()) {
      b.append("[ ", 2);
      bool first = true;
      for (const t& e : v.get_list()) {
        if (!first) b.append(", ", 2);
        first = false;
        flat(e);
      }
      b.append(" ]", 2);
    } else {
      b.append("{ ", 2);
      bool first = true;
      for (const field& m : v.get_assoc()) {
        if (!first) b.append(", ", 2);
        first = false;
        quote_into(b, m.key);
        b.append(": ", 2);
        flat(m.value);
      }
      b.append(" }", 2);
    }
  }

  Out& out_;
  std::size_t width_;
  std::size_t step_;
  std::size_t max_indent_;
  std::size_t line_start_ = 0;
  std::size_t line_indent_ = 0;
  std::vector<Frame> stack_;
};

}  // namespace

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
  Out out(nullptr);
  compact(out, v);
  return out.take();
}

void write_compact(Sink& sink, const t& v) {
  Out out(&sink);
  compact(out, v);
}

std::string pretty_string(const t& v, const Pretty_options& opts) {
  Out out(nullptr);
  Pretty(out, opts).run(v);
  return out.take();
}

void write_pretty(Sink& sink, const t& v, const Pretty_options& opts) {
  Out out(&sink);
  Pretty(out, opts).run(v);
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
