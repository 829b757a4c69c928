#include "codegen/lib/yaml_reader.hpp"

#include <yaml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/common/exn.hpp"

namespace orvanex::codegen::Yaml_reader {

namespace json = orvanekit::json;
using orvanekit::common::invalid_arg;

namespace {

// The words a plain scalar resolves by.
constexpr std::string_view kNullWords[] = {"", "~", "null", "Null", "NULL"};
constexpr std::string_view kTrueWords[] = {"y", "Y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"};
constexpr std::string_view kFalseWords[] = {"n",     "N",     "no",    "No",  "NO", "false",
                                            "False", "FALSE", "off",   "Off", "OFF"};
constexpr std::string_view kNanWords[] = {".nan", ".NaN", ".NAN"};
constexpr std::string_view kInfWords[] = {".inf"};
constexpr std::string_view kMinusInfWords[] = {"-.inf"};

template <std::size_t N>
bool one_of(std::string_view s, const std::string_view (&words)[N]) {
  for (auto w : words)
    if (s == w) return true;
  return false;
}

template <std::size_t N>
constexpr std::size_t longest(const std::string_view (&words)[N]) {
  std::size_t m = 0;
  for (auto w : words) m = w.size() > m ? w.size() : m;
  return m;
}

// No word is longer: a longer text is a number or a string.
constexpr std::size_t kLongestWord =
    std::max({longest(kNullWords), longest(kTrueWords), longest(kFalseWords), longest(kNanWords),
              longest(kInfWords), longest(kMinusInfWords)});

// The bytes strtod may read as part of a number before any "(" (a NaN's
// payload in parentheses may hold any letter or digit), and the underscores
// removed before it reads: leading white space, signs, digits, the point,
// exponents, hexadecimal digits and prefixes, and the letters of "inf",
// "infinity" and "nan" in either case.
constexpr std::array<bool, 256> kNumberBytes = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(" \t\n\v\f\r+-._0123456789eExXpPabcdefABCDEFiInNfFtTyY")) t[c] = true;
  return t;
}();

