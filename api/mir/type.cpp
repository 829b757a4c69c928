/*
 * Implements hash-consed MIR types. A state holds a cons table and a generation, and make looks a
 * view up by its structural hash before inserting a new node. Because each node's hash is built
 * from its sub-types' stored hashes, hashing a view takes one pass over its direct children.
 * Equality, hashing and ordering ignore labels and generations, but equal takes a pointer shortcut
 * inside a real state. Reading types needs a state attached to the decoder with add_to_dec, and
 * every type read is made in that state. init fills the codec cells and registers the declarations
 * once, after Uid, Uid_set and Ty_view.
 */
#include "api/mir/type.hpp"

#include <array>
#include <atomic>
#include <mutex>

#include "api/base/hash.hpp"
#include "api/mir/cons_table.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/match.hpp"
#include "kit/common/stack.hpp"
#include "kit/derive/derive.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanex::api::mir::Type {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Dv = orvanekit::derive;
namespace Imm = orvanekit::braxel::Immediate;
using orvanekit::common::Depth_guard;

namespace {
// Each create takes the next value, starting at 0; fetch_add keeps concurrent calls from getting
// the same generation.
std::atomic<std::int64_t> next_generation{0};

// The label printer, writer and reader.
void pp_unit(Formatter& f, const unit&) { f.string("()"); }
// Arrow labels carry nothing: they are written as null, and reading only checks that the slot
// holds null.
Immediate unit_to_braxel(Encoder&, const unit&) { return Imm::null; }
unit unit_of_braxel(Decoder& d, Offset o) {
  Dec::null(d, o);
  return unit{};
}
}  // namespace

// ---- States ----

const state dummy{nullptr, dummy_generation};

namespace {
// Declared ahead because create hands it to the table before its definition.
std::uint64_t node_hash(const node& n);
}

state create(std::size_t size) {
  std::int64_t g = next_generation.fetch_add(1);
  // The table hashes a node with node_hash, which returns the hash already stored in the node, so
  // nothing is rehashed on lookup.
  return state{Owned::table<node>(size, &node_hash), g};
}

const Dec::hmap_key<state>& key() {
  // A function-local static, so the key is created once on first use and shared by add_to_dec and
  // get_from_dec_exn.
  static const Dec::hmap_key<state> k = Dec::hmap_key<state>::create();
  return k;
}

void add_to_dec(Decoder& d, const state& st) { Dec::hmap_set(d, key(), st); }

const state& get_from_dec_exn(const Decoder& d) {
  const state* st = Dec::hmap_find(d, key());
  if (st == nullptr) orvanekit::common::fail("MIR type: no state in the decoder");
  return *st;
}

// ---- Hash-consing ----

namespace {

// The structural hash of a type of this view (see `Merkle`): the form, its
// variable or constructor, and the hashes its sub-types keep, word by word.
// Labels play no part; neither does the generation.
std::uint64_t table_hash(const view& v) {
  namespace TV = Ty_view;
  // A sub-type's stored Merkle hash is folded in instead of being recomputed; word reinterprets a
  // signed hash as unsigned.
  auto sub = [](std::uint64_t acc, const t& x) { return mix(acc, x->merkle.hash()); };
  auto word = [](std::int64_t w) { return static_cast<std::uint64_t>(w); };
  // Each form starts from its own tag (1 variable, 2 arrow, 3 tuple, 4 constructor). Tuples and
  // constructors also mix in their child count, so a tuple and a constructor with the same
  // children start from different values.
  const std::uint64_t acc = orvanekit::common::match(
      v, [&](const TV::Var<unit, var, t>& a) { return mix(1, word(Uid::hash(a.v))); },
      [&](const TV::Arrow<unit, var, t>& a) { return sub(sub(2, a.arg), a.ret); },
      [&](const TV::Tuple<unit, var, t>& a) {
        std::uint64_t h = mix(3, a.ts.size());
        for (const t& x : a.ts) h = sub(h, x);
        return h;
      },
      [&](const TV::Constr<unit, var, t>& a) {
        std::uint64_t h = mix(mix(4, word(Uid::hash(a.c))), a.args.size());
        for (const t& x : a.args) h = sub(h, x);
        return h;
      });
  return finish(acc);
}
std::uint64_t node_hash(const node& n) { return n.merkle.hash(); }

// Whether two sub-types are one value for the table: `equal` (a pointer test
// within one real state, which holds one node per value), asked only when
// their hashes agree.
bool same_value(const t& a, const t& b) { return a.same(b) || (a->merkle == b->merkle && equal(a, b)); }

// The table's equality: same layer, labels ignored, variables as identifiers,
// sub-types as above.
bool table_equal(const view& a, const view& b) {
  // Labels always match, variables compare by Uid::equal, and sub-types compare through
  // same_value.
  return Ty_view::equal_view([](const unit&, const unit&) { return true; }, Uid::equal, same_value, a, b);
}

}  // namespace

