#include "codegen/lib/yaml_reader.hpp"

#include <yaml.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <locale.h>

#include "kit/common/exn.hpp"

namespace orvanex::codegen::Yaml_reader {

namespace json = orvanekit::json;
using orvanekit::common::invalid_arg;

namespace {

bool one_of(std::string_view s, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (s == w) return true;
  return false;
}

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
  if (one_of(s, {"", "~", "null", "Null", "NULL"})) return json::null();
  if (one_of(s, {"y", "Y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"}))
    return json::bool_(true);
  if (one_of(s, {"n", "N", "no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"}))
    return json::bool_(false);
  if (one_of(s, {".nan", ".NaN", ".NAN"})) return json::float_(std::numeric_limits<double>::quiet_NaN());
  if (s == ".inf") return json::float_(std::numeric_limits<double>::infinity());
  if (s == "-.inf") return json::float_(-std::numeric_limits<double>::infinity());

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
