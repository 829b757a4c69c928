// MIR types: one layer of the generic type shape (variables, arrows, tuples,
// applied type constructors) over MIR types, tagged with the generation of
// the state that made them.
//
// Types are hash-consed per state: `make` in a state with a table returns the
// stored type when an equal one is there, so within one state equal types are
// one node and equality is a pointer test.  The state keeps every type made in
// it for its whole life.  A state is attached to a braxel decoder before MIR
// data is read; the reader builds every type it reads in that state, and the
// decode cache hands out the same type for every read of one offset.
//
// Equality decides by pointer within one real state and structurally across
// states and for the dummy state (generation -42); `hash` looks two layers
// deep and never includes the generation.
//
// Access: `ty->view` (or `ty.view()`), `ty->generation`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "api/base/ty_view.hpp"
#include "api/base/uid.hpp"
#include "api/base/uid_set.hpp"
#include "api/mir/cons_table.hpp"
#include "api/mir/keyed.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/derive/companions.hpp"
#include "kit/pp/pp.hpp"

namespace orvanex::api::mir::Type {

using Formatter = orvanekit::pp::Formatter;
using Encoder = orvanekit::braxel::Encode::t;
using Decoder = orvanekit::braxel::Decode::t;
using Offset = orvanekit::braxel::Types::offset;
using Immediate = orvanekit::braxel::Immediate::t;

// The empty label of arrows: prints "()", written as null.
struct unit {
  friend bool operator==(unit, unit) = default;
};

using var = Uid::t;
using clique = Uid_set::t;
using generation_t = std::int64_t;

inline constexpr std::int64_t dummy_generation = -42;

struct node;

// A MIR type: a handle to an immutable node that lives in its state's arena
// (see cons_table.hpp); copying it copies a pointer.
class t {
 public:
  const node& operator*() const noexcept { return *p_; }
  const node* operator->() const noexcept { return p_; }
  const node* get() const noexcept { return p_; }
  const Ty_view::view<unit, var, t>& view() const noexcept;
  std::int64_t generation() const noexcept;
  // The very same node.
  bool same(const t& o) const noexcept { return p_ == o.p_; }

  explicit t(const node* p) noexcept : p_(p) {}

 private:
  const node* p_;
};

using view = Ty_view::view<unit, var, t>;
using def = Ty_view::def_poly<t>;

// A type's node: its view, its structural hash (in the view's tail padding,
// see `Merkle`) and its generation.
struct node {
  // The hash worked out from the view.
  node(Type::view v, std::int64_t g);
  // h: the view's hash, worked out already.
  node(Type::view v, std::int64_t g, std::uint64_t h) : view(std::move(v)), merkle(h), generation(g) {}