// table_hash reads the member view, not the moved-from parameter; this works because view is
// declared before merkle in node.
node::node(Type::view v, std::int64_t g) : view(std::move(v)), merkle(table_hash(view)), generation(g) {}

t make(const state& st, view v) {
  // The hash is computed once here and passed to the node constructor, which then does not hash
  // again.
  const std::uint64_t h = table_hash(v);
  // The dummy state has no table, so every call makes a fresh node; equal types there are separate
  // nodes, and equal must compare them structurally.
  if (!st.tbl) return t(make_tableless_node<node>(std::move(v), st.generation, h));
  // A stored node whose view matches under table_equal is returned as it is, keeping one node per
  // value in the state.
  if (const node* found = st.tbl->find(h, [&](const node& n) { return table_equal(n.view, v); })) return t(found);
  return t(st.tbl->insert(h, std::move(v), st.generation, h));
}

t ser_to_ty(const state& st, ser s) { return make(st, std::move(s.view)); }

// ---- Equality, hash, order ----

namespace {
bool equal_rec(const t& a, const t& b) {
  if (a.same(b)) return true;
  std::int64_t ga = a->generation;
  // Two different nodes of one real generation are different values, since that state's table
  // stores each value once; the dummy generation is excluded because its nodes are never shared.
  if (ga == b->generation && ga != dummy_generation) return false;
  Depth_guard guard;
  return Ty_view::equal_view([](const unit&, const unit&) { return true; }, Uid::equal,
                             [](const t& x, const t& y) { return equal_rec(x, y); }, a->view, b->view);
}

std::int64_t hash_rec(int depth, const t& ty) {
  auto lbl = [](const unit&) -> std::int64_t { return 0; };
  auto var = [](const Uid::t& u) { return Uid::hash(u); };
  // At depth 0, sub-types count as 0. hash starts at 2, so it sees the type, its children and its
  // grandchildren; differences deeper down do not change it.
  if (depth <= 0) return Ty_view::hash_view(lbl, var, [](const t&) -> std::int64_t { return 0; }, ty->view);
  return Ty_view::hash_view(lbl, var, [depth](const t& x) { return hash_rec(depth - 1, x); }, ty->view);
}
}  // namespace

bool equal(const t& a, const t& b) { return a.same(b) || equal_rec(a, b); }

std::int64_t hash(const t& ty) { return hash_rec(2, ty); }

int compare(const t& a, const t& b) {
  // There is no generation shortcut here: order is structural, labels always tie, and variables
  // are ordered by Uid::compare.
  if (a.same(b)) return 0;
  Depth_guard guard;
  return Ty_view::compare_view([](const unit&, const unit&) { return 0; }, Uid::compare,
                               [](const t& x, const t& y) { return compare(x, y); }, a->view, b->view);
}

bool equal_ser(const ser& a, const ser& b) {
  // Top-level variables compare by equal_var and sub-types by equal, so pointer equality still
  // applies inside one state.
  return Ty_view::equal_view([](const unit&, const unit&) { return true; }, equal_var,
                             [](const t& x, const t& y) { return equal(x, y); }, a.view, b.view);
}

