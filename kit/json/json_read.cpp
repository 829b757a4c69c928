// The JSON text reader: RapidJSON's iterative SAX parser feeding the tree.
//
// Numbers arrive as their text, so integers keep their exact digits when they
// fall outside the native range and floats are converted with correct
// rounding.  Objects keep every member, repeated keys included, in order.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"

namespace orvanekit::json::detail {
[[noreturn]] void rapidjson_assertion(const char* what);
}  // namespace orvanekit::json::detail

#define RAPIDJSON_ASSERT(x) ((x) ? (void)0 : ::orvanekit::json::detail::rapidjson_assertion(#x))
#define RAPIDJSON_NOEXCEPT_ASSERT(x) ((void)0)
#include <rapidjson/reader.h>

namespace orvanekit::json {

namespace detail {
void rapidjson_assertion(const char* what) {
  throw common::Failure(std::string("JSON reader: internal check failed: ") + what);
}
}  // namespace detail

namespace {

// A stream over a byte range, read as UTF-8 without validation.  It reports
// '\0' at the end; a NUL byte inside the text is caught before parsing.  The
// parser uses it by reference (no copy optimisation), so the handler can ask
// it for the current position.
struct Text_stream {
  using Ch = char;
  Text_stream(const char* begin, const char* end) : src_(begin), end_(end), head_(begin) {}
  Ch Peek() const { return src_ != end_ ? *src_ : '\0'; }
  Ch Take() { return src_ != end_ ? *src_++ : '\0'; }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - head_); }
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

  const char* src_;
  const char* end_;
  const char* head_;
};


constexpr std::int64_t kMaxInt = (std::int64_t{1} << 62) - 1;

class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  Builder(const Text_stream& stream, std::size_t max_depth) : stream_(stream), max_depth_(max_depth) {}

  bool Null() { return value(t()); }
  bool Bool(bool b) { return value(bool_(b)); }
  // Numbers come only as text (see the parse flags).
  bool RawNumber(const char* s, rapidjson::SizeType len, bool) { return number(s, len); }

  bool String(const char* s, rapidjson::SizeType len, bool) { return value(string(std::string(s, len))); }

  bool Key(const char* s, rapidjson::SizeType len, bool) {
    key_.assign(s, len);
    return true;
  }

  bool StartObject() { return open(); }
  bool StartArray() { return open(); }
  bool EndObject(rapidjson::SizeType count) {
    object o;
    o.reserve(count);
    auto first = pending_.end() - static_cast<std::ptrdiff_t>(count);
    for (auto it = first; it != pending_.end(); ++it) o.push_back(std::move(*it));
    pending_.erase(first, pending_.end());
    --depth_;
    key_ = std::move(open_keys_.back());
    open_keys_.pop_back();
    return value(assoc(std::move(o)));
  }
  bool EndArray(rapidjson::SizeType count) {
    array a;
    a.reserve(count);
    auto first = pending_.end() - static_cast<std::ptrdiff_t>(count);
    for (auto it = first; it != pending_.end(); ++it) a.push_back(std::move(it->value));
    pending_.erase(first, pending_.end());
    --depth_;
    key_ = std::move(open_keys_.back());
    open_keys_.pop_back();
    return value(list(std::move(a)));
  }

  t take_root() { return std::move(root_); }
  const std::string& error() const { return error_; }
  std::size_t error_offset() const { return error_offset_; }

 private:
  // The values of every open array and object wait on one stack, with their
  // keys (empty in arrays); a closing bracket moves its own into a vector of
  // the exact size.
  bool value(t v) {
    if (depth_ == 0)
      root_ = std::move(v);
    else
      pending_.push_back(field{std::move(key_), std::move(v)});
    return true;
  }

  bool open() {
    if (depth_ >= max_depth_) {
      error_ = "Nesting too deep (more than " + std::to_string(max_depth_) + " levels)";
      // The position of the opening bracket: the parser may or may not have
      // taken it yet.
      std::size_t pos = stream_.Tell();
      char here = stream_.Peek();
      if (here != '[' && here != '{' && pos > 0) --pos;
      error_offset_ = pos;
      return false;
    }
    ++depth_;
    // The key under which the container will sit, until it closes.
    open_keys_.push_back(std::move(key_));
    key_.clear();
    return true;
  }

  bool number(const char* s, std::size_t len) {
    std::string_view text(s, len);
    if (text == "NaN") return value(float_(std::numeric_limits<double>::quiet_NaN()));
    if (text == "Infinity") return value(float_(std::numeric_limits<double>::infinity()));
    if (text == "-Infinity") return value(float_(-std::numeric_limits<double>::infinity()));
    bool is_float = false;
    for (char c : text) {
      if (c == '.' || c == 'e' || c == 'E') {
        is_float = true;
        break;
      }
      if (c == 'N' || c == 'I') {
        // "Inf", "-Inf" and "-NaN", which the parser would take.
        error_ = "Invalid token '" + std::string(text) + "'";
        error_offset_ = stream_.Tell() - len;
        return false;
      }
    }
    if (is_float) {
      // The parser terminates `s`; strtod rounds correctly and turns an
      // exponent too large into an infinity.
      return value(float_(std::strtod(s, nullptr)));
    }
    bool minus = !text.empty() && text[0] == '-';
    std::string_view digits = minus ? text.substr(1) : text;
    if (digits.size() <= 19) {
      std::uint64_t u = 0;
      for (char c : digits) u = u * 10 + static_cast<std::uint64_t>(c - '0');
      // Both limits are below 2^63, so the comparisons cannot overflow.
      if (!minus && u <= static_cast<std::uint64_t>(kMaxInt)) return value(int_(static_cast<std::int64_t>(u)));
      if (minus && u <= static_cast<std::uint64_t>(kMaxInt) + 1) return value(int_(-static_cast<std::int64_t>(u)));
    }
    return value(intlit(std::string(text)));
  }

  const Text_stream& stream_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  std::vector<field> pending_;
  std::vector<std::string> open_keys_;
  std::string key_;
  t root_;
  std::string error_;
  std::size_t error_offset_ = 0;
};

