/*
 * Implements the identifier handle's construction, in-place view replacement, equality, order,
 * hash, printers and braxel hooks, all of which read the node shared by every copy of a `t`.
 * Equality and comparison first check whether both handles hold the same node, and only otherwise
 * compare the records structurally. The hash of a Generative identifier reads two module constants
 * that `init` sets. Until `init` has run, both constants are zero, so Local and To_be_rewritten
 * hash alike.
 */
#include "api/base/uid.hpp"

#include <cstdio>
#include <mutex>

#include "api/base/hash.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Uid {

namespace Dv = orvanekit::derive;

ORVANEKIT_DERIVE_DEFINE(gen_kind, "src/core/uid", 1)
ORVANEKIT_DERIVE_DEFINE(view, "src/core/uid", 6)

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/uid", 16)

Immediate to_braxel_impl(Encoder& e, const t& u) { return Dv::to_braxel(e, *u); }
// Each call builds a new node from the decoded record. Reusing one node per offset is left to the
// sharing caches that `init` installs.
t of_braxel_impl(Decoder& d, Offset o) { return t(std::make_shared<node>(Dv::of_braxel<node>(d, o))); }

t make(std::string name, view v) { return t(std::move(name), std::move(v)); }
// This writes through the handle's shared pointer, so every copy sees the new view. Any equality,
// order or hash result computed earlier may then no longer hold.
void set_view(const t& u, view v) { u.node_->view = std::move(v); }

t persistent(std::string name) { return make(std::move(name), Persistent{}); }
t generative(std::string name, std::int64_t id, gen_kind k) {
  return make(std::move(name), Generative{id, std::move(k)});
}

// Node identity is only a shortcut: distinct nodes with equal name and view are still equal
// through the structural comparison.
bool equal(const t& a, const t& b) { return a.same(b) || Dv::equal(*a, *b); }
int compare(const t& a, const t& b) { return a.same(b) ? 0 : Dv::compare(*a, *b); }

namespace {
std::int64_t hash_local = 0;
std::int64_t hash_temp = 0;
}  // namespace

// Index 0 is Local and index 1 is To_be_rewritten. Both values stay zero until `init` runs.
std::int64_t hash_gen_kind(const gen_kind& k) { return k.index() == 0 ? hash_local : hash_temp; }

std::int64_t hash(const t& u) {
  const std::string& name = u.name();
  struct V {
    const std::string& name;
    std::int64_t operator()(const Generative& g) const {
      // Each view kind starts from its own constant (Generative 20, Persistent 10, Cname 50,
      // Builtin 30), so identifiers of one name but different kinds start from different seeds.
      // The Cname case leaves the name out.
      return Hash::combine4(20, Hash::hash_string(name), Hash::hash_int(g.id), hash_gen_kind(g.gen_kind));
    }
    std::int64_t operator()(const Persistent&) const { return Hash::combine2(10, Hash::hash_string(name)); }
    std::int64_t operator()(const Cname& c) const { return Hash::combine2(50, api::Cname::hash(c.cname)); }
    std::int64_t operator()(const Builtin& b) const {
      return Hash::combine3(30, Hash::hash_string(name), Builtin_data::hash_kind(b.kind));
    }
  };
  // The cast exposes the std::variant base so that std::visit accepts the derived `view` type.
  return std::visit(V{name}, static_cast<const view::variant&>(u.view()));
}

void pp_name(Formatter& f, const t& u) { f.string(u.name()); }

std::string full_suffix(const t& u) {
  const view& v = u.view();
  if (const auto* g = std::get_if<Generative>(&v)) {
    char buf[32];
    // For example, id 12 gives "/12", and a To_be_rewritten kind (index 1) makes it "/12[temp]".
    // Persistent and Builtin views take the empty suffix.
    std::snprintf(buf, sizeof buf, "/%lld", static_cast<long long>(g->id));
    std::string s = buf;
    if (g->gen_kind.index() == 1) s += "[temp]";
    return s;
  }
  if (const auto* c = std::get_if<Cname>(&v)) {
    // Appended to a "/" rather than inserted before the hash's text: the same bytes, without the insert at the
    // front that g++ 12 -O3 mistakes for an overlapping copy.
    std::string s = "/";
    s += Chash::to_string(c->cname.chash);
    return s;
  }
  return {};
}

void pp_full(Formatter& f, const t& u) { f.printf("%s%s", u.name(), full_suffix(u)); }
std::string show_full(const t& u) { return u.name() + full_suffix(u); }
void pp(Formatter& f, const t& u) { pp_full(f, u); }
void pp_record(Formatter& f, const t& u) { Dv::pp(f, *u); }
std::string show(const t& u) { return Dv::show(*u); }

void init() {
  // The once flag makes repeated or concurrent calls harmless. The cells are filled in containment
  // order: view holds a gen_kind, and node holds a view.
  static std::once_flag once;
  std::call_once(once, [] {
    api::Cname::init();
    Builtin_data::init();
    Dv::fill(gen_kind_codec_cell);
    Dv::declare_types<gen_kind>();
    Dv::fill(view_codec_cell);
    Dv::declare_types<view>();
    Dv::fill(codec_cell);
    Dv::declare_types<node>();
    hash_local = Hash::hash_int(1);
    hash_temp = Hash::hash_int(2);
    // The sharing caches are installed last, after the hash constants that the passed `hash` reads
    // have been set.
    Dv::share(to_braxel_ref, of_braxel_ref, &equal, &hash);
  });
}

}  // namespace orvanex::api::Uid