// strtod in the "C" locale, whatever the process's locale is.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Owns a parser and the current event; frees both on every path.
class Parser {
 public:
  explicit Parser(std::string_view text) {
    if (!yaml_parser_initialize(&parser_)) throw orvanekit::common::Out_of_memory();
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~Parser() {
    if (have_event_) yaml_event_delete(&event_);
    yaml_parser_delete(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  const yaml_event_t& next() {
    if (have_event_) {
      yaml_event_delete(&event_);
      have_event_ = false;
    }
    if (!yaml_parser_parse(&parser_, &event_)) raise_error();
    have_event_ = true;
    return event_;
  }

 private:
  [[noreturn]] void raise_error() const {
    if (parser_.error == YAML_MEMORY_ERROR) throw orvanekit::common::Out_of_memory();
    const char* problem = parser_.problem ? parser_.problem : "unknown error";
    char buf[512];
    if (parser_.error == YAML_READER_ERROR) {
      if (parser_.problem_value >= 0)
        std::snprintf(buf, sizeof buf, "YAML error: %s (#%X) at byte %zu", problem,
                      static_cast<unsigned>(parser_.problem_value), parser_.problem_offset);
      else
        std::snprintf(buf, sizeof buf, "YAML error: %s at byte %zu", problem,
                      parser_.problem_offset);
    } else if (parser_.context) {
      std::snprintf(buf, sizeof buf, "YAML error: %s at line %zu, column %zu, %s at line %zu, column %zu",
                    problem, parser_.problem_mark.line + 1, parser_.problem_mark.column + 1,
                    parser_.context, parser_.context_mark.line + 1,
                    parser_.context_mark.column + 1);
    } else {
      std::snprintf(buf, sizeof buf, "YAML error: %s at line %zu, column %zu", problem,
                    parser_.problem_mark.line + 1, parser_.problem_mark.column + 1);
    }
    invalid_arg(buf);
  }

  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool have_event_ = false;
};

[[noreturn]] void refuse_anchor() { invalid_arg("Anchors are not supported when serialising to JSON"); }

// A mapping or sequence being filled.
struct Frame {
  json::t value;
  std::string key;        // the pending key of a mapping
  bool expect_key = true; // a mapping waiting for its next key
};

}  // namespace

json::t resolve_scalar(std::string_view s) {
  if (one_of(s, kNullWords)) return json::null();
  if (one_of(s, kTrueWords)) return json::bool_(true);
  if (one_of(s, kFalseWords)) return json::bool_(false);
  if (one_of(s, kNanWords)) return json::float_(std::numeric_limits<double>::quiet_NaN());
  if (one_of(s, kInfWords)) return json::float_(std::numeric_limits<double>::infinity());
  if (one_of(s, kMinusInfWords)) return json::float_(-std::numeric_limits<double>::infinity());

  std::string digits;
  digits.reserve(s.size());
  for (char c : s)
    if (c != '_') digits.push_back(c);
  if (!digits.empty() && digits.find('\0') == std::string::npos) {
    char* end = nullptr;
    double d = strtod_l(digits.c_str(), &end, c_locale());
    // Out-of-range values read completely too (as infinity or a denormal).
    if (end == digits.c_str() + digits.size() && end != digits.c_str()) return json::float_(d);
  }
  return json::string(std::string(s));
}

bool plain_scalar_is_string(std::string_view s) {
  // A text longer than every word is a number only if strtod reads all of it:
  // a byte no number holds, met before any "(", settles it at once.
  if (s.size() > kLongestWord) {
    for (char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      if (!kNumberBytes[c]) {
        if (c != '(') return true;
        break;
      }
    }
  }
  return resolve_scalar(s).is_string();
}

namespace {

// The longest key the quick look takes; libyaml refuses a simple key longer
// than 1024 bytes, and no key the command reads comes near either.
constexpr std::size_t kMaxQuickKey = 256;

bool is_key_start(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_'; }
bool is_key_byte(unsigned char c) { return is_key_start(c) || static_cast<unsigned char>(c - '0') < 10; }
// The bytes of a plain value the quick look takes (Base64 text, kind names,
// version numbers); a value starts with any of them but "-".
bool is_plain_byte(unsigned char c) {
  return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10 ||
         c == '+' || c == '/' || c == '=' || c == '.' || c == '_' || c == '-';
}
// Printable ASCII, the bytes of a quoted value but its quote (and, between
// double quotes, the backslash).
bool is_printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }

#if defined(__SSE2__)
// A long plain value is looked at this many bytes (one cache line, four
// blocks of 16) before one branch on the result: a bad byte is rare, and a
// branch per block cost as much as the look itself.  A reasoned size, not
// one tuned on a benchmark case.
constexpr std::ptrdiff_t kPlainStride = 64;

// The 16 bytes at p, each all ones where it is a plain byte (the same ranges
// as `is_plain_byte`, compared side by side) and zero where it is not.
inline __m128i plain16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Letters: (c | 0x20) - 'a' below 26.
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
  // "-", ".", "/" and the digits lie together, from 0x2d to 0x39.
  const __m128i run = _mm_sub_epi8(x, _mm_set1_epi8('-'));
  const __m128i in_run = _mm_cmpeq_epi8(_mm_min_epu8(run, _mm_set1_epi8('9' - '-')), run);
  const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('+')), _mm_cmpeq_epi8(x, _mm_set1_epi8('='))),
                                     _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
  return _mm_or_si128(_mm_or_si128(is_letter, in_run), other);
}
// Whether every byte of a `plain16` result is plain.
inline bool all_set(__m128i m) { return _mm_movemask_epi8(m) == 0xffff; }
#endif

}  // namespace

bool all_plain_bytes_plain(std::string_view s) {
  for (char c : s)
    if (!is_plain_byte(static_cast<unsigned char>(c))) return false;
  return true;
}

bool all_plain_bytes(std::string_view s) {
#if defined(__SSE2__)
  // A long value (the data member's Base64 text) is looked at a stride at a
  // time, then 16 bytes at a time; the rest byte by byte, as the plain form.
  static_assert(kPlainStride == 64);
  const char* p = s.data();
  const char* const end = p + s.size();
  while (end - p >= kPlainStride) {
    const __m128i line = _mm_and_si128(_mm_and_si128(plain16(p), plain16(p + 16)),
                                       _mm_and_si128(plain16(p + 32), plain16(p + 48)));
    if (!all_set(line)) return false;
    p += kPlainStride;
  }
  while (end - p >= 16) {
    if (!all_set(plain16(p))) return false;
    p += 16;
  }
  return all_plain_bytes_plain(std::string_view(p, static_cast<std::size_t>(end - p)));
#else
  return all_plain_bytes_plain(s);
#endif
}

