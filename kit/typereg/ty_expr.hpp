// Type expressions: the language in which registered type declarations write
// the types of fields, constructor arguments and aliases.
//
// `t` is an immutable handle to a shared node, one of (in braxel constructor
// order) `Var`, `Cstor`, `Arrow`, `Tuple`, `Attrs`.  Companions: JSON writer
// and reader, printer, structural equality, braxel writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/json/json.hpp"
#include "kit/pp/pp.hpp"

namespace orvanekit::typereg::Ty_expr {

// The kind of a labelled argument of a function type.
enum class label_kind : std::uint8_t { Label = 0, Optional = 1 };

// Attributes: (key, value) pairs in order.
using attrs = std::vector<std::pair<std::string, std::string>>;

struct Node;

class t {
 public:
  explicit t(std::shared_ptr<const Node> node) noexcept : node_(std::move(node)) {}
  const Node& node() const noexcept { return *node_; }
  // The constructor index, 0 (Var) to 4 (Attrs).
  std::size_t index() const noexcept;
  // Whether both name the very same node.
  bool same(const t& other) const noexcept { return node_ == other.node_; }

 private:
  std::shared_ptr<const Node> node_;
};

using label = std::optional<std::pair<label_kind, std::string>>;

struct Var {
  std::string name;
};
struct Cstor {
  std::string name;
  std::vector<t> args;
};
struct Arrow {
  label lab;
  t arg;
  t ret;
};
struct Tuple {
  std::vector<t> items;
};
struct Attrs {
  t expr;
  attrs at;
};

struct Node {
  std::variant<Var, Cstor, Arrow, Tuple, Attrs> v;
};

inline std::size_t t::index() const noexcept { return node_->v.index(); }

// ---- Constructors and shallow traversals ----

t var(std::string name);
t cstor(std::string name, std::vector<t> args);
t arrow(label lab, t arg, t ret);
t tuple(std::vector<t> items);
// `e` itself when `at` is empty, otherwise `Attrs (e, at)`.
t attrs_(attrs at, t e);

// `e` with `f` applied to each direct child (Arrow: the result first).
template <class F>
t map_shallow(F&& f, const t& e) {
  return std::visit(
      [&](const auto& n) -> t {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, Var>) {
          return e;
        } else if constexpr (std::is_same_v<N, Cstor>) {
          std::vector<t> args;
          args.reserve(n.args.size());
          for (const auto& a : n.args) args.push_back(f(a));
          return cstor(n.name, std::move(args));
        } else if constexpr (std::is_same_v<N, Arrow>) {
          t r = f(n.ret);
          t a = f(n.arg);
          return arrow(n.lab, std::move(a), std::move(r));
        } else if constexpr (std::is_same_v<N, Tuple>) {
          std::vector<t> items;
          items.reserve(n.items.size());
          for (const auto& i : n.items) items.push_back(f(i));
          return tuple(std::move(items));
        } else {
          return t(std::make_shared<const Node>(Node{Attrs{f(n.expr), n.at}}));
        }
      },
      e.node().v);
}

// Calls `f` on each direct child (Arrow: the argument, then the result).
template <class F>
void iter_shallow(F&& f, const t& e) {
  std::visit(
      [&](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, Cstor>) {
          for (const auto& a : n.args) f(a);
        } else if constexpr (std::is_same_v<N, Arrow>) {
          f(n.arg);
          f(n.ret);
        } else if constexpr (std::is_same_v<N, Tuple>) {
          for (const auto& i : n.items) f(i);
        } else if constexpr (std::is_same_v<N, Attrs>) {
          f(n.expr);
        }
      },
      e.node().v);
}

// ---- Equality (full structural equality, Arrow and Attrs included) ----

bool equal(const t& a, const t& b);
bool equal_label_kind(label_kind a, label_kind b);
bool equal_attrs(const attrs& a, const attrs& b);

// ---- Printers ----

void pp(pp::Formatter& f, const t& e);
std::string show(const t& e);
void pp_label_kind(pp::Formatter& f, const label_kind& k);
std::string show_label_kind(label_kind k);
void pp_attrs(pp::Formatter& f, const attrs& at);
std::string show_attrs(const attrs& at);

// ---- JSON ----

// The outcome of a JSON reader: the value, or the name of the type that could
// not be read ("Ty_expr.t", "Ty_expr.label_kind", "Ty_expr.attrs").
template <class T>
using json_result = std::variant<T, std::string>;

json::t to_yojson(const t& e);
json_result<t> of_yojson(const json::t& j);
json::t label_kind_to_yojson(label_kind k);
json_result<label_kind> label_kind_of_yojson(const json::t& j);
json::t attrs_to_yojson(const attrs& at);
json_result<attrs> attrs_of_yojson(const json::t& j);

// ---- Braxel ----
//
// Every expression is a constructor with arguments (index = constructor
// order).  The writer and reader of `t` are reached through two cells, also by
// their own recursive calls; `init` wraps the writer in the sharing cache (equal
// Var, Cstor and Tuple expressions are written once per encoder; Arrow and
// Attrs are never shared) and the reader in the decode cache.

extern braxel::Encode::writer<t> to_braxel_ref;
extern braxel::Decode::reader<t> of_braxel_ref;

inline braxel::Encode::immediate to_braxel(braxel::Encode::t& e, const t& x) { return to_braxel_ref(e, x); }
inline t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) { return of_braxel_ref(d, o); }

braxel::Encode::immediate label_kind_to_braxel(braxel::Encode::t& e, const label_kind& k);
label_kind label_kind_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);
braxel::Encode::immediate attrs_to_braxel(braxel::Encode::t& e, const attrs& at);
attrs attrs_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o);

// The uncached codecs of `t` (their recursive calls still go through the cells).
braxel::Encode::immediate to_braxel_raw(braxel::Encode::t& e, const t& x);
t of_braxel_raw(braxel::Decode::t& d, braxel::Decode::offset o);

// The sharing cache's equality and hash: Var by name, Cstor by name and
// arguments, Tuple by items; an Arrow or Attrs equals nothing, not even itself.
bool cache_equal(const t& a, const t& b);
std::size_t cache_hash(const t& x);

// Start-up: installs the caches.  Idempotent.
void init();

}  // namespace orvanekit::typereg::Ty_expr
