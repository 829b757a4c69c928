// The value tree and its typed access.
#include "kit/json/json.hpp"

#include <string>

#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"

namespace orvanekit::json {

namespace {

// Destruction state of the current thread.  Containers are destroyed
// recursively up to a fixed depth; a container found deeper is moved to the
// deferred list, which the outermost destructor empties afterwards.  Stack
// use is bounded whatever the depth of the tree.
constexpr int kMaxDestroyDepth = 256;

// The state is trivially destructible (the list lives only while a drain is
// due), so trees destroyed late in the life of a thread find it intact.
struct Destroy_state {
  // Counts the release_children calls now running on this thread; a container whose release finds
  // it at kMaxDestroyDepth is deferred instead of cleared, so recursion stops at 256 frames.
  int depth = 0;
  // Set while the outermost call empties the list: values destroyed during the drain run
  // release_children at depth 0 again, and this keeps them from starting a second drain; what they
  // defer lands on the same list, which the running loop picks up.
  bool draining = false;
  // Allocated on the first deferral and deleted after the drain, so between drains the state owns
  // nothing.
  array* deferred = nullptr;
};
thread_local Destroy_state destroy_state;

[[noreturn]] void type_error(std::string message) { throw common::Json_type_error(std::move(message)); }

[[noreturn]] void expected(const char* what, const t& v) {
  type_error(std::string("Expected ") + what + ", got " + type_name(v));
}

}  // namespace

t::~t() {
  // Only the last two alternatives, arrays and objects, own child values; scalars and strings need
  // no bounded destruction.
  if (v_.index() >= static_cast<std::size_t>(Tag::List)) release_children();
}

void t::release_children() noexcept {
  // An empty container returns here, without touching the thread's state.
  bool nonempty = is_list() ? !get_list().empty() : !get_assoc().empty();
  if (!nonempty) return;
  Destroy_state& st = destroy_state;
  // A list nested 1000 deep: the call that finds depth 256 here moves that container onto the
  // list, and the outermost call destroys it later, starting again from depth 0.
  if (st.depth >= kMaxDestroyDepth) {
    // If allocating or growing the list throws, control falls through to clearing in place, which
    // recurses past the limit.
    try {
      if (!st.deferred) st.deferred = new array;
      st.deferred->push_back(std::move(*this));
      return;
    } catch (...) {
      // No room to defer: destroy in place.
    }
  }
  ++st.depth;
  if (is_list())
    get_list().clear();
  else
    get_assoc().clear();
  --st.depth;
  // Only the call that brings the depth back to 0 drains, and never inside a running drain.
  if (st.depth == 0 && !st.draining && st.deferred) {
    st.draining = true;
    while (!st.deferred->empty()) {
      // The element is popped before `x` is destroyed at the end of the body, so deferrals pushed
      // by its destruction append to a list already consistent.
      t x = std::move(st.deferred->back());
      st.deferred->pop_back();
    }
    delete st.deferred;
    st.deferred = nullptr;
    st.draining = false;
  }
}

t::t(const t& other) : v_() {
  // Copying the variant deep-copies nested vectors, so each nested value's copy runs this
  // constructor again with its own guard.
  common::Depth_guard guard;
  v_ = other.v_;
}

t& t::operator=(const t& other) {
  if (this != &other) {
    // The deep copy is built first and then moved in, so a copy that throws leaves `*this`
    // unchanged.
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
  // Keys are not checked for duplicates; a repeated key adds another member.
  get_assoc().push_back(field{std::move(key), std::move(value)});
  return *this;
}

const t* t::find(std::string_view key) const noexcept {
  if (!is_assoc()) return nullptr;
  // A linear scan that returns the first match, so later members with a repeated key are never
  // found here.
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
    // Compared as doubles: NaN never equals itself, and 0.0 equals -0.0.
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
  // Reached only for a tag outside the enum.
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
  // Reached only for a tag outside the enum.
  return "unknown";
}

const char* type_name(const t& v) noexcept { return type_name(v.tag()); }

const t& member(std::string_view key, const t& v) {
  // A static null, so the reference outlives the call; a missing member and a member holding null
  // look the same to callers.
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
  // Ints above 2^53 lose precision here: 2^53 + 1 becomes 2^53.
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
  // Any value other than null goes to to_string, which raises on a non-string and returns a copy
  // of the text.
  if (v.is_null()) return std::nullopt;
  return to_string(v);
}

}  // namespace orvanekit::json