const char* message_of(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty: return "Blank input data";
    case rapidjson::kParseErrorDocumentRootNotSingular: return "Junk after end of JSON value";
    case rapidjson::kParseErrorValueInvalid: return "Invalid token";
    case rapidjson::kParseErrorObjectMissName: return "Expected a string as object key";
    case rapidjson::kParseErrorObjectMissColon: return "Expected ':' after object key";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "Expected ',' or '}' in object";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "Expected ',' or ']' in array";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "Invalid \\u escape in string";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: return "Invalid surrogate pair in string";
    case rapidjson::kParseErrorStringEscapeInvalid: return "Invalid escape sequence in string";
    case rapidjson::kParseErrorStringMissQuotationMark: return "Unterminated string";
    case rapidjson::kParseErrorStringInvalidEncoding: return "Control character in string";
    case rapidjson::kParseErrorNumberTooBig: return "Number out of range";
    case rapidjson::kParseErrorNumberMissFraction: return "Expected digits after the decimal point";
    case rapidjson::kParseErrorNumberMissExponent: return "Expected digits in the exponent";
    default: return "Syntax error";
  }
}

[[noreturn]] void syntax_error(std::string_view text, std::size_t offset, const std::string& what) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  std::size_t col = offset - line_start;
  std::string msg = "Line " + std::to_string(line) + ", bytes " + std::to_string(col) + "-" +
                    std::to_string(col + 1) + ": " + what;
  throw common::Json_syntax_error(std::move(msg));
}

}  // namespace

t from_string(std::string_view text, const Read_options& opts) {
  // The parser takes a NUL byte for the end of the text, so it reads only the
  // part before the first one; a NUL is never valid JSON, and is reported
  // unless an error comes before it.
  const void* nul = std::memchr(text.data(), '\0', text.size());
  std::size_t nul_at = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();

  Text_stream stream(text.data(), text.data() + nul_at);
  Builder builder(stream, opts.max_depth);
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseNanAndInfFlag;
  rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result.IsError()) {
    std::size_t offset = result.Offset();
    if (nul && offset >= nul_at) syntax_error(text, nul_at, "Unexpected NUL byte");
    if (result.Code() == rapidjson::kParseErrorTermination && !builder.error().empty())
      syntax_error(text, builder.error_offset(), builder.error());
    // The parser reports a raw control byte in a string as a bad escape.
    if (result.Code() == rapidjson::kParseErrorStringEscapeInvalid && offset < text.size() &&
        static_cast<unsigned char>(text[offset]) < 0x20)
      syntax_error(text, offset, "Control character in string");
    syntax_error(text, offset, message_of(result.Code()));
  }
  if (nul) syntax_error(text, nul_at, "Unexpected NUL byte");
  return builder.take_root();
}

namespace {

// A strict scanner of the JSON that the reader above surely accepts; any
// doubt (a form it does not know, an escape it does not check) is a refusal.
class Plain_scanner {
 public:
  explicit Plain_scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  void blanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool at_end() const { return p_ == end_; }
  bool peek(char c) const { return p_ != end_ && *p_ == c; }
  bool take(char c) {
    if (!peek(c)) return false;
    ++p_;
    return true;
  }

