/*
 * A box-based pretty-printer. Print calls enqueue tokens for text, breaks, box ends, newlines and
 * tags, with lengths summed into right_total_. A scan stack remembers boxes and breaks whose size
 * is still unknown until set_size resolves them. advance_left takes tokens off the queue head once
 * they can be decided, and format_token lays each one out against a stack of box layouts, writing
 * into buf_. Texts live in pool_ under absolute offsets, and buf_ goes to an optional sink on
 * flush or once it grows large. vprint checks a whole format against its arguments before printing
 * any of it.
 */
#include "kit/pp/pp.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>


namespace orvanekit::pp {

namespace {

// A size that no real text reaches: an undecided token is laid out with this size, and flush_queue
// sets right_total_ to it so that every queued token is decided.
constexpr std::int64_t pp_infinity = 1000000010;
// The sequence number of the scan stack's bottom entry, which refers to no token.
constexpr std::uint64_t no_token = ~std::uint64_t{0};

std::atomic<bool> g_color{false};

// Clamps a size below pp_infinity, so 2000000000 becomes 1000000009.
std::int64_t pp_limit(std::int64_t n) { return n < pp_infinity ? n : pp_infinity - 1; }

// The SGR sequence a tag opens with, or "" for a name that is no colour.
std::string_view color_sequence(std::string_view name) {
  static constexpr std::string_view names[] = {"black", "red",     "green", "yellow",
                                               "blue",  "magenta", "cyan",  "white"};
  static constexpr std::string_view plain[] = {"\x1b[30m", "\x1b[31m", "\x1b[32m", "\x1b[33m",
                                               "\x1b[34m", "\x1b[35m", "\x1b[36m", "\x1b[37m"};
  static constexpr std::string_view bold[] = {"\x1b[30;1m", "\x1b[31;1m", "\x1b[32;1m", "\x1b[33;1m",
                                              "\x1b[34;1m", "\x1b[35;1m", "\x1b[36;1m", "\x1b[37;1m"};
  if (name.empty()) return {};
  // A capitalised name picks the bold sequence. Only the first letter is lowered, so "Red" matches
  // "red" but "RED" matches nothing and gets "".
  bool capital = name[0] >= 'A' && name[0] <= 'Z';
  for (std::size_t k = 0; k < 8; ++k) {
    std::string_view n = names[k];
    if (n.size() != name.size()) continue;
    char first = capital ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
    if (first == n[0] && name.substr(1) == n.substr(1)) return capital ? bold[k] : plain[k];
  }
  return {};
}

constexpr std::string_view sgr_reset = "\x1b[0m";

// Single quotes around the byte. A single quote gets a backslash, a double quote stays bare, and
// any other byte follows the string rule, so a newline gives '\n'.
void append_char_literal(std::string& out, char ch) {
  out += '\'';
  if (ch == '\'') out += "\\'";
  else if (ch == '"') out += '"';
  else append_escaped(out, std::string_view(&ch, 1));
  out += '\'';
}

// nan and the infinities are printed by name. Other values get 12 significant digits, plus a dot
// when there is no dot or exponent, so 3.0 gives "3." and 1e20 gives "1e+20".
void append_float_text(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
    return;
  }
  if (std::isinf(x)) {
    out += x > 0 ? "infinity" : "neg_infinity";
    return;
  }
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.12g", x);
  std::string_view t(buf, static_cast<std::size_t>(n));
  out += t;
  if (t.find_first_of(".eE") == std::string_view::npos) out += '.';
}

// A C format "%<flags><width>.<precision><length><conv>" for snprintf.
void c_format(char* spec, const detail::Conv& cv, const char* length, char conv) {
  // Flags go in a fixed order, and width and precision appear only when they are not negative.
  // Minus, width 8 and precision 3 with conversion f give "%-8.3f".
  char* p = spec;
  *p++ = '%';
  if (cv.minus) *p++ = '-';
  if (cv.zero) *p++ = '0';
  if (cv.plus) *p++ = '+';
  if (cv.space) *p++ = ' ';
  if (cv.hash) *p++ = '#';
  if (cv.width >= 0) p += std::snprintf(p, 12, "%d", cv.width);
  if (cv.precision >= 0) p += std::snprintf(p, 13, ".%d", cv.precision);
  while (*length) *p++ = *length++;
  *p++ = conv;
  *p = 0;
}

// Pads the text appended since `start` with spaces to the field width: after it when
// left-justified, before it otherwise. "ab" with width 5 becomes "   ab".
void pad(std::string& out, std::size_t start, const detail::Conv& cv) {
  std::size_t len = out.size() - start;
  if (cv.width < 0 || len >= static_cast<std::size_t>(cv.width)) return;
  std::size_t fill = static_cast<std::size_t>(cv.width) - len;
  if (cv.minus) out.append(fill, ' ');
  else out.insert(start, fill, ' ');
}

// Err::none and any value outside the cases fall back to the generic text.
const char* err_text(detail::Err e) {
  switch (e) {
    case detail::Err::unknown_directive: return "unknown directive";
    case detail::Err::bad_box: return "invalid box description";
    case detail::Err::bad_break: return "invalid break description";
    case detail::Err::bad_size: return "invalid size description";
    case detail::Err::bad_tag: return "invalid tag";
    case detail::Err::bad_conversion: return "invalid conversion";
    case detail::Err::none: break;
  }
  return "invalid format";
}

// Builds a message such as: missing argument at character 4 of format "...", with the format
// escaped.
[[noreturn]] void throw_format(std::string what, std::string_view fmt, std::size_t pos) {
  what += " at character ";
  what += std::to_string(pos);
  what += " of format \"";
  append_escaped(what, fmt);
  what += '"';
  throw std::invalid_argument(what);
}

}  // namespace

