// JSON values: the ordered value tree, its text writer and its text reader.
//
// The tree has eight kinds: null, booleans, integers, integer literals too
// large for the native integer (kept as their decimal text, "intlit"), floats,
// strings (byte strings, not checked for UTF-8), arrays and objects.  An object
// is an ordered vector of members; a key may occur more than once (the reader
// keeps every occurrence, in document order; lookups find the first one).
//
// A `t` is a value: cheap to move, deep-copied on copy.  Destroying a tree of
// any depth uses constant stack.
//
// Writing: `compact_string` / `write_compact` (no blanks at all) and
// `pretty_string` / `write_pretty` (boxes of indentation 2 within 78 columns,
// no line starting past column 68); `Writer` writes either form from a stream
// of events, with no tree, and `Value_builder` builds the tree of such events
// (kit/json/event_tape.hpp records them, to be written later).
// Reading: `from_string`, which raises `common::Json_syntax_error`.
// Typed access: `member`, `to_string`, `to_int`, ... which raise
// `common::Json_type_error` naming the value's actual type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvanekit::json {

class t;
struct field;  // one member of an object: key and value
using array = std::vector<t>;    // elements of a JSON array
using object = std::vector<field>;  // members of a JSON object, in order

enum class Tag : std::uint8_t { Null, Bool, Int, Intlit, Float, String, List, Assoc };

// The text of an integer literal outside the native (63-bit) integer range.
struct Intlit_text {
  std::string text;
};

class t {
 public:
  t() noexcept;  // null
  t(std::nullptr_t) noexcept;
  ~t();
  t(const t& other);
  t& operator=(const t& other);
  t(t&&) noexcept;
  t& operator=(t&&) noexcept;

  Tag tag() const noexcept { return static_cast<Tag>(v_.index()); }
  bool is_null() const noexcept { return tag() == Tag::Null; }
  bool is_bool() const noexcept { return tag() == Tag::Bool; }
  bool is_int() const noexcept { return tag() == Tag::Int; }
  bool is_intlit() const noexcept { return tag() == Tag::Intlit; }
  bool is_float() const noexcept { return tag() == Tag::Float; }
  bool is_string() const noexcept { return tag() == Tag::String; }
  bool is_list() const noexcept { return tag() == Tag::List; }
  bool is_assoc() const noexcept { return tag() == Tag::Assoc; }

  // Unchecked access (std::bad_variant_access on a wrong kind); use the
  // `to_*` functions below for values that come from outside.
  bool get_bool() const { return std::get<bool>(v_); }
  std::int64_t get_int() const { return std::get<std::int64_t>(v_); }
  const std::string& get_intlit() const { return std::get<Intlit_text>(v_).text; }
  double get_float() const { return std::get<double>(v_); }
  const std::string& get_string() const { return std::get<std::string>(v_); }
  const array& get_list() const { return std::get<array>(v_); }
  const object& get_assoc() const { return std::get<object>(v_); }
  array& get_list() { return std::get<array>(v_); }
  object& get_assoc() { return std::get<object>(v_); }

  // Building in place.  `push` needs an array, `add` an object.
  t& push(t value);
  t& add(std::string key, t value);

  // First member with this key, or nullptr when absent or when this value is
  // not an object.
  const t* find(std::string_view key) const noexcept;

  friend t null() noexcept;
  friend t bool_(bool b) noexcept;
  friend t int_(std::int64_t i) noexcept;
  friend t intlit(std::string decimal_text);
  friend t float_(double d) noexcept;
  friend t string(std::string s);
  friend t list(array elements);
  friend t assoc(object members);

 private:
  using storage =
      std::variant<std::monostate, bool, std::int64_t, Intlit_text, double, std::string, array, object>;
  // Builds the alternative in place; used by the factories only.
  template <class A, class... Args>
  explicit t(std::in_place_type_t<A> tag, Args&&... args);
  void release_children() noexcept;

  storage v_;
};

struct field {
  std::string key;
  t value;
};

inline t::t() noexcept = default;
inline t::t(std::nullptr_t) noexcept {}
inline t::t(t&&) noexcept = default;
inline t& t::operator=(t&&) noexcept = default;

t null() noexcept;
t bool_(bool b) noexcept;
t int_(std::int64_t i) noexcept;
t intlit(std::string decimal_text);
t float_(double d) noexcept;
t string(std::string s);
t list(array elements);
t assoc(object members);

// An array of the given values, moved in: list_of(string("Name"), std::move(x)).
template <class... A>
t list_of(A&&... values) {
  array a;
  a.reserve(sizeof...(A));
  (a.emplace_back(std::forward<A>(values)), ...);
  return list(std::move(a));
}
// An array of f(x) for each x of a container, in order.
template <class C, class F>
t list_map(const C& items, F&& f) {
  array a;
  a.reserve(std::size(items));
  for (const auto& x : items) a.push_back(f(x));
  return list(std::move(a));
}
inline t empty_list() { return list({}); }
inline t empty_assoc() { return assoc({}); }

// Structural equality: same kinds, members in the same order; floats compare
// as numbers (NaN differs from itself, 0.0 equals -0.0).
bool operator==(const t& a, const t& b);
inline bool operator!=(const t& a, const t& b) { return !(a == b); }

// ---- Typed access, raising common::Json_type_error ----