  [[no_unique_address]] Type::view view;
  Merkle merkle;
  std::int64_t generation;
};
static_assert(sizeof(node) == 56, "the hash sits in the view's tail padding");

inline const view& t::view() const noexcept { return p_->view; }
inline std::int64_t t::generation() const noexcept { return p_->generation; }

// The serialised form of a type: its view.
struct ser {
  Type::view view;
};

// ---- States ----

using table = Cons_table<node>;

struct state {
  std::shared_ptr<table> tbl;  // none in the dummy state
  std::int64_t generation = dummy_generation;
};

// A new state: the next generation of the process and a table sized for about
// `size` types.
state create(std::size_t size = 1024);
inline std::int64_t generation(const state& st) noexcept { return st.generation; }
// {no table; -42}
extern const state dummy;
// The key under which a type state is attached to a decoder.
const orvanekit::braxel::Decode::hmap_key<state>& key();
// Attaches the state, replacing any type state attached before.
void add_to_dec(Decoder& d, const state& st);
// The attached state; none: Failure "MIR type: no state in the decoder".
const state& get_from_dec_exn(const Decoder& d);

// ---- Types ----

// The type of this view in the state (the stored one when there is one).
t make(const state& st, view v);
inline const view& view_of(const t& ty) noexcept { return ty->view; }
inline ser ser_of_ty(const t& ty) { return ser{ty->view}; }
t ser_to_ty(const state& st, ser s);

bool equal(const t& a, const t& b);
std::int64_t hash(const t& ty);
int compare(const t& a, const t& b);
bool equal_ser(const ser& a, const ser& b);

inline bool belongs(const state& st, const t& ty) noexcept { return st.generation == ty->generation; }
// The type rebuilt in the state (itself when it belongs there already).
t transfer(const state& st, const t& ty);

// ---- Printers ----

// The record printer: { view = ...; generation = 0 }, sub-types as records.
void pp_record(Formatter& f, const t& ty);
extern void (*pp_ref)(Formatter&, const t&);
inline void pp(Formatter& f, const t& ty) { pp_ref(f, ty); }
std::string show(const t& ty);
void pp_ser(Formatter& f, const ser& s);
std::string show_ser(const ser& s);

// ---- Codecs ----

ORVANEKIT_DERIVE_CODEC_T(t)
Immediate to_braxel_impl(Encoder& e, const t& ty);
t of_braxel_impl(Decoder& d, Offset o);
// The identity of the decode cache's key for types (set by `init`): a type
// read through `of_braxel` is cached under it.
std::uint64_t cache_key_id();

ORVANEKIT_DERIVE_CODEC(ser)

ORVANEKIT_DERIVE_CODEC(def)
void pp_def(Formatter& f, const def& x);
std::string show_def(const def& x);

// ---- Companions of var, clique and generation ----

void pp_var(Formatter& f, const var& v);
std::string show_var(const var& v);
bool equal_var(const var& a, const var& b);
int compare_var(const var& a, const var& b);
ORVANEKIT_DERIVE_CODEC(var)

void pp_clique(Formatter& f, const clique& c);
std::string show_clique(const clique& c);
bool equal_clique(const clique& a, const clique& b);
int compare_clique(const clique& a, const clique& b);
ORVANEKIT_DERIVE_CODEC(clique)

void pp_generation(Formatter& f, const generation_t& g);
std::string show_generation(const generation_t& g);
inline bool equal_generation(const generation_t& a, const generation_t& b) noexcept { return a == b; }
ORVANEKIT_DERIVE_CODEC_(generation_t, generation_to_braxel, generation_of_braxel, generation_to_braxel_ref,
                        generation_of_braxel_ref, generation_codec_cell)

// ---- Containers ----

using Hasher = Keyed::Hasher<t, &hash>;
using Equal = Keyed::Equal<t, &equal>;
using Less = Keyed::Less<t, &compare>;
namespace Tbl {
template <class V>
using t = std::unordered_map<Type::t, V, Hasher, Equal>;
}
namespace Map {
template <class V>
using t = std::map<Type::t, V, Less>;
}
namespace Set {
using t = std::set<Type::t, Less>;
}

// Fills the codec cells (wrapping those of t and def in the sharing caches)
// and registers the declarations, once.
void init();

}  // namespace orvanex::api::mir::Type

namespace orvanekit::derive {
constexpr Ops<orvanex::api::mir::Type::t> derive_ops(Tag<orvanex::api::mir::Type::t>) {
  namespace Type = orvanex::api::mir::Type;
  return {"Orvanex_api_mir__Type", "t", &Type::pp, &Type::equal, &Type::compare, &Type::to_braxel, &Type::of_braxel};
}
}  // namespace orvanekit::derive

namespace orvanekit::braxel::Decode {
// The decode cache keeps a type's node itself.
template <>
struct cache_traits<orvanex::api::mir::Type::t>
    : orvanex::api::mir::Keyed::Node_cache_traits<orvanex::api::mir::Type::t, orvanex::api::mir::Type::node> {};
}  // namespace orvanekit::braxel::Decode