// The flag is read whenever an open tag is laid out, so a change affects tags laid out afterwards.
void set_color_enabled(bool on) noexcept { g_color.store(on, std::memory_order_relaxed); }
bool color_enabled() noexcept { return g_color.load(std::memory_order_relaxed); }

std::string float_text(double x) {
  std::string out;
  append_float_text(out, x);
  return out;
}

namespace detail {

void format_error_bad_directive(std::string_view fmt, std::size_t pos, Err e) {
  throw_format(err_text(e), fmt, pos);
}
void format_error_too_few_arguments(std::string_view fmt, std::size_t pos) {
  throw_format("missing argument", fmt, pos);
}
// Excess arguments are reported at the end of the format.
void format_error_too_many_arguments(std::string_view fmt) {
  throw_format("too many arguments", fmt, fmt.size());
}
void format_error_argument_mismatch(std::string_view fmt, std::size_t pos) {
  throw_format("argument of the wrong type", fmt, pos);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Construction and settings

Formatter::Formatter() { rinit(); }

// The sink receives ctx and each delivered chunk. Without one, output stays in buf_ until contents
// or take_contents.
Formatter::Formatter(Sink sink, void* ctx) : sink_(sink), sink_ctx_(ctx) { rinit(); }

Formatter::~Formatter() = default;

// Values below 1 are ignored. max_indent_ follows as margin minus min space left, and rinit
// restarts the layout, discarding any tokens still queued.
void Formatter::set_min_space_left(std::int64_t n) {
  if (n >= 1) {
    n = pp_limit(n);
    min_space_left_ = n;
    max_indent_ = margin_ - min_space_left_;
    rinit();
  }
}

// Expressed through the min space left: margin 78 with n = 68 gives min_space_left 10. An n of 1
// or less is ignored.
void Formatter::set_max_indent(int n) {
  if (n > 1) set_min_space_left(margin_ - n);
}

// The current max indent is kept while it stays within the new margin. Otherwise it becomes the
// larger of margin - min_space_left and margin / 2, at least 1. With max indent 68, margin 40 and
// min space left 10, it becomes max(30, 20) = 30.
void Formatter::set_margin(int n) {
  if (n < 1) return;
  margin_ = pp_limit(n);
  std::int64_t new_max_indent =
      max_indent_ <= margin_ ? max_indent_ : std::max(std::max(margin_ - min_space_left_, margin_ / 2), std::int64_t{1});
  set_max_indent(static_cast<int>(new_max_indent));
}

bool Formatter::check_geometry(int max_indent, int margin) noexcept {
  return max_indent >= 2 && margin > max_indent && margin < pp_infinity;
}

void Formatter::safe_set_geometry(int max_indent, int margin) noexcept {
  if (!check_geometry(max_indent, margin)) return;
  // set_margin keeps the max indent only while it is within the margin. Setting the larger value
  // first keeps the requested max indent from being recomputed away.
  if (margin > max_indent_) {
    set_margin(margin);
    set_max_indent(max_indent);
  } else {
    set_max_indent(max_indent);
    set_margin(margin);
  }
}

// Rejects the same cases as check_geometry, by throwing; safe_set_geometry ignores them silently.
void Formatter::set_geometry(int max_indent, int margin) {
  if (max_indent < 2) throw std::invalid_argument("Format.pp_set_geometry: max_indent < 2");
  if (margin <= max_indent) throw std::invalid_argument("Format.pp_set_geometry: margin <= max_indent");
  if (margin >= pp_infinity) throw std::invalid_argument("Format.pp_set_geometry: margin >= pp_infinity");
  safe_set_geometry(max_indent, margin);
}

// ---------------------------------------------------------------------------
// Output

void Formatter::out(std::string_view s) {
  // With a sink, output is handed over in chunks once 64 KiB gather; without one, buf_ keeps
  // growing.
  buf_ += s;
  if (sink_ && buf_.size() >= 65536) deliver();
}

void Formatter::out_spaces(std::int64_t n) {
  if (n > 0) buf_.append(static_cast<std::size_t>(n), ' ');
}

void Formatter::out_newline() { buf_ += '\n'; }

void Formatter::deliver() {
  if (sink_ && !buf_.empty()) {
    sink_(sink_ctx_, buf_);
    buf_.clear();
  }
}

// text_off is absolute and pool_base_ is the absolute offset of pool_[0]. A token without text
// returns empty without indexing.
std::string_view Formatter::pool_text(const Token& t) const {
  if (t.text_len == 0) return {};
  return std::string_view(pool_).substr(t.text_off - pool_base_, t.text_len);
}

// ---------------------------------------------------------------------------
// The queue and the scan stack

void Formatter::init_scan_stack() {
  // Sentinel with left total -1, always below left_total_, so set_size reaching it only resets the
  // stack and never touches a token.
  scan_.clear();
  scan_.push_back(Scan_elem{-1, no_token, Tok::text});
}

// Both totals start equal, so nothing is pending. head_seq_ advances past the discarded tokens so
// that old scan entries can never match a new token. The outer hov box opened here is depth 1,
// which close_box never closes.
void Formatter::rinit() {
  left_total_ = 1;
  right_total_ = 1;
  head_seq_ += queue_.size();
  queue_.clear();
  pool_.clear();
  pool_base_ = 0;
  init_scan_stack();
  format_.clear();
  marks_.clear();
  current_indent_ = 0;
  curr_depth_ = 0;
  space_left_ = margin_;
  open_box_gen(0, Box::hov);  // the box of the whole text
}

// right_total_ sums the lengths of all enqueued tokens; left_total_ sums those already laid out.
void Formatter::enqueue(const Token& t) {
  right_total_ += t.length;
  queue_.push_back(t);
}

void Formatter::advance_left() {
  while (!queue_.empty()) {
    const Token& head = queue_.front();
    std::int64_t pending = right_total_ - left_total_;
    // A negative size means set_size has not resolved the token. The head is laid out once its
    // size is known, or once the pending text already reaches the space left; then its size is
    // taken as pp_infinity, since it cannot fit anyway.
    if (!(head.size >= 0 || pending >= space_left_)) break;
    Token t = head;
    queue_.pop_front();
    ++head_seq_;
    format_token(t, t.size >= 0 ? t.size : pp_infinity);
    left_total_ += t.length;
  }
  if (queue_.empty()) {
    pool_.clear();
    pool_base_ = 0;
  } else if (pool_.size() > 65536) {
    // Drop the texts already laid out.
    std::size_t keep_from = pool_base_ + pool_.size();
    // Texts are appended in queue order, so the first queued token with text holds the lowest live
    // offset. If there is none, all of pool_ is dead.
    for (const Token& t : queue_)
      if (t.text_len != 0) {
        keep_from = t.text_off;
        break;
      }
    std::size_t drop = keep_from - pool_base_;
    // Erasing only when more than half is dead keeps the byte-moving erase rare.
    if (drop > pool_.size() / 2) {
      pool_.erase(0, drop);
      pool_base_ = keep_from;
    }
  }
}

// Sizes were stored as -right_total_ at enqueue, so adding the current right_total_ gives the
// length since then: a box opened at total 10 and resolved at 25 gets 15. A break on top is
// resolved by the next break, and a box begin by its closing. A stale top, already laid out,
// resets the whole stack.
void Formatter::set_size(bool is_break) {
  if (scan_.empty()) return;
  const Scan_elem top = scan_.back();
  if (top.left_total < left_total_) {
    init_scan_stack();
    return;
  }
  Token* t = nullptr;
  // The token is patched only while it is still queued; its place in the queue is its sequence
  // number minus head_seq_.
  if (top.seq != no_token && top.seq >= head_seq_ && top.seq - head_seq_ < queue_.size())
    t = &queue_[static_cast<std::size_t>(top.seq - head_seq_)];
  if (top.kind == Tok::brk) {
    if (is_break) {
      if (t) t->size = right_total_ + t->size;
      scan_.pop_back();
    }
  } else if (top.kind == Tok::begin) {
    if (!is_break) {
      if (t) t->size = right_total_ + t->size;
      scan_.pop_back();
    }
  }
}

// A break first resolves the break before it, then becomes the new top. The entry records
// right_total_ after the token, which set_size compares with left_total_ to tell whether the token
// was already laid out.
void Formatter::scan_push(bool is_break, const Token& t) {
  enqueue(t);
  if (is_break) set_size(true);
  scan_.push_back(Scan_elem{right_total_, head_seq_ + queue_.size() - 1, t.kind});
}

// Token fields are kind, box, size, length, a and b, then text offset and length. A begin carries
// the indent in a and has length 0.
void Formatter::open_box_gen(int indent, Box kind) {
  ++curr_depth_;
  Token t{Tok::begin, kind, -right_total_, 0, indent, 0, 0, 0};
  scan_push(false, t);
}

// After closing the user boxes, the infinite right total makes every queued token due, so
// advance_left lays out all of it before the reset.
void Formatter::flush_queue(bool newline) {
  while (curr_depth_ > 1) close_box();
  right_total_ = pp_infinity;
  advance_left();
  if (newline) out_newline();
  rinit();
}

// ---------------------------------------------------------------------------
// Laying out one token

void Formatter::break_new_line(std::int64_t offset, std::int64_t width) {
  out_newline();
  is_new_line_ = true;
  std::int64_t indent = margin_ - width + offset;
  current_indent_ = std::min(max_indent_, indent);
  space_left_ = margin_ - current_indent_;
  out_spaces(current_indent_);
}

void Formatter::break_same_line(std::int64_t width) {
  space_left_ -= width;
  out_spaces(width);
}

// Called when a box opens past the max indent. It breaks to the enclosing box's indentation only
// if that box is too wide for the rest of the line and breaks lines at all.
void Formatter::force_break_line() {
  if (format_.empty()) {
    out_newline();
    return;
  }
  const Format_elem top = format_.back();
  if (top.width > space_left_) {
    if (top.kind != Layout::fits && top.kind != Layout::h) break_new_line(0, top.width);
  }
}

void Formatter::format_token(const Token& t, std::int64_t size) {
  switch (t.kind) {
    case Tok::text:
      space_left_ -= size;
      out(pool_text(t));
      is_new_line_ = false;
      break;
    case Tok::begin: {
      // The current column.
      std::int64_t insertion_point = margin_ - space_left_;
      if (insertion_point > max_indent_) force_break_line();
      std::int64_t width = space_left_ - t.a;
      Layout kind;
      if (t.box == Box::v) {
        kind = Layout::v;
      } else if (size > space_left_) {
        switch (t.box) {
          case Box::h: kind = Layout::h; break;
          case Box::hv: kind = Layout::hv; break;
          case Box::hov: kind = Layout::hov; break;
          default: kind = Layout::b; break;
        }
      } else {
        kind = Layout::fits;
      }
      // width = space left minus the box's indent, the quantity break_new_line turns back into a
      // column.
      format_.push_back(Format_elem{kind, width});
      break;
    }
    case Tok::end:
      if (!format_.empty()) format_.pop_back();
      break;
    case Tok::newline:
      if (format_.empty()) out_newline();
      else break_new_line(0, format_.back().width);
      break;
    case Tok::brk: {
      if (format_.empty()) break;
      const Format_elem top = format_.back();
      const std::int64_t width = top.width, offset = t.b, fits = t.a;
      switch (top.kind) {
        case Layout::hov:
          // hov breaks only when the chunk after the break does not fit.
          if (size > space_left_) break_new_line(offset, width);
          else break_same_line(fits);
          break;
        case Layout::b:
          // A break right after a newline stays a space. A break also goes to a new line when the
          // current indent lies right of the box's target column, to bring the line back out.
          if (is_new_line_) break_same_line(fits);
          else if (size > space_left_) break_new_line(offset, width);
          else if (current_indent_ > margin_ - width + offset) break_new_line(offset, width);
          else break_same_line(fits);
          break;
        case Layout::hv:
        case Layout::v: break_new_line(offset, width); break;
        case Layout::fits:
        case Layout::h: break_same_line(fits); break;
      }
      break;
    }
    case Tok::open_tag: {
      // An empty sequence is still pushed, so each close_tag pops the entry of its own tag.
      std::string_view seq = color_enabled() ? color_sequence(pool_text(t)) : std::string_view();
      marks_.push_back(seq);
      out(seq);
      break;
    }
    case Tok::close_tag: {
      if (marks_.empty()) break;
      std::string_view seq = marks_.back();
      marks_.pop_back();
      if (seq.empty()) break;
      std::string_view restore = sgr_reset;
      // After a coloured tag closes, the innermost enclosing colour is restored, or the reset when
      // there is none.
      for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
        if (!it->empty()) {
          restore = *it;
          break;
        }
      out(restore);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// The public operations

void Formatter::open_box(Box kind, int indent) { open_box_gen(indent, kind); }

// The end token resolves first the last break in the box, which lies on top, then the box's begin
// beneath it.
void Formatter::close_box() {
  if (curr_depth_ > 1) {
    enqueue(Token{Tok::end, Box::b, 0, 0, 0, 0, 0, 0});
    set_size(true);
    set_size(false);
    --curr_depth_;
  }
}

// text_len is the pool bytes appended since pool_start, while size is the layout width and may
// differ from it. Text can make the head decidable, so advance_left runs at once.
void Formatter::enqueue_text(std::size_t pool_start, std::int64_t size) {
  Token t{Tok::text, Box::b, size, size, 0, 0, pool_base_ + pool_start, pool_.size() - pool_start};
  enqueue(t);
  advance_left();
}

void Formatter::string(std::string_view s) { print_as(static_cast<int>(std::min<std::size_t>(s.size(), pp_infinity - 1)), s); }

// `size` is the layout width, independent of the byte count of `s`.
void Formatter::print_as(int size, std::string_view s) {
  std::size_t start = pool_.size();
  pool_ += s;
  enqueue_text(start, size);
}

void Formatter::char_(char c) { print_as(1, std::string_view(&c, 1)); }

// 24 bytes hold the 20 characters of the most negative int64 and the terminator.
void Formatter::int_(std::int64_t n) {
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  string(std::string_view(buf, static_cast<std::size_t>(len)));
}

void Formatter::print_break(int width, int offset) {
  // The length and `a` are the spaces printed when the break stays on the line; `b` is the offset
  // added on a new line.
  Token t{Tok::brk, Box::b, -right_total_, width, width, offset, 0, 0};
  scan_push(true, t);
}

void Formatter::force_newline() {
  enqueue(Token{Tok::newline, Box::b, 0, 0, 0, 0, 0, 0});
  advance_left();
}

// flush only lays out and delivers; print_newline adds a newline first.
void Formatter::flush() {
  flush_queue(false);
  deliver();
}

void Formatter::print_newline() {
  flush_queue(true);
  deliver();
}

void Formatter::open_tag(std::string_view name) {
  // With tag marking off, open and close are both skipped, so the marks stay paired.
  if (!mark_tags_) return;
  std::size_t start = pool_.size();
  pool_ += name;
  enqueue(Token{Tok::open_tag, Box::b, 0, 0, 0, 0, pool_base_ + start, name.size()});
}

void Formatter::close_tag() {
  if (!mark_tags_) return;
  enqueue(Token{Tok::close_tag, Box::b, 0, 0, 0, 0, 0, 0});
}

// Lays out pending tokens without delivering. With a sink, earlier chunks may already have left
// buf_.
const std::string& Formatter::contents() {
  flush_queue(false);
  return buf_;
}

std::string Formatter::take_contents() {
  flush_queue(false);
  std::string s = std::move(buf_);
  buf_.clear();
  return s;
}

// Each delivered chunk is written and the file flushed at once.
Formatter file_formatter(std::FILE* f) {
  return Formatter(
      [](void* ctx, std::string_view text) {
        auto* file = static_cast<std::FILE*>(ctx);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
      },
      f);
}

// ---------------------------------------------------------------------------
// The format interpreter

void Formatter::print_conv(const detail::Conv& cv, const detail::Arg* args, std::size_t& argi, int magic) {
  using detail::Arg;
  // `magic` is the size given by the preceding magic-size item, or -1. %, ! and , take no
  // argument. a takes a printer and its value, t takes a printer alone.
  const char c = cv.conv;
  switch (c) {
    case '%': print_as(magic >= 0 ? magic : 1, "%"); return;
    case '!': flush(); return;
    case ',': return;
    case 'a': {
      const Arg& p = args[argi];
      const Arg& v = args[argi + 1];
      argi += 2;
      p.call_next(*this, p, v);
      return;
    }
    case 't': {
      const Arg& p = args[argi++];
      p.call_alone(*this, p);
      return;
    }
    default: break;
  }
  const Arg& a = args[argi++];
  std::size_t start = pool_.size();
  bool sized = false;  // a "@<n>" applies to %s and %c only
  switch (c) {
    case 's':
      pool_ += a.s;
      pad(pool_, start, cv);
      sized = true;
      break;
    case 'S':
      pool_ += '"';
      append_escaped(pool_, a.s);
      pool_ += '"';
      pad(pool_, start, cv);
      break;
    case 'c':
      pool_ += a.c;
      pad(pool_, start, cv);
      sized = true;
      break;
    case 'C':
      append_char_literal(pool_, a.c);
      pad(pool_, start, cv);
      break;
    case 'b':
    case 'B':
      pool_ += a.b ? "true" : "false";
      pad(pool_, start, cv);
      break;
    case 'F':
      append_float_text(pool_, a.f);
      pad(pool_, start, cv);
      break;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      char spec[48];
      c_format(spec, cv, "", c);
      char buf[512];
      // snprintf returns the full length. When that exceeds the buffer, it is rerun into an
      // exact-size string; n of 0 or less appends nothing.
      int n = std::snprintf(buf, sizeof buf, spec, a.f);
      if (n >= static_cast<int>(sizeof buf)) {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), spec, a.f);
        pool_.append(big.data(), static_cast<std::size_t>(n));
      } else if (n > 0) {
        pool_.append(buf, static_cast<std::size_t>(n));
      }
      break;
    }
    default: {  // integers
      char spec[48];
      // i prints as d, and d of an unsigned argument prints as u. The ll length matches the long
      // long casts. Width for numbers comes from snprintf, not pad.
      char conv = c == 'i' ? 'd' : c;
      if (a.is_unsigned && conv == 'd') conv = 'u';
      c_format(spec, cv, "ll", conv);
      char buf[128];
      int n;
      if (conv == 'd') n = std::snprintf(buf, sizeof buf, spec, static_cast<long long>(a.i));
      else n = std::snprintf(buf, sizeof buf, spec, static_cast<unsigned long long>(a.u));
      if (n >= static_cast<int>(sizeof buf)) {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        if (conv == 'd') std::snprintf(big.data(), big.size(), spec, static_cast<long long>(a.i));
        else std::snprintf(big.data(), big.size(), spec, static_cast<unsigned long long>(a.u));
        pool_.append(big.data(), static_cast<std::size_t>(n));
      } else if (n > 0) {
        pool_.append(buf, static_cast<std::size_t>(n));
      }
      break;
    }
  }
  std::int64_t len = static_cast<std::int64_t>(pool_.size() - start);
  // With a magic size of 1, a two-byte %s text is laid out as one column; other conversions use
  // their byte count.
  enqueue_text(start, sized && magic >= 0 ? magic : len);
}

// Two passes over the format. The first checks each directive, each argument count and each class
// bit mask, throwing invalid_argument before any output. The second prints.
void Formatter::vprint(std::string_view fmt, const detail::Arg* args, std::size_t nargs) {
  using detail::Item_kind;
  // Check first, so that a bad format prints nothing.
  {
    std::size_t pos = 0, argi = 0;
    while (pos < fmt.size()) {
      detail::Item it = detail::parse_item(fmt, pos);
      if (it.kind == Item_kind::error) detail::format_error_bad_directive(fmt, pos, it.err);
      if (it.kind == Item_kind::conv) {
        unsigned need = detail::conv_needs(it.conv.conv);
        if (need != 0) {
          // The printer-with-value conversion takes two arguments, but only the printer's class is
          // checked.
          std::size_t take = need == detail::cls_printer_next ? 2 : 1;
          if (argi + take > nargs) detail::format_error_too_few_arguments(fmt, pos);
          if ((args[argi].cls & need) == 0) detail::format_error_argument_mismatch(fmt, pos);
          argi += take;
        }
      }
      pos = it.next;
    }
    if (argi != nargs) detail::format_error_too_many_arguments(fmt);
  }
  std::size_t pos = 0, argi = 0;
  int magic = -1;
  while (pos < fmt.size()) {
    detail::Item it = detail::parse_item(fmt, pos);
    pos = it.next;
    int size = magic;
    // The magic size applies only to the very next item and is cleared for all others.
    magic = -1;
    switch (it.kind) {
      case Item_kind::literal: {
        std::string_view text = fmt.substr(it.begin, it.end - it.begin);
        print_as(size >= 0 ? size : static_cast<int>(text.size()), text);
        break;
      }
      case Item_kind::open_box: open_box(it.box, it.a); break;
      case Item_kind::close_box: close_box(); break;
      case Item_kind::brk: print_break(it.a, it.b); break;
      case Item_kind::force_newline: force_newline(); break;
      case Item_kind::flush_newline: print_newline(); break;
      case Item_kind::flush: flush(); break;
      case Item_kind::open_tag: open_tag(fmt.substr(it.begin, it.end - it.begin)); break;
      case Item_kind::close_tag: close_tag(); break;
      case Item_kind::magic_size: magic = it.a; break;
      case Item_kind::conv: print_conv(it.conv, args, argi, size); break;
      case Item_kind::error: break;  // excluded by the check above
    }
  }
}

}  // namespace orvanekit::pp