t transfer(const state& st, const t& ty) {
  // A type already of this generation is returned as is. Otherwise its sub-types are transferred
  // first and the rebuilt view is made in st, so the result and all its sub-types belong to st.
  if (ty->generation == st.generation) return ty;
  Depth_guard guard;
  view v = Ty_view::map_view([](const unit& u) { return u; }, [](const Uid::t& u) { return u; },
                             [&st](const t& x) { return transfer(st, x); }, ty->view);
  return make(st, std::move(v));
}

// ---- Printers ----

void pp_record(Formatter& f, const t& ty) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "view");
  // Sub-types print as full records, each showing its own generation.
  Ty_view::pp_view(pp_unit, Uid::pp, [](Formatter& g, const t& x) { pp_record(g, x); }, f, ty->view);
  f.printf("@]");
  f.printf(";@ ");
  f.printf("@[%s =@ %d@]", "generation", ty->generation);
  f.printf("@ }@]");
}

// pp calls through this pointer, so assigning another printer changes pp, show, pp_def and Var's
// printer together.
void (*pp_ref)(Formatter&, const t&) = &pp_record;

std::string show(const t& ty) { return orvanekit::pp::render([&](Formatter& f) { pp(f, ty); }); }

void pp_ser(Formatter& f, const ser& s) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "Type.Build_.view");
  Ty_view::pp_view(pp_unit, Uid::pp, [](Formatter& g, const t& x) { pp_record(g, x); }, f, s.view);
  f.printf("@]");
  f.printf("@ }@]");
}

std::string show_ser(const ser& s) { return orvanekit::pp::render([&](Formatter& f) { pp_ser(f, s); }); }


// ---- Companions of var, clique and generation ----

void pp_var(Formatter& f, const var& v) { Uid::pp(f, v); }
std::string show_var(const var& v) { return orvanekit::pp::render([&](Formatter& f) { Uid::pp(f, v); }); }
bool equal_var(const var& a, const var& b) { return Uid::equal(a, b); }
int compare_var(const var& a, const var& b) { return Uid::compare(a, b); }

void pp_clique(Formatter& f, const clique& c) { Uid_set::pp(f, c); }
std::string show_clique(const clique& c) { return Uid_set::show(c); }
bool equal_clique(const clique& a, const clique& b) { return Uid_set::equal(a, b); }
int compare_clique(const clique& a, const clique& b) { return Uid_set::compare(a, b); }

void pp_generation(Formatter& f, const generation_t& g) { f.printf("%d", g); }
std::string show_generation(const generation_t& g) {
  return orvanekit::pp::render([&](Formatter& f) { pp_generation(f, g); });
}

// ---- Codecs ----

namespace {
constexpr const char* src = "src/lib/mir/type";
}

namespace {

Immediate var_to_braxel_impl(Encoder& e, const var& v) { return Uid::to_braxel(e, v); }
var var_of_braxel_impl(Decoder& d, Offset o) { return Uid::of_braxel(d, o); }
Immediate clique_to_braxel_impl(Encoder& e, const clique& c) { return Uid_set::to_braxel(e, c); }
clique clique_of_braxel_impl(Decoder& d, Offset o) { return Uid_set::of_braxel(d, o); }
Immediate generation_to_braxel_impl(Encoder&, const generation_t& g) { return Imm::int64(g); }
// A generation travels as a plain integer; the reader uses int_truncate.
generation_t generation_of_braxel_impl(Decoder& d, Offset o) { return Dec::int_truncate(d, o); }

Immediate ser_to_braxel_impl(Encoder& e, const ser& s) {
  // Sub-types go through to_braxel, the codec that init wraps in the sharing cache, not through
  // to_braxel_impl directly.
  return Ty_view::view_to_braxel(unit_to_braxel, [](Encoder& en, const var& v) { return var_to_braxel(en, v); },
                                 [](Encoder& en, const t& x) { return to_braxel(en, x); }, e, s.view);
}

ser ser_of_braxel_impl(Decoder& d, Offset o) {
  return ser{Ty_view::view_of_braxel(unit_of_braxel, [](Decoder& dd, Offset oo) { return var_of_braxel(dd, oo); },
                                     [](Decoder& dd, Offset oo) { return of_braxel(dd, oo); }, d, o)};
}

}  // namespace

