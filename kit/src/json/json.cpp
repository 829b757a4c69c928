// The value tree and its typed access.
#include "kit/src/json/json.hpp"

#include <string>

#include "kit/src/common/exn.hpp"
#include "kit/src/common/stack.hpp"

namespace orvanekit::json {

namespace {

bool nonempty_container(const t& v) noexcept {
  switch (v.tag()) {
    case Tag::List: return !v.get_list().empty();
    case Tag::Assoc: return !v.get_assoc().empty();
    default: return false;
  }
}

// Whether some child of a container is itself a non-empty container.
bool has_nested(const t& v) noexcept {
  if (v.is_list()) {
    for (const t& c : v.get_list())
      if (nonempty_container(c)) return true;
  } else if (v.is_assoc()) {
    for (const field& m : v.get_assoc())
      if (nonempty_container(m.value)) return true;
  }
  return false;
}

// Moves the children of `node` that have nested containers of their own onto
// `work`; the rest (scalars, flat containers) are destroyed with the node's
// vector, which takes bounded stack.
void take_children(t& node, array& work) {
  if (node.is_list()) {
    array& l = node.get_list();
    for (t& c : l)
      if (has_nested(c)) work.push_back(std::move(c));
    l.clear();
  } else if (node.is_assoc()) {
    object& o = node.get_assoc();
    for (field& m : o)
      if (has_nested(m.value)) work.push_back(std::move(m.value));
    o.clear();
  }
}

[[noreturn]] void type_error(std::string message) { throw common::Json_type_error(std::move(message)); }

[[noreturn]] void expected(const char* what, const t& v) {
  type_error(std::string("Expected ") + what + ", got " + type_name(v));
}

}  // namespace

// Destroying a deep tree must not recurse once per level: children with
// nested containers are moved to an explicit work list and torn down from
// there, one level at a time.
t::~t() {
  if (has_nested(*this)) release_children();
}

void t::release_children() noexcept {
  try {
    array work;
    auto drain = [&work] {
      while (!work.empty()) {
        t x = std::move(work.back());
        work.pop_back();
        take_children(x, work);
      }
    };
    // The top level one child at a time, so that a long flat list of
    // objects does not move every element onto the work list at once.
    if (is_list()) {
      for (t& c : get_list()) {
        if (!has_nested(c)) continue;
        work.push_back(std::move(c));
        drain();
      }
    } else {
      for (field& m : get_assoc()) {
        if (!has_nested(m.value)) continue;
        work.push_back(std::move(m.value));
        drain();
      }
    }
  } catch (...) {
    // Out of memory for the work list: what is left is destroyed the
    // ordinary way.
  }
}

t::t(const t& other) : v_() {
  common::Depth_guard guard;
  v_ = other.v_;
}

t& t::operator=(const t& other) {
  if (this != &other) {
    t copy(other);
    *this = std::move(copy);
  }
  return *this;
}

t& t::push(t value) {
  get_list().push_back(std::move(value));
  return *this;
}

t& t::add(std::string key, t value) {
  get_assoc().push_back(field{std::move(key), std::move(value)});
  return *this;
}

const t* t::find(std::string_view key) const noexcept {
  if (!is_assoc()) return nullptr;
  for (const field& m : get_assoc())
    if (m.key == key) return &m.value;
  return nullptr;
}

template <class A, class... Args>
t::t(std::in_place_type_t<A> tag, Args&&... args) : v_(tag, std::forward<Args>(args)...) {}

t null() noexcept { return t(); }
t bool_(bool b) noexcept { return t(std::in_place_type<bool>, b); }
t int_(std::int64_t i) noexcept { return t(std::in_place_type<std::int64_t>, i); }
t intlit(std::string decimal_text) {
  return t(std::in_place_type<Intlit_text>, Intlit_text{std::move(decimal_text)});
}
t float_(double d) noexcept { return t(std::in_place_type<double>, d); }
t string(std::string s) { return t(std::in_place_type<std::string>, std::move(s)); }
t list(array elements) { return t(std::in_place_type<array>, std::move(elements)); }
t assoc(object members) { return t(std::in_place_type<object>, std::move(members)); }

bool operator==(const t& a, const t& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case Tag::Null: return true;
    case Tag::Bool: return a.get_bool() == b.get_bool();
    case Tag::Int: return a.get_int() == b.get_int();
    case Tag::Intlit: return a.get_intlit() == b.get_intlit();
    case Tag::Float: return a.get_float() == b.get_float();
    case Tag::String: return a.get_string() == b.get_string();
    case Tag::List: {
      common::Depth_guard guard;
      const array& x = a.get_list();
      const array& y = b.get_list();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] == y[i])) return false;
      return true;
    }
    case Tag::Assoc: {
      common::Depth_guard guard;
      const object& x = a.get_assoc();
      const object& y = b.get_assoc();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].key != y[i].key || !(x[i].value == y[i].value)) return false;
      return true;
    }
  }
  return false;
}

const char* type_name(Tag tag) noexcept {
  switch (tag) {
    case Tag::Null: return "null";
    case Tag::Bool: return "bool";
    case Tag::Int: return "int";
    case Tag::Intlit: return "intlit";
    case Tag::Float: return "float";
    case Tag::String: return "string";
    case Tag::List: return "array";
    case Tag::Assoc: return "object";
  }
  return "unknown";
}

const char* type_name(const t& v) noexcept { return type_name(v.tag()); }

const t& member(std::string_view key, const t& v) {
  static const t absent;
  if (!v.is_assoc()) {
    type_error("Can't get member '" + std::string(key) + "' of non-object type " + type_name(v));
  }
  const t* found = v.find(key);
  return found ? *found : absent;
}

const std::string& to_string(const t& v) {
  if (!v.is_string()) expected("string", v);
  return v.get_string();
}

bool to_bool(const t& v) {
  if (!v.is_bool()) expected("bool", v);
  return v.get_bool();
}

std::int64_t to_int(const t& v) {
  if (!v.is_int()) expected("int", v);
  return v.get_int();
}

double to_float(const t& v) {
  if (!v.is_float()) expected("float", v);
  return v.get_float();
}

double to_number(const t& v) {
  if (v.is_int()) return static_cast<double>(v.get_int());
  if (!v.is_float()) expected("number", v);
  return v.get_float();
}

const array& to_list(const t& v) {
  if (!v.is_list()) expected("array", v);
  return v.get_list();
}

const object& to_assoc(const t& v) {
  if (!v.is_assoc()) expected("object", v);
  return v.get_assoc();
}

std::optional<std::string> to_string_option(const t& v) {
  if (v.is_null()) return std::nullopt;
  return to_string(v);
}

}  // namespace orvanekit::json