  // A string at the cursor; `raw` is its text between the quotes, `escaped`
  // whether it holds a (valid) escape.
  bool string(std::string_view& raw, bool& escaped) {
    if (!take('"')) return false;
    const char* start = p_;
    escaped = false;
    for (;;) {
      // The bulk of a long string: bytes that need no look, sixteen (where
      // the processor compares them side by side) or eight at a time.
#if defined(__SSE2__)
      while (end_ - p_ >= 16 && plain16(p_)) p_ += 16;
#endif
      while (end_ - p_ >= 8 && plain8(p_)) p_ += 8;
      while (p_ != end_ && plain(static_cast<unsigned char>(*p_))) ++p_;
      if (p_ == end_) return false;
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c != '\\') return false;  // a control byte
      escaped = true;
      if (++p_ == end_) return false;
      switch (*p_++) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u': {
          if (end_ - p_ < 4) return false;
          unsigned u = 0;
          for (int i = 0; i < 4; ++i) {
            char h = *p_++;
            unsigned v;
            if (h >= '0' && h <= '9') v = static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') v = static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v = static_cast<unsigned>(h - 'A' + 10);
            else return false;
            u = u * 16 + v;
          }
          if (u >= 0xD800 && u <= 0xDFFF) return false;  // surrogates: left to the reader
          break;
        }
        default: return false;
      }
    }
    raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }

  // A number of at most 18 digits before and after the point and an
  // exponent of at most two digits: far from any limit of the reader.
  bool number() {
    take('-');
    const char* d = p_;
    if (take('0')) {
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == d || *d == '0') return false;
    }
    if (p_ - d > 18) return false;
    if (take('.')) {
      const char* f = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == f || p_ - f > 18) return false;
    }
    if (peek('e') || peek('E')) {
      ++p_;
      if (!take('+')) take('-');
      const char* e = p_;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == e || p_ - e > 2) return false;
    }
    // The next byte must end the number (the reader would read "01" as junk).
    return p_ == end_ || !((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E');
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  // Any value, iteratively: the open containers are counted, not stacked,
  // beyond the kind of each (kept in a small bit stack).
  bool value() {
    constexpr int kMaxDepth = 64;
    std::uint64_t is_object = 0;  // bit i: the container at depth i+1 is an object
    int depth = 0;
    for (;;) {
      blanks();
      if (p_ == end_) return false;
      bool closed = false;
      switch (*p_) {
        case '{':
        case '[': {
          const bool obj = *p_ == '{';
          if (depth == kMaxDepth) return false;
          ++p_;
          if (obj) is_object |= std::uint64_t{1} << depth;
          else is_object &= ~(std::uint64_t{1} << depth);
          ++depth;
          blanks();
          if (take(obj ? '}' : ']')) {
            --depth;
            closed = true;
          } else if (obj && !member_key()) {
            return false;
          }
          if (!closed) continue;
          break;
        }
        case '"': {
          std::string_view raw;
          bool escaped;
          if (!string(raw, escaped)) return false;
          break;
        }
        case 't': if (!word("true")) return false; break;
        case 'f': if (!word("false")) return false; break;
        case 'n': if (!word("null")) return false; break;
        default:
          if (*p_ != '-' && (*p_ < '0' || *p_ > '9')) return false;
          if (!number()) return false;
          break;
      }
      // After a value: a comma and the next one, or the end of containers.
      for (;;) {
        if (depth == 0) return true;
        blanks();
        const bool obj = (is_object >> (depth - 1)) & 1U;
        if (take(',')) {
          blanks();
          if (obj && !member_key()) return false;
          break;
        }
        if (!take(obj ? '}' : ']')) return false;
        --depth;
      }
    }
  }

  // A key and its colon.
  bool member_key() {
    std::string_view raw;
    bool escaped;
    if (!string(raw, escaped)) return false;
    blanks();
    return take(':');
  }

 private:
  static bool plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }
  // Whether the eight bytes at p are all plain: none below 0x20, none a
  // quote or a backslash (each test flags a word holding such a byte).
  static bool plain8(const char* p) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    auto below = [](std::uint64_t v, std::uint64_t n) { return (v - ones * n) & ~v & highs; };
    return (below(x, 0x20) | below(x ^ (ones * '"'), 1) | below(x ^ (ones * '\\'), 1)) == 0;
  }

#if defined(__SSE2__)
  // The same look at sixteen bytes.
  static bool plain16(const char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1f)), x);
    const __m128i quote = _mm_cmpeq_epi8(x, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'));
    return _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))) == 0;
  }
#endif

  const char* p_;
  const char* end_;
};

}  // namespace

bool find_plain_strings(std::string_view text, const std::string_view* keys, std::string_view* values,
                        std::size_t n) {
  constexpr std::size_t kMaxKeys = 8;
  if (n > kMaxKeys) return false;
  bool found[kMaxKeys] = {};
  Plain_scanner s(text);
  s.blanks();
  if (!s.take('{')) return false;
  s.blanks();
  if (!s.take('}')) {
    for (;;) {
      std::string_view key;
      bool key_escaped;
      if (!s.string(key, key_escaped) || key_escaped) return false;
      s.blanks();
      if (!s.take(':')) return false;
      s.blanks();
      std::size_t i = 0;
      while (i < n && (found[i] || keys[i] != key)) ++i;
      if (i < n) {
        // The first member under a key of interest: a plain string.
        std::string_view raw;
        bool escaped;
        if (!s.string(raw, escaped) || escaped) return false;
        values[i] = raw;
        found[i] = true;
      } else if (!s.value()) {
        return false;
      }
      s.blanks();
      if (s.take(',')) {
        s.blanks();
        continue;
      }
      if (!s.take('}')) return false;
      break;
    }
  }
  s.blanks();
  if (!s.at_end()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!found[i]) return false;
  return true;
}

}  // namespace orvanekit::json
