// Unique identifiers: a name and a view saying what kind of identifier it is
// (generative with a number, persistent, content-addressed, builtin).
//
// `t` is a handle: copies share one node, so every holder of an identifier
// decoded once from a document sees the same object (and `set_view` on it).
// Equality, order and hash read the current view.  The public printer `pp`
// is the full form ("x/12", "x/12[temp]", "f/<hash>", "x"); `show` is the
// record form ({ name = "x"; view = Persistent }).
//
// Braxel: [name; view], the view written first; Generative is constructor 0
// with two arguments (id, gen_kind), Persistent the immediate Cstor0 1, Cname
// and Builtin constructors 2 and 3 with one argument.  The codec cells of `t`
// are wrapped in the sharing caches: an identifier is written once per
// document and decoded once per offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "api/base/builtin_data.hpp"
#include "api/base/cname.hpp"
#include "api/base/memo.hpp"
#include "kit/derive/companions.hpp"
#include "kit/derive/desc.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::Uid {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// ---- gen_kind ----

struct Local {};
struct To_be_rewritten {};
struct gen_kind : std::variant<Local, To_be_rewritten> {
  using variant::variant;
};
constexpr auto describe(orvanekit::derive::Tag<gen_kind>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Uid", "gen_kind").loc("src/core/uid", 1, 0, 110), constant<Local>("Local"),
                 constant<To_be_rewritten>("To_be_rewritten"));
}
ORVANEKIT_DERIVE_COMPANIONS(gen_kind)

// ---- view ----

struct Generative {
  std::int64_t id;
  Uid::gen_kind gen_kind;
};
struct Persistent {};
struct Cname {
  ::orvanex::api::Cname::t cname;
};
struct Builtin {
  Builtin_data::kind kind;
};
struct view : std::variant<Generative, Persistent, Cname, Builtin> {
  using variant::variant;
};
constexpr auto describe(orvanekit::derive::Tag<view>) {
  using namespace orvanekit::derive;
  return variant(info("Orvanex_api__Uid", "view").loc("src/core/uid", 6, 0, 233),
                 inline_record<Generative>("Generative", field("id", &Generative::id),
                                           field("gen_kind", &Generative::gen_kind)),
                 constant<Persistent>("Persistent"), inline_record<Cname>("Cname", field("cname", &Cname::cname)),
                 inline_record<Builtin>("Builtin", field("kind", &Builtin::kind)));
}
ORVANEKIT_DERIVE_COMPANIONS(view)

// ---- t ----

// The record behind a handle (registered as `t`).
struct node {
  std::string name;
  Uid::view view;
};
constexpr auto describe(orvanekit::derive::Tag<node>) {
  using namespace orvanekit::derive;
  return record(info("Orvanex_api__Uid", "t").loc("src/core/uid", 16, 0, 60), field("name", &node::name),
                field("view", &node::view));
}

class t {
 public:
  t(std::string name, Uid::view v) : node_(std::make_shared<node>(node{std::move(name), std::move(v)})) {}
  explicit t(std::shared_ptr<node> n) : node_(std::move(n)) {}

  const std::string& name() const noexcept { return node_->name; }
  const Uid::view& view() const noexcept { return node_->view; }
  const node& operator*() const noexcept { return *node_; }
  const node* operator->() const noexcept { return node_.get(); }
  // Whether both handles hold the very same node.
  bool same(const t& o) const noexcept { return node_ == o.node_; }
  // A reference to the node that does not keep it alive (weak memo tables).
  std::weak_ptr<node> weak() const noexcept { return node_; }

 private:
  friend void set_view(const t& u, Uid::view v);
  std::shared_ptr<node> node_;
};

// A new identifier.
t make(std::string name, view v);
// Replaces the view in place, for every holder of this identifier.
void set_view(const t& u, view v);

// Convenience constructors.
t persistent(std::string name);
t generative(std::string name, std::int64_t id, gen_kind k = Local{});

bool equal(const t& a, const t& b);
// By name (byte order), then by view (Generative < Persistent < Cname < Builtin).
int compare(const t& a, const t& b);
// Non-negative; consistent with `equal`.
std::int64_t hash(const t& u);
std::int64_t hash_gen_kind(const gen_kind& k);

// The name alone.
void pp_name(Formatter& f, const t& u);
// "/12", "/12[temp]", "/<43-character hash>" or "".
std::string full_suffix(const t& u);
void pp_full(Formatter& f, const t& u);
std::string show_full(const t& u);
// The public printer: the full form.
void pp(Formatter& f, const t& u);
// The record form.
void pp_record(Formatter& f, const t& u);
std::string show(const t& u);

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& u);
t of_braxel_impl(Decoder& d, Offset o);

constexpr orvanekit::derive::Ops<t> derive_ops(orvanekit::derive::Tag<t>) {
  return {"Orvanex_api__Uid", "t", &pp, &equal, &compare, &to_braxel, &of_braxel};
}

// ---- Keys, maps, sets, tables ----

struct As_key {
  static bool equal(const t& a, const t& b) { return Uid::equal(a, b); }
  static std::int64_t hash(const t& u) { return Uid::hash(u); }
  static int compare(const t& a, const t& b) { return Uid::compare(a, b); }
};
struct Less {
  bool operator()(const t& a, const t& b) const { return compare(a, b) < 0; }
};
struct Hasher {
  std::size_t operator()(const t& u) const { return static_cast<std::size_t>(hash(u)); }
};
struct Equal {
  bool operator()(const t& a, const t& b) const { return equal(a, b); }
};

namespace Set {
using t = std::set<Uid::t, Less>;
}
namespace Map {
template <class V>
using t = std::map<Uid::t, V, Less>;
}
// Memo tables keyed by identifiers: `Tbl::t<V>` holds its keys, `Weak_tbl::t<V>`
// lets an entry go once no one else holds its identifier's node.
using Tbl = HashtblCache::Make<t, As_key>;
using Weak_tbl = WeakHashtblCache::Make<t, As_key>;

// Fills the codec cells, registers gen_kind, view and t, and installs the
// sharing caches of t, once.
void init();

}  // namespace orvanex::api::Uid

namespace orvanex::api::WeakHashtblCache {
// An identifier is held weakly through its node.
template <>
struct Weak_ref<Uid::t> {
  using type = std::weak_ptr<Uid::node>;
  static type downgrade(const Uid::t& k) { return k.weak(); }
  static std::optional<Uid::t> upgrade(const type& w) {
    if (auto p = w.lock()) return Uid::t(std::move(p));
    return std::nullopt;
  }
};
}  // namespace orvanex::api::WeakHashtblCache