// "null", "bool", "int", "intlit", "float", "string", "array" or "object".
const char* type_name(const t& v) noexcept;
const char* type_name(Tag tag) noexcept;

// The first member with this key, or null when there is none.  A value that is
// not an object raises "Can't get member '<key>' of non-object type <type>".
const t& member(std::string_view key, const t& v);
// Each raises "Expected <kind>, got <type>" on another kind.
const std::string& to_string(const t& v);
bool to_bool(const t& v);
std::int64_t to_int(const t& v);
double to_float(const t& v);
double to_number(const t& v);  // an int or a float, as a double
const array& to_list(const t& v);
const object& to_assoc(const t& v);
// null gives nullopt, a string its text; anything else raises as to_string.
std::optional<std::string> to_string_option(const t& v);

// ---- Writing ----

// Receives the text in large chunks.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const char* data, std::size_t size) = 0;
};

// Writes every chunk to a file descriptor; an error raises common::Sys_error.
class Fd_sink final : public Sink {
 public:
  explicit Fd_sink(int fd) : fd_(fd) {}
  void write(const char* data, std::size_t size) override;

 private:
  int fd_;
};

// Collects the text in a string.
class String_sink final : public Sink {
 public:
  void write(const char* data, std::size_t size) override;
  std::string text;
};

struct Pretty_options {
  int width = 78;       // line width the layout keeps within
  int indent = 2;       // extra indentation of a broken array or object
  int max_indent = 68;  // no line starts further right than this column
};

// The compact form: no blanks or line breaks anywhere.
std::string compact_string(const t& v);
void write_compact(Sink& out, const t& v);
// The pretty form.  No newline is written after the value.
std::string pretty_string(const t& v, const Pretty_options& opts = {});
void write_pretty(Sink& out, const t& v, const Pretty_options& opts = {});

// Writes one JSON value given as a stream of events, in either form, without
// a value tree: what `write_compact` and `write_pretty` write for the tree
// with the same events.  An array announces its number of elements and an
// object its number of members (each a `key` followed by the member's
// value); the pretty form needs them to know whether a comma follows a value.
// Events that do not make one value of the announced sizes raise
// `common::Invalid_argument`.  Strings need to live only for their call.
class Writer {
 public:
  explicit Writer(Sink& sink);                     // the compact form
  Writer(Sink& sink, const Pretty_options& opts);  // the pretty form
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void null();
  void bool_(bool b);
  void int_(std::int64_t i);
  void intlit(std::string_view decimal_text);
  void float_(double d);
  void string(std::string_view s);
  void begin_list(std::size_t n);
  void end_list();
  void begin_assoc(std::size_t n);
  void key(std::string_view k);
  void end_assoc();
  // A string or a key given as the text `append_quoted` makes of it (quotes
  // included), which is written as it is: a text quoted once serves many
  // events.
  void quoted_string(std::string_view quoted);
  void quoted_key(std::string_view quoted);
  // Hands the rest of the text to the sink, once the value is complete.
  void finish();

  class Impl;

 private:
  // A tape (event_tape.hpp) replays its events into the writer's state
  // directly.
  friend class Event_tape;
  std::unique_ptr<Impl> impl_;
};

// Builds the value tree of the same events.
class Value_builder {
 public:
  void null() { add(json::null()); }
  void bool_(bool b) { add(json::bool_(b)); }
  void int_(std::int64_t i) { add(json::int_(i)); }
  void intlit(std::string_view text) { add(json::intlit(std::string(text))); }
  void float_(double d) { add(json::float_(d)); }
  void string(std::string_view s) { add(json::string(std::string(s))); }
  void begin_list(std::size_t n);
  void end_list() { close(); }
  void begin_assoc(std::size_t n);
  void key(std::string_view k) { open_.back().key.assign(k); }
  void end_assoc() { close(); }
  // The value built.
  t take() { return std::move(root_); }

 private:
  struct Open {
    t value;
    std::string key;  // of the member whose value comes next
  };
  void add(t v);
  void close();
  std::vector<Open> open_;
  t root_;
};

// The text of one float as both forms write it ("0.1", "1.0", "1e+21",
// "NaN", "Infinity", "-Infinity").
std::string float_text(double d);
// Appends `s` between double quotes with the writer's escapes.
void append_quoted(std::string& out, std::string_view s);

// ---- Reading ----

struct Read_options {
  // Deepest nesting of arrays and objects accepted; one more level is a
  // syntax error.
  std::size_t max_depth = 10000;
};

// Reads one JSON document (surrounding blanks allowed, nothing else after it).
// Integers in [-2^62, 2^62-1] become ints, other integer literals intlits with
// their text as written; numbers with a fraction or exponent become floats, as
// do NaN, Infinity and -Infinity.  Raises common::Json_syntax_error with the
// place and the reason ("Line 1, bytes 3-4: ...").
t from_string(std::string_view text, const Read_options& opts = {});

// A quick look at a document for the string members of its top-level object,
// without building it.  True when the text is certainly a document that
// `from_string` reads without error (plain JSON: no NaN or Infinity, no NUL
// byte, no deep nesting, no number near the limits), its root is an object,
// and the first member under each of the `n` keys holds a string written
// without escapes; `values[i]` is then a view into `text` of that string.
// False otherwise (nothing is raised): read the text with `from_string`.
bool find_plain_strings(std::string_view text, const std::string_view* keys, std::string_view* values,
                        std::size_t n);

}  // namespace orvanekit::json