Immediate to_braxel_impl(Encoder& e, const t& ty) { return ser_to_braxel(e, ser{ty->view}); }

t of_braxel_impl(Decoder& d, Offset o) {
  // Fails unless a state is attached; the read view is then made in that state, so the result is
  // hash-consed there.
  const state& st = get_from_dec_exn(d);
  Depth_guard guard;
  ser s = ser_of_braxel(d, o);
  // The view is moved into make, so the table keeps the decoded nodes.
  return make(st, std::move(s.view));
}

Dv::Codec_cells<var> var_codec_cell{&var_to_braxel_impl, &var_of_braxel_impl, {src, 4, 0}};
Dv::Codec_cells<clique> clique_codec_cell{&clique_to_braxel_impl, &clique_of_braxel_impl, {src, 7, 0}};
Dv::Codec_cells<generation_t> generation_codec_cell{&generation_to_braxel_impl, &generation_of_braxel_impl,
                                                    {src, 40, 2}};
Dv::Codec_cells<t> codec_cell{&to_braxel_impl, &of_braxel_impl, {src, 44, 2}};
Dv::Codec_cells<ser> ser_codec_cell{&ser_to_braxel_impl, &ser_of_braxel_impl, {src, 119, 2}};

// ---- Start-up ----

void init_def();  // type_def.cpp

namespace {

namespace Te = orvanekit::typereg::Ty_expr;
namespace Td = orvanekit::typereg::Ty_def;

Te::t view_expr() {
  return Te::cstor("Orvanex_api.Ty_view.view", {Te::cstor("unit", {}), Te::cstor("var", {}), Te::cstor("t", {})});
}

void declare_one(Td::t d) {
  orvanekit::typereg::declare(orvanekit::typereg::global(), "_none_", orvanekit::typereg::group{std::move(d)});
}

Td::t alias(std::string name, Te::t target) {
  return Td::t{"Orvanex_api_mir__Type", std::move(name), {}, Td::Alias{std::move(target)}, false};
}

}  // namespace

namespace {
// The key the decode cache keeps types under (see `cache_key_id`).
std::uint64_t reading_key = 0;
}  // namespace

// Returns 0 until init has run.
std::uint64_t cache_key_id() { return reading_key; }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid::init();
    Uid_set::init();
    Ty_view::init();
    // Every cell is filled before share and init_def, which read the to_braxel and of_braxel
    // references.
    Dv::fill(var_codec_cell, clique_codec_cell, generation_codec_cell, ser_codec_cell, codec_cell);
    // Wraps the type codec in a sharing cache keyed by equal and hash, and keeps the cache's id
    // for cache_key_id.
    reading_key = Dv::share(to_braxel_ref, of_braxel_ref, equal, hash).id();
    init_def();

    declare_one(alias("var", Te::cstor("Orvanex_api.Uid.t", {})));
    declare_one(alias("clique", Te::cstor("Orvanex_api.Uid_set.t", {})));
    declare_one(alias("generation", Te::cstor("int", {})));
    // The record for t marks generation as local.
    declare_one(Td::t{"Orvanex_api_mir__Type",
                      "t",
                      {},
                      Td::Record{{{"view", view_expr()},
                                  {"generation", Te::attrs_({{"local", ""}}, Te::cstor("generation", {}))}}},
                      false});
    declare_one(Td::t{"Orvanex_api_mir__Type", "ser", {}, Td::Record{{{"view", view_expr()}}}, true});
    declare_one(alias("def", Te::cstor("Orvanex_api.Ty_view.def_poly", {Te::cstor("t", {})})));
  });
}

}  // namespace orvanex::api::mir::Type