bool find_plain_members(std::string_view text, const std::string_view* keys, std::string_view* values,
                        std::size_t n, const Read_options& opts) {
  // The root mapping is one level deep.
  if (opts.max_depth < 1 || text.empty()) return false;
  std::vector<bool> found(n, false);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // A plain key at the left margin, then ": ".
    const char* key = p;
    if (!is_key_start(static_cast<unsigned char>(*p))) return false;
    while (p < end && is_key_byte(static_cast<unsigned char>(*p))) ++p;
    const std::string_view key_text(key, static_cast<std::size_t>(p - key));
    if (key_text.size() > kMaxQuickKey) return false;
    if (end - p < 3 || p[0] != ':' || p[1] != ' ') return false;
    p += 2;

    // The value, up to the end of its line.
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (eol == nullptr) eol = end;
    std::string_view value;
    enum { Plain, Quoted } style;
    const char quote = *p;
    if (quote == '\'' || quote == '"') {
      // The closing quote ends the line; no quote (or backslash) before it.
      if (eol - p < 2 || eol[-1] != quote) return false;
      for (const char* q = p + 1; q < eol - 1; ++q) {
        const auto c = static_cast<unsigned char>(*q);
        if (!is_printable(c) || c == static_cast<unsigned char>(quote) || (quote == '"' && c == '\\')) return false;
      }
      value = std::string_view(p + 1, static_cast<std::size_t>(eol - p - 2));
      style = Quoted;
    } else {
      if (*p == '-' || !all_plain_bytes(std::string_view(p, static_cast<std::size_t>(eol - p)))) return false;
      value = std::string_view(p, static_cast<std::size_t>(eol - p));
      style = Plain;
    }
    if (value.empty() && style == Plain) return false;
    p = eol == end ? end : eol + 1;

    for (std::size_t i = 0; i < n; ++i) {
      if (found[i] || keys[i] != key_text) continue;
      if (style == Plain && !plain_scalar_is_string(value)) return false;
      found[i] = true;
      values[i] = value;
    }
  }
  return std::find(found.begin(), found.end(), false) == found.end();
}

json::t of_string(std::string_view text, const Read_options& opts) {
  Parser parser(text);
  std::vector<Frame> stack;
  json::t root;

  // Places a finished value into its parent.  Returns true when it was the
  // document's root.
  auto attach = [&](json::t v) {
    if (stack.empty()) {
      root = std::move(v);
      return true;
    }
    Frame& top = stack.back();
    if (top.value.is_assoc()) {
      top.value.add(std::move(top.key), std::move(v));
      top.key.clear();
      top.expect_key = true;
    } else {
      top.value.push(std::move(v));
    }
    return false;
  };
  auto in_key_position = [&] {
    return !stack.empty() && stack.back().value.is_assoc() && stack.back().expect_key;
  };
  auto open = [&](json::t container) {
    if (in_key_position()) invalid_arg("non-string key is not supported");
    if (stack.size() >= opts.max_depth) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "YAML error: nesting deeper than %zu levels", opts.max_depth);
      invalid_arg(buf);
    }
    stack.push_back(Frame{std::move(container), {}, true});
  };

  for (;;) {
    const yaml_event_t& ev = parser.next();
    switch (ev.type) {
      case YAML_STREAM_START_EVENT:
      case YAML_NO_EVENT:
      case YAML_DOCUMENT_START_EVENT:
        break;
      case YAML_STREAM_END_EVENT:
        return json::null();  // no document at all
      case YAML_DOCUMENT_END_EVENT:
        // Later documents are not read.
        return root;
      case YAML_ALIAS_EVENT:
        refuse_anchor();
      case YAML_SCALAR_EVENT: {
        const auto& sc = ev.data.scalar;
        if (sc.anchor) refuse_anchor();
        std::string_view value(reinterpret_cast<const char*>(sc.value), sc.length);
        if (in_key_position()) {
          stack.back().key.assign(value);
          stack.back().expect_key = false;
          break;
        }
        const bool stays_string = sc.style != YAML_PLAIN_SCALAR_STYLE && sc.tag == nullptr;
        attach(stays_string ? json::string(std::string(value)) : resolve_scalar(value));
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        if (ev.data.sequence_start.anchor) refuse_anchor();
        open(json::empty_list());
        break;
      case YAML_MAPPING_START_EVENT:
        if (ev.data.mapping_start.anchor) refuse_anchor();
        open(json::empty_assoc());
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        json::t done = std::move(stack.back().value);
        stack.pop_back();
        attach(std::move(done));
        break;
      }
    }
  }
}

}  // namespace orvanex::codegen::Yaml_reader
