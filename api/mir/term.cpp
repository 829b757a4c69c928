#include "api/mir/term.hpp"

#include <array>
#include <cassert>
#include <deque>
#include <atomic>
#include <limits>
#include <mutex>

#include "api/mir/cons_table.hpp"
#include "api/mir/term_reference.hpp"
#include "kit/braxel/decode_look.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/common/exn.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanex::api::mir::Term {

namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;
namespace Dv = orvanekit::derive;
namespace Imm = orvanekit::braxel::Immediate;
namespace As = ::orvanex::api::mir::Applied_symbol;
using orvanekit::common::Depth_guard;

namespace detail {
void fail_view(const Dec::value& got) { Dv::read_detail::fail_type(Dv::desc_of<V::view>.info, got); }
void no_more_elements() { Dv::read_detail::no_more_elements(); }
void fail_option() { Dv::read_detail::fail_option(); }
}  // namespace detail

namespace {
std::atomic<std::int64_t> next_generation{0};

const V::view::variant& alt_of(const V::view& v) { return static_cast<const V::view::variant&>(v); }

// The forms the chain readers below look for.
constexpr std::int64_t construct_index = detail::form_index<V::view, V::Construct>;
constexpr std::int64_t apply_index = detail::form_index<V::view, V::Apply>;
// The form the plain reader reads by hand (see `read_plain_view`).
constexpr std::int64_t const_index = detail::form_index<V::view, V::Const>;

}  // namespace

// The process's sub-anchors, in chunks that never move: a number is looked
// up without a lock once its chunk is published.
namespace {
class Sub_anchor_store {
 public:
  static constexpr int chunk_bits = 12;
  static constexpr std::size_t chunk_size = std::size_t{1} << chunk_bits;
  static constexpr std::size_t max_chunks = std::size_t{1} << 14;

  std::uint32_t add(Sub_anchor::t sa) {
    std::lock_guard<std::mutex> lock(m_);
    const std::size_t i = size_;
    if (i >= chunk_size * max_chunks - 1) orvanekit::common::fail("MIR term: too many sub-anchors");
    std::atomic<Sub_anchor::t*>& chunk = chunks_[i >> chunk_bits];
    Sub_anchor::t* c = chunk.load(std::memory_order_relaxed);
    if (c == nullptr) {
      c = static_cast<Sub_anchor::t*>(::operator new(sizeof(Sub_anchor::t) * chunk_size));
      chunk.store(c, std::memory_order_release);
    }
    ::new (c + (i & (chunk_size - 1))) Sub_anchor::t(std::move(sa));
    ++size_;
    return static_cast<std::uint32_t>(i + 1);
  }
  const Sub_anchor::t* at(std::uint32_t n) const noexcept {
    const std::size_t i = n - 1;
    return chunks_[i >> chunk_bits].load(std::memory_order_acquire) + (i & (chunk_size - 1));
  }

 private:
  std::mutex m_;
  std::size_t size_ = 0;
  std::atomic<Sub_anchor::t*> chunks_[max_chunks] = {};
};

// Never destroyed: terms may be read during the exit of other threads.
Sub_anchor_store& sub_anchors() {
  static Sub_anchor_store* s = new Sub_anchor_store;
  return *s;
}
}  // namespace

sub_anchor_ref sub_anchor_ref::keep(Sub_anchor::t sa) {
  sub_anchor_ref r;
  r.n_ = sub_anchors().add(std::move(sa));
  return r;
}

const Sub_anchor::t* sub_anchor_ref::get() const noexcept { return n_ != 0 ? sub_anchors().at(n_) : nullptr; }

const Sub_anchor::t& sub_anchor_ref::value() const {
  if (n_ == 0) throw std::bad_optional_access();
  return *get();
}

// ---- States ----

const state dummy{Type::state{nullptr, Type::dummy_generation}, nullptr, dummy_generation};

namespace {
std::uint64_t node_hash(const node& n);
}

state create(std::size_t size) {
  std::int64_t g = next_generation.fetch_add(1);
  if (g > std::numeric_limits<std::int32_t>::max()) orvanekit::common::fail("MIR term: too many states");
  auto tbl = std::make_shared<table>(size, &node_hash);
  Type::state ts = Type::create();
  return state{std::move(ts), std::move(tbl), g};
}

const Dec::hmap_key<state>& key() {
  static const Dec::hmap_key<state> k = Dec::hmap_key<state>::create();
  return k;
}

void add_to_dec(Decoder& d, const state& st) {
  Type::add_to_dec(d, st.ty_st);
  Dec::hmap_set(d, key(), st);
}

const state& get_from_dec_exn(const Decoder& d) {
  const state* st = Dec::hmap_find(d, key());
  if (st == nullptr) orvanekit::common::fail("MIR term: no state in the decoder");
  return *st;
}

// ---- Hash-consing ----

namespace {

// The structural hash a node keeps (`Merkle`: the top 56 bits of its
// finished table hash), which a parent mixes in for each child: a layer's
// hash never descends into its sub-terms or its type.
std::uint64_t kept_hash(const t& x) { return x->merkle.hash(); }
std::uint64_t kept_hash(const Type::t& x) { return x->merkle.hash(); }
// A constant's share of the table's hash: an integer's sign, size and limbs
// mixed a word at a time, any other constant by its hash.
std::uint64_t const_word(const ::orvanex::api::Const::t& c) {
  if (const auto* z = std::get_if<::orvanex::api::Const::Const_z>(&c)) {
    mpz_srcptr p = z->z.get_mpz_t();
    auto acc = static_cast<std::uint64_t>(static_cast<std::int64_t>(p->_mp_size));
    const std::size_t n = mpz_size(p);
    for (std::size_t i = 0; i < n; ++i) acc = mix(acc, mpz_getlimbn(p, static_cast<mp_size_t>(i)));
    return acc;
  }
  return static_cast<std::uint64_t>(::orvanex::api::Const::hash(c));
}

// The hash of one layer, mixed a word at a time (the view hash mixes a byte
// at a time): the form by its position in the view, then its items in order:
// sub-terms by the hashes they keep, lists and options by their length or
// presence and then their elements, integers (constants or not) by their
// words, variables and identifiers by `Uid::hash`, other constants by their
// hash, symbols by sym (which gives `Applied_symbol::hash`).
template <class S>
std::uint64_t layer_hash(const S& sym, const V::view& v) {
  using Ty = Type::t;
  auto item = [&](std::uint64_t acc, const auto& x) -> std::uint64_t {
    using X = std::remove_cvref_t<decltype(x)>;
    auto word = [](auto w) { return static_cast<std::uint64_t>(w); };
    if constexpr (std::is_same_v<X, t>) {
      return mix(acc, kept_hash(x));
    } else if constexpr (std::is_same_v<X, std::vector<t>> || std::is_same_v<X, list_ref<t>>) {
      acc = mix(acc, x.size());
      for (const t& y : x) acc = mix(acc, kept_hash(y));
      return acc;
    } else if constexpr (std::is_same_v<X, std::optional<t>> || std::is_same_v<X, orvanekit::common::Opt_box<t>>) {
      return x ? mix(mix(acc, 1), kept_hash(*x)) : mix(acc, 0);
    } else if constexpr (std::is_same_v<X, ::orvanex::api::Const::t>) {
      return mix(acc, const_word(x));
    } else if constexpr (std::is_same_v<X, ::orvanex::api::common::Var::t_poly<Ty>>) {
      return mix(acc, word(Uid::hash(x.id)));
    } else if constexpr (std::is_same_v<X, applied_ref<Ty>>) {
      return mix(acc, word(sym(*x)));
    } else if constexpr (std::is_same_v<X, std::int64_t>) {
      return mix(acc, word(x));
    } else if constexpr (std::is_same_v<X, std::vector<std::pair<applied<Ty>, t>>>) {
      acc = mix(acc, x.size());
      for (const auto& [s, y] : x) acc = mix(mix(acc, word(sym(s))), kept_hash(y));
      return acc;
    } else {
      static_assert(std::is_same_v<X, orvanekit::common::Opt_box<std::vector<Uid::t>>>, "an item without a hash");
      if (!x) return mix(acc, 0);
      acc = mix(acc, x->size() + 1);
      for (const Uid::t& u : *x) acc = mix(acc, word(Uid::hash(u)));
      return acc;
    }
  };
  const auto& alt = alt_of(v);
  return orvanekit::common::match(alt, [&](const auto& a) {
    std::uint64_t acc = alt.index() + 1;
    detail::apply_items<V::view>(a, [&](const auto&... x) { ((acc = item(acc, x)), ...); });
    return acc;
  });
}

// The structural hash of a term of these parts, which the table hashes by:
// its layer, its type's hash and its sub-anchor.  Symbols are hashed by sym
// (see `layer_hash`).
template <class S>
std::uint64_t table_hash(const S& sym, const V::view& v, const Type::t& ty, const Sub_anchor::t* sa) {
  std::uint64_t h = mix(layer_hash(sym, v), kept_hash(ty));
  return finish(sa != nullptr ? mix(h, static_cast<std::uint64_t>(Sub_anchor::hash(*sa))) : h);
}
std::int64_t symbol_hash(const applied<Type::t>& s) { return As::hash(s); }
std::uint64_t table_hash(const V::view& v, const Type::t& ty, const Sub_anchor::t* sa) {
  return table_hash(symbol_hash, v, ty, sa);
}
std::uint64_t table_hash(const V::view& v, const Type::t& ty, const std::optional<Sub_anchor::t>& sa) {
  return table_hash(v, ty, sa ? &*sa : nullptr);
}
std::uint64_t node_hash(const node& n) { return n.merkle.hash(); }

bool type_equal(const Type::t& a, const Type::t& b) { return a.same(b) || Type::equal(a, b); }
// As the table compares types: `Type::equal`, asked only when their hashes agree.
bool type_same(const Type::t& a, const Type::t& b) {
  return a.same(b) || (a->merkle == b->merkle && Type::equal(a, b));
}

template <class A, class B>
bool opt_sa_equal(const A& a, const B& b) {
  if (a && b) return Sub_anchor::equal(*a, *b);
  return !a && !b;
}

bool same_value(const t& a, const t& b);

// The table's equality: generations aside, the types, the views (constants by
// their bits, sub-terms by `same_value`) and the sub-anchors.
template <class Sa>
bool table_equal(const node& n, const V::view& v, const Type::t& ty, const Sa& sa) {
  if (!type_same(n.ty, ty)) return false;
  const auto& x = alt_of(n.view);
  const auto& y = alt_of(v);
  if (x.index() != y.index()) return false;
  if (const auto* c = std::get_if<V::Const>(&x)) {
    if (!::orvanex::api::Const::equal_for_sharing(c->c, std::get<V::Const>(y).c)) return false;
  } else if (!equal_view(same_value, type_same, n.view, v)) {
    return false;
  }
  return opt_sa_equal(n.sub_anchor, sa);
}

// Whether two sub-terms are one value for the table: the same node; never two
// nodes of one real state (which holds one node per value, as `equal` says);
// otherwise, when their hashes agree, the table's equality all the way down,
// so that constants deep inside are compared by their bits too.
bool same_value(const t& a, const t& b) {
  if (a.same(b)) return true;
  if (a->generation == b->generation && a->generation != dummy_generation) return false;
  if (!(a->merkle == b->merkle)) return false;
  Depth_guard guard;
  return table_equal(*a, b->view, b->ty, b->sub_anchor);
}

using symbol = applied<Type::t>;

// Where a stored term's symbols are kept: beside its node, in the state's
// arena or (without a table) in the shared one.
const symbol* keep_symbol(const state& st, symbol s) {
  if (st.tbl) return st.tbl->keep(std::move(s));
  return make_shared_node<symbol>(std::move(s));
}

// The view's symbol, when it has one outside rows: the item of its form held
// by a symbol's handle.
applied_ref<Type::t>* symbol_of(V::view& v) {
  return orvanekit::common::match(static_cast<V::view::variant&>(v), [](auto& a) {
    applied_ref<Type::t>* s = nullptr;
    detail::apply_items<V::view>(a, [&](auto&... x) {
      auto note = [&](auto& y) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(y)>, applied_ref<Type::t>>) s = &y;
      };
      (note(x), ...);
    });
    return s;
  });
}

// The view's list of sub-terms, when it has one.
list_ref<t>* list_of(V::view& v) {
  return orvanekit::common::match(static_cast<V::view::variant&>(v), [](auto& a) {
    list_ref<t>* l = nullptr;
    detail::apply_items<V::view>(a, [&](auto&... x) {
      auto note = [&](auto& y) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(y)>, list_ref<t>>) l = &y;
      };
      (note(x), ...);
    });
    return l;
  });
}

// Copies of n sub-terms kept as a symbol is.
const t* keep_terms(const state& st, const t* xs, std::size_t n) {
  if (st.tbl) return st.tbl->keep_all(xs, n);
  t* p = static_cast<t*>(shared_allocate(n * sizeof(t), alignof(t)));
  std::uninitialized_copy_n(xs, n, p);
  return p;
}

// A stored term's sub-anchor, when it has one.
sub_anchor_ref keep_sub_anchor(std::optional<Sub_anchor::t>& sa) {
  return sa ? sub_anchor_ref::keep(std::move(*sa)) : sub_anchor_ref();
}

// A view about to be stored: a symbol and a list it owns are kept with the
// state.
void keep_symbols(const state& st, V::view& v) {
  if (applied_ref<Type::t>* r = symbol_of(v)) r->keep_with([&](symbol s) { return keep_symbol(st, std::move(s)); });
  if (list_ref<t>* l = list_of(v)) l->keep_with([&](const t* xs, std::size_t n) { return keep_terms(st, xs, n); });
}

t make_in(const state& st, std::int64_t generation, V::view v, Type::t ty, std::optional<Sub_anchor::t> sa) {
  const std::uint64_t h = table_hash(v, ty, sa);
  if (!st.tbl) {
    keep_symbols(st, v);
    sub_anchor_ref r = keep_sub_anchor(sa);
    return t(make_shared_node<node>(std::move(v), std::move(ty), static_cast<std::int32_t>(generation), r, h));
  }
  if (const node* found = st.tbl->find(h, [&](const node& n) { return table_equal(n, v, ty, sa); })) return t(found);
  keep_symbols(st, v);
  sub_anchor_ref r = keep_sub_anchor(sa);
  return t(st.tbl->insert(h, std::move(v), std::move(ty), static_cast<std::int32_t>(generation), r, h));
}

}  // namespace

node::node(V::view v, Type::t ty_, std::int32_t g, sub_anchor_ref sa)
    : view(std::move(v)),
      merkle(table_hash(view, ty_, sa ? &*sa : nullptr)),
      ty(std::move(ty_)),
      generation(g),
      sub_anchor(sa) {}

t make(const state& st, V::view v, Type::t ty, std::optional<Sub_anchor::t> sub_anchor) {
  return make_in(st, st.generation, std::move(v), std::move(ty), std::move(sub_anchor));
}

t set_sub_anchor(const state& st, const t& x, Sub_anchor::t sa) { return make(st, x->view, x->ty, std::move(sa)); }

// ---- Equality, hash, order ----

namespace {
bool equal_rec(const t& a, const t& b) {
  if (a.same(b)) return true;
  std::int64_t ga = a->generation;
  if (ga == b->generation && ga != dummy_generation) return false;
  Depth_guard guard;
  if (!type_equal(a->ty, b->ty)) return false;
  if (!equal_view([](const t& x, const t& y) { return equal_rec(x, y); },
                  [](const Type::t& x, const Type::t& y) { return Type::equal(x, y); }, a->view, b->view))
    return false;
  return opt_sa_equal(a->sub_anchor, b->sub_anchor);
}

std::int64_t hash_rec(int depth, const t& x) {
  if (depth <= 0) return hash_view([](const t&) -> std::int64_t { return 1; }, x->view);
  std::int64_t hv = hash_view([depth](const t& y) { return hash_rec(depth - 1, y); }, x->view);
  std::int64_t hs = x->sub_anchor ? Hash::combine2(43, Sub_anchor::hash(*x->sub_anchor)) : 42;
  return Hash::combine3(Type::hash(x->ty), hv, hs);
}
}  // namespace

bool equal(const t& a, const t& b) { return a.same(b) || equal_rec(a, b); }

std::int64_t hash(const t& x) { return hash_rec(3, x); }

int compare(const t& a, const t& b) {
  if (a.same(b)) return 0;
  Depth_guard guard;
  int c = Dv::compare(a->view, b->view, [](const t& x, const t& y) { return compare(x, y); },
                      [](const Type::t& x, const Type::t& y) { return Type::compare(x, y); });
  if (c != 0) return c;
  c = Type::compare(a->ty, b->ty);
  if (c != 0) return c;
  if (a->generation != b->generation) return a->generation < b->generation ? -1 : 1;
  const auto& sa = a->sub_anchor;
  const auto& sb = b->sub_anchor;
  if (sa && sb) return Sub_anchor::compare(*sa, *sb);
  return sa ? 1 : (sb ? -1 : 0);
}

// ---- Transfer ----

namespace {
t transfer_step(const state& st, Tbl::t<t>& memo, const t& u) {
  if (u->generation == st.generation) {
    if (u->ty->generation != st.ty_st.generation)
      throw orvanekit::common::Assert_failure("src/lib/mir/term", 309, 6, 12);
    return u;
  }
  if (auto it = memo.find(u); it != memo.end()) return it->second;
  Depth_guard guard;
  Type::t ty = Type::transfer(st.ty_st, u->ty);
  V::view v = map_view([&](const t& y) { return transfer_step(st, memo, y); },
                       [&](const Type::t& y) { return Type::transfer(st.ty_st, y); }, u->view);
  t r = make_in(st, st.generation, std::move(v), std::move(ty), std::nullopt);
  memo.emplace(u, r);
  return r;
}
}  // namespace

t transfer(const state& st, const t& x) {
  Tbl::t<t> memo(16);
  return transfer_step(st, memo, x);
}

// ---- ser ----

ser ser_of_term(const t& x) { return ser{x->view, x->ty, x->sub_anchor}; }
t ser_to_term(const state& st, ser s) { return make(st, std::move(s.view), std::move(s.ty), std::move(s.sub_anchor)); }
bool equal_ser(const ser& a, const ser& b) {
  return equal_view([](const t& x, const t& y) { return equal(x, y); },
                    [](const Type::t& x, const Type::t& y) { return Type::equal(x, y); }, a.view, b.view) &&
         Type::equal(a.ty, b.ty) && opt_sa_equal(a.sub_anchor, b.sub_anchor);
}

// ---- Printers ----

namespace {
void pp_type(Formatter& f, const Type::t& ty) { Type::pp(f, ty); }
void pp_sub_anchor_opt(Formatter& f, const std::optional<Sub_anchor::t>& sa) {
  if (!sa) {
    f.string("None");
    return;
  }
  f.string("(Some ");
  Sub_anchor::pp(f, *sa);
  f.string(")");
}
}  // namespace

void pp_record(Formatter& f, const t& x) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "view");
  pp_view_companion([](Formatter& g, const t& y) { pp_record(g, y); }, pp_type, f, x->view);
  f.printf("@]");
  f.printf(";@ @[%s =@ %a@]", "ty", pp_type, x->ty);
  f.printf(";@ @[%s =@ %d@]", "generation", static_cast<generation_t>(x->generation));
  f.printf(";@ @[%s =@ ", "sub_anchor");
  pp_sub_anchor_opt(f, x->sub_anchor);
  f.printf("@]");
  f.printf("@ }@]");
}

void (*pp_ref)(Formatter&, const t&) = &pp_record;

std::string show(const t& x) { return orvanekit::pp::render([&](Formatter& f) { pp(f, x); }); }
std::string show_term(const t& x) { return orvanekit::pp::render([&](Formatter& f) { pp(f, x); }); }

namespace {
void pp_view_default(void (*pt)(Formatter&, const t&), const type_printer& pty, Formatter& f, const V::view& v) {
  pp_view_companion(pt, pty, f, v);
}
}  // namespace

view_printer pp_view_ref = &pp_view_default;

void pp_view(const type_printer& pty, Formatter& f, const V::view& v) { pp_view_ref(&pp, pty, f, v); }

void pp_ser(Formatter& f, const ser& s) {
  f.printf("@[<2>{ ");
  f.printf("@[%s =@ ", "Term.Build_.view");
  pp_view_companion([](Formatter& g, const t& y) { pp_record(g, y); }, pp_type, f, s.view);
  f.printf("@]");
  f.printf(";@ @[%s =@ %a@]", "ty", pp_type, s.ty);
  f.printf(";@ @[%s =@ ", "sub_anchor");
  pp_sub_anchor_opt(f, s.sub_anchor);
  f.printf("@]");
  f.printf("@ }@]");
}
std::string show_ser(const ser& s) { return orvanekit::pp::render([&](Formatter& f) { pp_ser(f, s); }); }

void pp_generation(Formatter& f, const generation_t& g) { f.printf("%d", g); }
std::string show_generation(const generation_t& g) {
  return orvanekit::pp::render([&](Formatter& f) { pp_generation(f, g); });
}

// ---- Codecs ----

namespace {
constexpr const char* src = "src/lib/mir/term";
}

namespace {

// A term's array: its view, its type, then its sub-anchor (a list of none
// or one).  The writer and every reader go by this.
struct Term_layout {
  static constexpr std::size_t view = 0;
  static constexpr std::size_t type = 1;
  static constexpr std::size_t sub_anchor = 2;
  static constexpr std::int64_t size = 3;

  // What comes after the view, read from c (at the type) as the term codec
  // reads it.
  struct Tail {
    Type::t ty;
    std::optional<Sub_anchor::t> sa;
  };
  // The types read last through `read_tail` while a long chain is read,
  // where they lie (after pointers), once the decode cache holds them under
  // the types' key: the cells and elements of a list or a map share a few
  // types, and finding one here costs less than through the cache, which
  // would give that same type for the same work (see `Keep_types`).
  struct Type_memo {
    // Types kept: a map's cell, key and value types, and one more.
    static constexpr std::size_t kTypes = 4;
    Offset at[kTypes] = {-1, -1, -1, -1};
    const Type::node* ty[kTypes] = {};
    std::size_t next = 0;  // the slot the next type takes
  };
  static Type::t read_type_at(Decoder& d, Offset x, Type_memo* memo) {
    if (memo == nullptr) return Type::of_braxel(d, x);
    const auto [at, cacheable] = Dec::cache_target(d, x);
    for (std::size_t i = 0; i < Type_memo::kTypes; ++i)
      if (memo->at[i] == at) return Type::t(memo->ty[i]);
    // `at` is no pointer: the cached reader charges nothing more than it
    // would have from x.
    Type::t ty = Type::of_braxel(d, at);
    if (cacheable) {
      const Decoder::Cache::Found found = d.cache.look_up(at, Type::cache_key_id());
      if (found.kind == Decoder::Cache::Found::own) {
        memo->at[memo->next] = at;
        memo->ty[memo->next] = ty.get();
        memo->next = (memo->next + 1) % Type_memo::kTypes;
      }
    }
    return ty;
  }
  static Tail read_tail(Decoder& d, Dec::cursor& c, Type_memo* memo = nullptr) {
    Type::t ty = detail::take(c, [&](Offset x) { return read_type_at(d, x, memo); });
    auto sa = detail::take(c, [&](Offset x) { return detail::option_at(d, x, [](Decoder& dd, Offset y) { return Sub_anchor::of_braxel(dd, y); }); });
    return Tail{std::move(ty), std::move(sa)};
  }
};

Immediate write_sub_term(Encoder& e, const t& x) { return to_braxel(e, x); }
Immediate write_type(Encoder& e, const Type::t& x) { return Type::to_braxel(e, x); }

// Encoded sub-anchor first, then type, then view.
Immediate ser_to_braxel_impl(Encoder& e, const ser& s) {
  std::array<Immediate, Term_layout::size> items;
  if (s.sub_anchor) {
    std::array<Immediate, 1> one{Sub_anchor::to_braxel(e, *s.sub_anchor)};
    items[Term_layout::sub_anchor] = Enc::list(e, std::span<const Immediate>(one));
  } else {
    items[Term_layout::sub_anchor] = Imm::null;
  }
  items[Term_layout::type] = Type::to_braxel(e, s.ty);
  items[Term_layout::view] = view_to_braxel(write_sub_term, write_type, e, s.view);
  return Enc::array(e, std::span<const Immediate>(items));
}

struct Unplaced;

using Claim = Dec::Cache::Claim;
using Claims = Dec::Cache::Claims;

class Read_ahead;

// One read by the fast reader, from a term read through the term codec down
// to its last sub-term: the term state, the decoder, and the read-ahead
// whose term is pending, if any (at most one for the whole read: see
// `Read_ahead`).  Sub-terms are read through it, so that a sub-term read at
// the pending term's offset settles it first.
struct Reader {
  const state& st;
  Decoder& d;
  Read_ahead* pending = nullptr;
  // Set while a list or a map is read: its terms share their types, which
  // are then kept at hand (a lone term's types are not worth it).
  Term_layout::Type_memo* types = nullptr;

  // The sub-term at o, as the term codec reads it (the cached reader made at
  // start-up), without the two indirect calls of going through the cell.
  t sub_term(Offset o);
  // Settles the pending term, whichever read-ahead holds it.
  void settle();
};

// Keeps a chain's types at hand in its reader, once the chain is long
// enough (`start`), until it is read (an inner chain keeps the outer one's).
class Keep_types {
 public:
  // Chains shorter than this read too few types to repay the look-ups that
  // fill the memo (a decomposition's terms hold many short applications).
  static constexpr std::size_t kFromCells = 16;

  explicit Keep_types(Reader& r) noexcept : r_(r), outer_(r.types) {}
  Keep_types(const Keep_types&) = delete;
  Keep_types& operator=(const Keep_types&) = delete;
  ~Keep_types() { r_.types = outer_; }
  void start() noexcept {
    if (outer_ == nullptr) r_.types = &types_;
  }

 private:
  Reader& r_;
  Term_layout::Type_memo* outer_;
  Term_layout::Type_memo types_;
};

// A term read ahead of its lookup in the table (see `Unplaced`): its cache
// miss overlaps the reading that comes next.  Until it is settled, its handle
// goes nowhere, and its offset's cache entry is claimed as while it is read;
// a sub-term read at that offset settles it first, so that the reader finds
// it as it would have.  A term made meanwhile that equals it is the one it
// settles on.  A read-ahead belongs to the chain reader that defers into it,
// declared after the places its terms go: its destructor settles what is
// pending before they are gone, on a failure too.  Deferring a term settles
// the read's pending one first, so that at most one is pending at a time.
class Read_ahead {
 public:
  explicit Read_ahead(Reader& r) noexcept : r_(r) {}
  Read_ahead(const Read_ahead&) = delete;
  Read_ahead& operator=(const Read_ahead&) = delete;
  ~Read_ahead() { settle(); }

  bool pending() const noexcept { return into_ != nullptr; }
  Offset off() const noexcept { return off_; }
  // u, read at off, goes to *into once settled, and its claimed entry gets
  // the term: `claim`, or the last of `claims`.
  void defer(const Unplaced& u, Offset off, Claim&& claim, t* into);
  void defer(const Unplaced& u, Offset off, Claims& claims, t* into);
  void settle();

 private:
  void set(const Unplaced& u, Offset off, t* into);

  Reader& r_;
  const node* built_ = nullptr;
  std::uint64_t hash_ = 0;
  Offset off_ = -1;
  t* into_ = nullptr;
  std::optional<Claim> claim_;
  Claims* claims_ = nullptr;
};

void Reader::settle() {
  if (pending != nullptr) pending->settle();
}

// A sub-term read outside the fast reader's reads (a `ser`).
const Dec::cache_key<t>& term_cache_key();
t read_sub_term(Decoder& d, Offset o) { return Dec::cached_read(d, term_cache_key(), o, of_braxel_impl); }
Type::t read_type(Decoder& d, Offset o) { return Type::of_braxel(d, o); }

ser read_ser(Decoder& d, Offset o) {
  Dec::cursor c = Dec::array(d, o);
  V::view v = detail::take(c, [&](Offset x) { return view_of_braxel(read_sub_term, read_type, d, x); });
  Term_layout::Tail tail = Term_layout::read_tail(d, c);
  return ser{std::move(v), std::move(tail.ty), std::move(tail.sa)};
}

ser ser_of_braxel_impl(Decoder& d, Offset o) { return read_ser(d, o); }

// A term's own constant, read as the constants' cache reads it, except that a
// constant met for the first time is not copied into the decoder: its offset
// is noted, and once the term is made, the cache entry points at the term's
// copy (`enter_own_const`): one copy per constant instead of two.  Between
// the constant and the term come only the term's type and sub-anchor; a
// constant can't contain itself, so nothing is lost by not claiming its
// entry while it is read.
struct Own_const {
  Offset pending = -1;

  ::orvanex::api::Const::t operator()(Decoder& d, Offset o) {
    namespace Cst = ::orvanex::api::Const;
    auto [o2, cacheable] = Dec::cache_target(d, o);
    if (!cacheable) return Cst::of_braxel_impl(d, o2);
    const Decoder::Cache::Found found = d.cache.look_up(o2, Cst::cache_key_id());
    if (found.kind == Decoder::Cache::Found::own) return *static_cast<const Cst::t*>(found.value);
    if (found.kind == Decoder::Cache::Found::foreign) return Cst::of_braxel_impl(d, o2);
    Depth_guard guard;
    Cst::t v = Cst::of_braxel_impl(d, o2);
    pending = o2;
    return v;
  }
};

void enter_own_const(Decoder& d, const Own_const& own, const t& x) {
  if (own.pending < 0) return;
  const auto* c = std::get_if<V::Const>(&alt_of(x->view));
  if (c == nullptr) return;
  d.cache.enter(own.pending, ::orvanex::api::Const::cache_key_id(), &c->c);
}

// A term's parts, read as `ser_of_braxel` reads them.
struct Plain {
  V::view v;
  Type::t ty;
  std::optional<Sub_anchor::t> sa;
  Own_const own;
};

// A term that fails after its constant was read leaves the constant cached,
// as the constants' cache would have: a copy kept by the decoder.
void keep_own_const(Decoder& d, const Own_const& own, const V::view& v) {
  if (own.pending < 0) return;
  const auto* c = std::get_if<V::Const>(&alt_of(v));
  if (c == nullptr) return;
  d.cache.enter(own.pending, ::orvanex::api::Const::cache_key_id(), d.keep(c->c));
}

// A plain term's view at o, read as the view reader reads it, its constant
// (the one form that has one) by own.  A constant read and then let down by
// what follows it is kept by the decoder, as the constants' cache keeps it.
V::view read_plain_view(Reader& r, Own_const& own, Offset o) {
  Decoder& d = r.d;
  Depth_guard guard;
  const Dec::value got = Dec::read(d, o);
  const auto* cn = std::get_if<Dec::CstorN>(&got);
  if (cn != nullptr && cn->idx == const_index && cn->c.num_items >= detail::form_arity<V::view, V::Const>) {
    Dec::cursor args = cn->c;
    V::view v{V::Const{own(d, args.off)}};
    try {
      Dec::consume(args);
    } catch (...) {
      keep_own_const(d, own, v);
      throw;
    }
    return v;
  }
  auto read_const = [&own](Decoder& dd, Offset x) { return own(dd, x); };
  auto sub_term = [&r](Decoder&, Offset x) { return r.sub_term(x); };
  return view_of_value_with(sub_term, read_type, read_const, d, got);
}

Plain read_plain_parts(Reader& r, Offset o) {
  Decoder& d = r.d;
  Own_const own;
  Dec::cursor c = Dec::array(d, o);
  if (c.num_items <= 0) detail::no_more_elements();
  V::view v = read_plain_view(r, own, c.off);
  try {
    Dec::consume(c);
    Term_layout::Tail tail = Term_layout::read_tail(d, c, r.types);
    return Plain{std::move(v), std::move(tail.ty), std::move(tail.sa), own};
  } catch (...) {
    keep_own_const(d, own, v);
    throw;
  }
}

// A term read as `ser_of_braxel` reads it and made in the read's state.
t read_plain(Reader& r, Offset o) {
  Plain p = read_plain_parts(r, o);
  t x = make(r.st, std::move(p.v), std::move(p.ty), std::move(p.sa));
  enter_own_const(r.d, p.own, x);
  return x;
}

// A term whose node is built in st's arena but looked up in the table only
// later (`settle`): the lookup's cache miss then overlaps the reading that
// comes in between.  Should the table hold an equal node by then (made
// before or meanwhile), the one built is left unused: the arena keeps it, so
// the decode cache's pointer to its constant stays good.
struct Unplaced {
  const node* built = nullptr;
  std::uint64_t hash = 0;

  static Unplaced build(const state& st, V::view v, Type::t ty, std::optional<Sub_anchor::t> sa) {
    const std::uint64_t h = table_hash(v, ty, sa);
    keep_symbols(st, v);
    sub_anchor_ref r = keep_sub_anchor(sa);
    const node* m = st.tbl->build(std::move(v), std::move(ty), static_cast<std::int32_t>(st.generation), r, h);
    st.tbl->prefetch(h);
    return Unplaced{m, h};
  }

  static Unplaced read(Reader& r, Offset o) {
    Plain p = read_plain_parts(r, o);
    Unplaced u = build(r.st, std::move(p.v), std::move(p.ty), std::move(p.sa));
    enter_own_const(r.d, p.own, t(u.built));
    return u;
  }

  // The stored term: an equal one found in the table, or the one built.
  t settle(const state& st) const {
    const node& m = *built;
    if (const node* found = st.tbl->find(hash, [&](const node& n) { return table_equal(n, m.view, m.ty, m.sub_anchor); }))
      return t(found);
    st.tbl->store(hash, built);
    return t(built);
  }
};

void Read_ahead::set(const Unplaced& u, Offset off, t* into) {
  built_ = u.built;
  hash_ = u.hash;
  off_ = off;
  into_ = into;
  r_.pending = this;
}

void Read_ahead::defer(const Unplaced& u, Offset off, Claim&& claim, t* into) {
  r_.settle();
  claim_.emplace(std::move(claim));
  set(u, off, into);
}

void Read_ahead::defer(const Unplaced& u, Offset off, Claims& claims, t* into) {
  r_.settle();
  claims_ = &claims;
  set(u, off, into);
}

void Read_ahead::settle() {
  if (!pending()) return;
  r_.pending = nullptr;
  const t x = Unplaced{built_, hash_}.settle(r_.st);
  *std::exchange(into_, nullptr) = x;
  const void* stored = Dec::cache_traits<t>::store(r_.d, x);
  if (claim_) {
    claim_->fill(stored);
    claim_.reset();
  } else {
    std::exchange(claims_, nullptr)->fill_last(stored);
  }
}

}  // namespace

Immediate to_braxel_impl(Encoder& e, const t& x) { return ser_to_braxel(e, ser_of_term(x)); }

// ---- Reading long constructor chains ----
//
// A list is a chain of constructor terms whose last argument is the rest of
// the chain.  Read recursively, a list of a million cells nests a million
// reader frames; instead it is read in a loop, in steps that keep the
// recursive reader's reads, charges and cache entries, in its order:
//   - the walk down (`walk_down_list`) reads each cell as far as the
//     recursive reader gets before it goes down into the next: the term's
//     array, its view, the symbol and the elements before the last; then the
//     pointers to the next cell are followed and the cell is claimed in the
//     decode cache, as the caching reader claims it;
//   - the innermost term is read as usual;
//   - the build up (`build_up_list`) takes the cells from the bottom up: each
//     cell's reading is finished as the recursive reader finishes it once
//     the cell below is made (`finish_list_cell`: its labels, type and
//     sub-anchor), then its term is made and its claim filled.

namespace {

// The chain readers' tuning.  Each is a distance or a size whose effect shows
// in whole-process times only, on the case of bench/large_artifacts.py named
// beside it (list chains: model_list, model_list2m; application chains:
// map_100k, map_1m).
//
// Cells lie one below the other, a few tens of bytes each: while a cell is
// read on the way down, the decode cache's slots for the stretch this many
// bytes below (a cell or two down) are fetched, to be there when those cells
// are claimed or looked for (model_list, map_1m).
constexpr Offset fetch_below_cell = 128;
// On a list's way up, the claimed entry of the cell this many below the one
// being made is fetched, ahead of its filling (model_list).
constexpr std::size_t list_cells_ahead = 8;
// A list's new cells go into the table this many at a time: placed together,
// their slots' cache misses overlap, and a batch's records are still in the
// processor's cache when placed (model_list2m).
constexpr std::size_t place_batch = 4096;
// On a map's way up, the slots of the cell this many above the one being made
// are fetched, with those of the stretch this many bytes below it (one
// 64-byte stretch: a run of the cache's slots, see `Decode::Cache`), where its
// arguments lie (map_1m).
constexpr std::size_t map_cells_ahead = 2;
constexpr Offset map_args_below = 64;
// ... and the claimed entry of the cell one further up, whose filling comes
// after the lookups (map_1m).
constexpr std::size_t map_claims_ahead = 3;

const Dec::cache_key<t>& term_cache_key() {
  static const Dec::cache_key<t> k = Dec::create_cache_key<t>();
  return k;
}

template <class Plain_reader>
t read_term(Reader& r, Offset o, Plain_reader&& plain);

// Reads the sub-term at o into *into as `read_sub_term` does (the same
// reads, charges and cache entries, in the same order), except that a plain
// term is read ahead of its lookup (into `ahead`): *into is set once it is
// settled.
void read_sub_term_ahead(Reader& r, Read_ahead& ahead, Offset o, t* into) {
  Decoder& d = r.d;
  auto [o2, cacheable] = Dec::cache_target(d, o);
  if (!r.st.tbl || !cacheable || d.cache.contains(o2)) {
    // o2 is no pointer: reading it charges what reading o would have left.
    *into = r.sub_term(o2);
    return;
  }
  // `cached_read`, with `of_braxel_impl` as its reader.
  Depth_guard guard;
  Claim claim(d.cache, o2, term_cache_key().id());
  Unplaced u;
  t x = read_term(r, o2, [&u](Reader& rr, Offset y) {
    u = Unplaced::read(rr, y);
    return t(u.built);
  });
  if (u.built != nullptr) {
    ahead.defer(u, o2, std::move(claim), into);
    return;
  }
  claim.fill(Dec::cache_traits<t>::store(d, x));
  *into = x;
}

bool same_symbol(const applied<Type::t>& a, const applied<Type::t>& b) {
  return ::orvanex::api::common::Applied_symbol::equal_t_poly(
      [](const Type::t& x, const Type::t& y) { return x.same(y); }, a, b);
}

// A cell of a chain, as the chain readers see it before reading it: the
// term array at o (no pointer before it) holds at least three items, and its
// view (after pointers) is a constructor term or an application with at
// least its form's arguments, the list after the first (the symbol, the
// function) not empty.  The one probe of a chain's form: it only looks
// (`Decode::Look`), charging nothing and never failing; whatever is wrong is
// left to the plain reader, which reports it in its own order.
struct Chain_form {
  std::int64_t form;  // construct_index or apply_index
};

std::optional<Chain_form> chain_form(Decoder& d, Offset o) noexcept {
  namespace Look = Dec::Look;
  const auto term = Look::array(d, o, false);
  if (!term || term->items.num_items < Term_layout::size) return std::nullopt;
  const auto view = Look::cstor_with_args(d, term->items.off, true);
  if (!view) return std::nullopt;
  std::int64_t arity;
  if (view->number == construct_index)
    arity = detail::form_arity<V::view, V::Construct>;
  else if (view->number == apply_index)
    arity = detail::form_arity<V::view, V::Apply>;
  else
    return std::nullopt;
  if (view->items.num_items < arity) return std::nullopt;
  Dec::cursor rest = view->items;
  if (!Look::step(rest)) return std::nullopt;
  const auto list = Look::array(d, rest.off, true);
  if (!list || list->items.num_items < 1) return std::nullopt;
  return Chain_form{view->number};
}

// What a list keeps between the walk down and the build up, kept small since
// a list may have millions of cells: in runs of cells alike (a list repeats
// one shape), the symbol as an index into the symbols read, the number of
// elements before the last and where the cell's reading resumes on the way
// up; those elements in one flat deque, cell after cell, dropped from the
// back as the cells are made, so that the list's memory is given back while
// the terms take theirs.  A cell's offset is its claim's (the top cell's is
// the list's).
struct List_shape {
  std::uint32_t sym;
  std::uint32_t count;
  // From the cell's offset: the term's items at the view, and the view's
  // arguments at the element list; and the items each has left there.
  Offset view_at;
  std::int64_t term_items;
  Offset list_at;
  std::int64_t args_items;
  bool operator==(const List_shape&) const = default;
};

struct List_run {
  std::size_t first;  // cells from this one on, up to the next run
  List_shape shape;
};

struct List_chain {
  std::vector<List_run> runs;
  std::vector<applied<Type::t>> syms;
  std::deque<t> firsts;
  std::size_t cells = 0;
  // Where the last symbol was read from, and the work its reading cost the
  // second time (-1 until then): read again, the same bytes give the same
  // symbol at the same cost, so a list's cells charge that and share it.
  Offset sym_at = -1;
  std::int64_t sym_cost = -1;
};

// Reads the symbol at the view's arguments c and steps past it.
void read_list_symbol(Decoder& d, Dec::cursor& c, List_chain& chain) {
  namespace Cmn = ::orvanex::api::common;
  Offset at;
  try {
    at = Dec::deref_rec(d, c.off);
  } catch (...) {
    // The symbol's reader charges its array's unit before it follows the
    // pointers to it: bad pointers fail it with that unit charged too.
    if (d.work_left() >= 0) d.charge();
    throw;
  }
  // Charged whole only when the budget has room for all of it: where it runs
  // out, it runs out at the very unit the reading would have.
  if (at == chain.sym_at && chain.sym_cost >= 0 && d.work_left() >= chain.sym_cost) {
    d.charge(chain.sym_cost);
  } else {
    const std::int64_t left = d.work_left();
    auto sym = Cmn::Applied_symbol::t_poly_of_braxel(read_type, d, at);
    chain.sym_cost = at == chain.sym_at ? left - d.work_left() : -1;
    chain.sym_at = at;
    if (chain.syms.empty() || !same_symbol(chain.syms.back(), sym)) chain.syms.push_back(std::move(sym));
  }
  Dec::consume(c);
}

// Reads the cell at o as far as the recursive reader does before the cell
// below: the term's array, its view, the symbol and the elements before the
// last (each looked up while the next is read), and steps past the last;
// returns the last's offset.
Offset read_list_cell_down(Reader& r, Read_ahead& ahead, Offset o, List_chain& chain) {
  Decoder& d = r.d;
  Dec::cursor items = Dec::array(d, o);
  if (items.num_items <= 0) detail::no_more_elements();
  Depth_guard guard;
  const Dec::value got = Dec::read(d, items.off);
  const auto* cn = std::get_if<Dec::CstorN>(&got);
  if (cn == nullptr || cn->idx != construct_index || cn->c.num_items < detail::form_arity<V::view, V::Construct>)
    detail::fail_view(got);
  Dec::cursor args = cn->c;
  read_list_symbol(d, args, chain);
  if (args.num_items <= 0) detail::no_more_elements();
  const List_shape resume{0, 0, items.off - o, items.num_items, args.off - o, args.num_items};
  Dec::cursor l = Dec::array(d, args.off);
  if (l.num_items < 1) orvanekit::common::fail("MIR term: constructor chain without arguments");  // checked by chain_form
  const std::size_t first = chain.firsts.size();
  while (l.num_items > 1) {
    const Offset x = l.off;
    Dec::consume(l);
    chain.firsts.emplace_back(nullptr);
    read_sub_term_ahead(r, ahead, x, &chain.firsts.back());
  }
  const Offset last = l.off;
  Dec::consume(l);
  const List_shape shape{static_cast<std::uint32_t>(chain.syms.size() - 1),
                         static_cast<std::uint32_t>(chain.firsts.size() - first),
                         resume.view_at,
                         resume.term_items,
                         resume.list_at,
                         resume.args_items};
  if (chain.runs.empty() || !(chain.runs.back().shape == shape)) chain.runs.push_back(List_run{chain.cells, shape});
  ++chain.cells;
  return last;
}

// Reads the list's cells from o down, each claimed in the decode cache but
// the top one (its reader's); returns the offset, after pointers, of the
// innermost term: the one that is no further cell to read here.
Offset walk_down_list(Reader& r, Read_ahead& ahead, Offset o, List_chain& chain, Claims& claims, Keep_types& keep) {
  Decoder& d = r.d;
  const std::uint64_t key = term_cache_key().id();
  for (Offset cur = o;;) {
    if (claims.size() == Keep_types::kFromCells) keep.start();
    // Cells lie one below the other: the cache's slots for the stretch
    // a few cells down are brought in while this one is read.
    d.cache.prefetch(cur - fetch_below_cell);
    const Offset last = read_list_cell_down(r, ahead, cur, chain);
    // As the caching reader reads the last element: its pointers followed
    // (and charged) once, then its offset claimed.
    const auto [next, cacheable] = Dec::cache_target(d, last);
    // Offsets only go down along valid data; anything else is read as usual.
    if (!cacheable || next >= cur || d.cache.contains(next)) return next;
    const std::optional<Chain_form> f = chain_form(d, next);
    if (!f || f->form != construct_index) return next;
    claims.push(next, key);
    cur = next;
  }
}

// The rest of a list cell, read on the way up.
struct List_rest {
  std::optional<std::vector<Uid::t>> labels;
  Term_layout::Tail tail;
};

// Finishes the reading of the cell at o once the cell below is made, as the
// recursive reader does, from where the walk down left it (shape): past the
// elements, the labels; past the view, the type and the sub-anchor.
List_rest finish_list_cell(Decoder& d, Offset o, const List_shape& shape, Term_layout::Type_memo* memo) {
  Dec::cursor args{&d, shape.args_items, o + shape.list_at};
  Dec::consume(args);
  auto labels = detail::take(args, [&](Offset x) {
    return detail::option_at(d, x, [](Decoder& dd, Offset y) { return detail::list_at(dd, y, Uid::of_braxel); });
  });
  Dec::cursor items{&d, shape.term_items, o + shape.view_at};
  Dec::consume(items);
  return List_rest{std::move(labels), Term_layout::read_tail(d, items, memo)};
}

// Makes a list's cells, from the bottom up.  The list's symbols are kept
// once with the state (cells share them) and their hashes worked out once.
// Once a cell's term is new, every cell above it is new too (its last
// argument is a term no stored term holds), so those are built without a
// lookup and stored in the table in batches, the last when the maker goes
// (on a failure too).  Between a build and its placing, nothing is looked up
// in the table: only the cells' ends (types, labels, sub-anchors: no term)
// are read.
class List_maker {
 public:
  List_maker(const state& st, std::vector<symbol>& syms, std::size_t cells) : st_(st), tbl_(st.tbl.get()) {
    if (tbl_ != nullptr) {
      tbl_->reserve(cells);
      built_.reserve(std::min(cells, place_batch));
    }
    syms_.reserve(syms.size());
    sym_hashes_.reserve(syms.size());
    for (symbol& s : syms) {
      syms_.push_back(applied_ref<Type::t>::borrow(keep_symbol(st, std::move(s))));
      sym_hashes_.push_back(As::hash(*syms_.back()));
    }
  }
  List_maker(const List_maker&) = delete;
  List_maker& operator=(const List_maker&) = delete;
  ~List_maker() {
    if (tbl_ != nullptr) tbl_->place_all(built_.data(), built_.size());
  }

  // The cell of the sym-th symbol over items (its elements, then the cell
  // below), looked up from there and kept in the arena when new.
  t make(std::uint32_t sym, std::vector<t>& items, std::optional<std::vector<Uid::t>> labels, const Type::t& ty,
         std::optional<Sub_anchor::t>& sa) {
    list_ref<t> args = tbl_ != nullptr ? list_ref<t>::borrow(items.data(), items.size()) : list_ref<t>(items);
    V::view v{V::Construct{syms_[sym], std::move(args), std::move(labels)}};
    if (tbl_ == nullptr) return Term::make(st_, std::move(v), ty, std::move(sa));
    const symbol* cell_sym = syms_[sym].get();
    const std::int64_t cell_sym_hash = sym_hashes_[sym];
    auto sym_hash = [&](const symbol& s) { return &s == cell_sym ? cell_sym_hash : As::hash(s); };
    const std::uint64_t h = table_hash(sym_hash, v, ty, sa ? &*sa : nullptr);
    if (!fresh_) {
      if (const node* found = tbl_->find(h, [&](const node& m) { return table_equal(m, v, ty, sa); }))
        return t(found);
    }
    sub_anchor_ref sa_ref = keep_sub_anchor(sa);
    std::get_if<V::Construct>(&static_cast<V::view::variant&>(v))->args =
        list_ref<t>::borrow(tbl_->keep_all(items.data(), items.size()), items.size());
    const table::Built b = tbl_->build_batched(h, std::move(v), ty, static_cast<std::int32_t>(st_.generation), sa_ref, h);
    built_.push_back(b);
    if (built_.size() == place_batch) {
      tbl_->place_all(built_.data(), built_.size());
      built_.clear();
    }
    fresh_ = true;
    return t(b.node);
  }

 private:
  const state& st_;
  table* tbl_;
  std::vector<table::Built> built_;
  std::vector<applied_ref<Type::t>> syms_;
  std::vector<std::int64_t> sym_hashes_;
  bool fresh_ = false;
};

// Makes the list's cells from the bottom up, over the innermost term, each
// read to its end first (`finish_list_cell`) and its claim filled.
t build_up_list(Reader& r, List_chain& chain, Claims& claims, Offset top, t tail) {
  Decoder& d = r.d;
  List_maker maker(r.st, chain.syms, chain.cells);
  std::vector<t> items;  // the cell's arguments
  for (std::size_t i = chain.cells; i-- > 0;) {
    // Cell i's claim is the (i - 1)-th.  The claim of a cell further down
    // and that cell's bytes, read again to finish it, are brought in ahead.
    if (i > list_cells_ahead) {
      claims.prefetch(i - list_cells_ahead - 1);
      if (const std::uint8_t* m = d.mem()) __builtin_prefetch(m + claims.off(i - list_cells_ahead - 1));
    }
    while (chain.runs.back().first > i) chain.runs.pop_back();
    const List_shape cell = chain.runs.back().shape;
    List_rest rest = finish_list_cell(d, i > 0 ? claims.last() : top, cell, r.types);
    // The cell's elements are the last ones left: taken from the back.
    items.assign(cell.count, t(nullptr));
    for (std::size_t k = cell.count; k-- > 0;) {
      items[k] = chain.firsts.back();
      chain.firsts.pop_back();
    }
    items.push_back(tail);
    tail = maker.make(cell.sym, items, std::move(rest.labels), rest.tail.ty, rest.tail.sa);
    if (i > 0) claims.fill_last(Dec::cache_traits<t>::store(d, tail));
  }
  return tail;
}

// The list at o, whose cell there is a constructor term (`chain_form`).
t read_list_chain(Reader& r, Offset o) {
  Keep_types keep(r);
  List_chain chain;
  // The cells' claims, undone on a failure (the top cell's is its reader's).
  Claims claims(r.d.cache);
  // Declared after the elements' places: on a failure too, the elements read
  // are made, as the recursive reader would have made them.
  Read_ahead ahead(r);
  const Offset inner = walk_down_list(r, ahead, o, chain, claims, keep);
  r.settle();
  return build_up_list(r, chain, claims, o, r.sub_term(inner));
}

// ---- Reading long application chains ----
//
// A map is a chain of applications whose first argument is the rest of the
// chain (`Map.add' m k v` over `Map.add' ...` down to `Map.const d`).  It is
// read in the same steps as a list: the walk down (`walk_down_apply`) reads
// each cell as far as the recursive reader gets before the first argument
// (the term's array, its view, the function) and claims the next cell; the
// innermost term is read as usual; the build up (`build_up_apply`) finishes
// each cell from the bottom up (`finish_apply_cell`: the other arguments,
// the type and the sub-anchor) and makes its term.

// Where a cell's reading resumes on the way up, kept small since a map may
// have millions of cells: a cursor without its decoder.
struct Resume {
  Offset off;
  std::int64_t num_items;

  static Resume of(const Dec::cursor& c) { return Resume{c.off, c.num_items}; }
  Dec::cursor at(Decoder& d) const { return Dec::cursor{&d, num_items, off}; }
};

struct Apply_cell {
  Offset off;
  Resume items;  // the term's items, at the view
  Resume args;   // the view's arguments, at the argument list
  Resume l;      // the argument list, past the first argument
  t f;
};

// Reads the map's cells from o down, each claimed in the decode cache but
// the top one (its reader's); returns the offset, after pointers, of the
// innermost term.
Offset walk_down_apply(Reader& r, Offset o, std::deque<Apply_cell>& cells, Claims& claims) {
  Decoder& d = r.d;
  const std::uint64_t key = term_cache_key().id();
  for (Offset cur = o;;) {
    // Cells lie one below the other: the cache's slots for the stretch a
    // cell or two down are brought in while this one is read.
    d.cache.prefetch(cur - fetch_below_cell);
    // As the recursive reader: the term's items, its view (the arguments
    // counted as a view's), the function, then the argument list.
    Dec::cursor items = Dec::array(d, cur);
    Dec::value got = Dec::read(d, items.off);
    const auto* cn = std::get_if<Dec::CstorN>(&got);
    if (cn == nullptr || cn->idx != apply_index || cn->c.num_items < detail::form_arity<V::view, V::Apply>)
      detail::fail_view(got);
    Dec::cursor args = cn->c;
    t f = detail::take(args, [&](Offset x) { return r.sub_term(x); });
    Dec::cursor l = Dec::array(d, args.off);
    if (l.num_items < 1) orvanekit::common::fail("MIR term: application chain without arguments");  // checked
    const Offset first = l.off;
    Dec::consume(l);
    cells.push_back(Apply_cell{cur, Resume::of(items), Resume::of(args), Resume::of(l), std::move(f)});
    // The next cell, when the first argument is one that is not read yet.
    // The pointers to it are followed (and charged) once: the innermost
    // term is read from where they lead.
    const auto [next, cacheable] = Dec::cache_target(d, first);
    if (!cacheable || next >= cur || d.cache.contains(next)) return next;
    if (const auto form = chain_form(d, next); !form || form->form != apply_index) return next;
    claims.push(next, key);
    cur = next;
  }
}

// Finishes the reading of a cell once the cell below is made, as the
// recursive reader does: the other arguments (each looked up while the next
// is read) into l[1...], then the type and the sub-anchor.
Term_layout::Tail finish_apply_cell(Reader& r, Read_ahead& ahead, const Apply_cell& cell, std::vector<t>& l) {
  Decoder& d = r.d;
  Dec::cursor rest = cell.l.at(d);
  l.assign(static_cast<std::size_t>(rest.num_items) + 1, t(nullptr));
  for (std::size_t k = 1; k < l.size(); ++k) {
    Offset x = rest.off;
    Dec::consume(rest);
    read_sub_term_ahead(r, ahead, x, &l[k]);
  }
  Dec::cursor args = cell.args.at(d);
  Dec::consume(args);
  Dec::cursor items = cell.items.at(d);
  Dec::consume(items);
  return Term_layout::read_tail(d, items, r.types);
}

// Makes the map's cells from the bottom up over the innermost term, in
// *inner.  Each term made (an argument, a cell) is looked up in the table
// while the next is read (`Read_ahead`).
void build_up_apply(Reader& r, Read_ahead& ahead, std::deque<Apply_cell>& cells, Claims& claims, t* inner,
                    std::vector<t>& l) {
  const state& st = r.st;
  Decoder& d = r.d;
  for (std::size_t i = cells.size(); i-- > 0;) {
    // The cache's slots for a cell two above and the stretch below it,
    // where its arguments lie, and the entry it claimed.
    if (i >= map_cells_ahead) {
      d.cache.prefetch(cells[i - map_cells_ahead].off);
      d.cache.prefetch(cells[i - map_cells_ahead].off - map_args_below);
    }
    if (i >= map_claims_ahead) claims.prefetch(i - map_claims_ahead);
    Apply_cell& cell = cells[i];
    Term_layout::Tail tail = finish_apply_cell(r, ahead, cell, l);
    r.settle();
    l[0] = *inner;
    V::view v{V::Apply{std::move(cell.f), std::move(l)}};
    const Offset off = cell.off;
    // The cell's record is done with: given back as the terms take memory.
    cells.pop_back();
    if (i > 0 && st.tbl) {
      ahead.defer(Unplaced::build(st, std::move(v), std::move(tail.ty), std::move(tail.sa)), off, claims, inner);
      continue;
    }
    t x = make(st, std::move(v), std::move(tail.ty), std::move(tail.sa));
    if (i > 0) claims.fill_last(Dec::cache_traits<t>::store(d, x));
    *inner = std::move(x);
  }
}

// The map at o, whose cell there is an application (`chain_form`).
t read_apply_chain(Reader& r, Offset o) {
  Keep_types keep(r);
  std::deque<Apply_cell> cells;
  // The inner cells' claimed cache entries, released on a failure:
  // cells[k + 1] claimed the k-th.
  Claims claims(r.d.cache);
  // The terms read ahead go here, and outlive the read-ahead (which fills
  // the last claim before the claims still open are undone).
  t inner(nullptr);
  std::vector<t> l;
  Read_ahead ahead(r);
  const Offset first = walk_down_apply(r, o, cells, claims);
  if (cells.size() >= Keep_types::kFromCells) keep.start();
  read_sub_term_ahead(r, ahead, first, &inner);
  build_up_apply(r, ahead, cells, claims, &inner, l);
  r.settle();
  return inner;
}

// A term at o, a plain one (no chain) read by plain.
template <class Plain_reader>
t read_term(Reader& r, Offset o, Plain_reader&& plain) {
  Depth_guard guard;
  const std::optional<Chain_form> f = chain_form(r.d, o);
  if (!f) return plain(r, o);
  if (f->form == construct_index) return read_list_chain(r, o);
  return read_apply_chain(r, o);
}

}  // namespace

t Reader::sub_term(Offset o) {
  auto read = [this](Decoder&, Offset y) { return read_term(*this, y, read_plain); };
  if (pending != nullptr) {
    // The offset after pointers, once: read from there, nothing more is charged.
    const Offset o2 = Dec::cache_target(d, o).first;
    if (pending->off() == o2) pending->settle();
    return Dec::cached_read(d, term_cache_key(), o2, read);
  }
  return Dec::cached_read(d, term_cache_key(), o, read);
}

t of_braxel_impl(Decoder& d, Offset o) {
  Reader r{get_from_dec_exn(d), d, nullptr, nullptr};
  t x = read_term(r, o, read_plain);
  // Each chain reader settles what it read ahead before it returns.
  assert(r.pending == nullptr);
  return x;
}

// ---- The reference reader ----

namespace Reference {

t of_braxel_impl(Decoder& d, Offset o) {
  const state& st = get_from_dec_exn(d);
  Dec::cursor c = Dec::array(d, o);
  V::view v = detail::take(c, [&](Offset x) { return view_of_braxel(Reference::of_braxel, read_type, d, x); });
  Term_layout::Tail tail = Term_layout::read_tail(d, c);
  return make(st, std::move(v), std::move(tail.ty), std::move(tail.sa));
}

t of_braxel(Decoder& d, Offset o) { return Dec::cached_read(d, term_cache_key(), o, Reference::of_braxel_impl); }

Scope::Scope() : saved_(std::move(of_braxel_ref)) { of_braxel_ref = &Reference::of_braxel; }
Scope::~Scope() { of_braxel_ref = std::move(saved_); }

std::uint64_t cache_key_id() { return term_cache_key().id(); }

}  // namespace Reference

// ---- Start-up ----

namespace {

Immediate generation_to_braxel_impl(Encoder&, const generation_t& g) { return Imm::int64(g); }
generation_t generation_of_braxel_impl(Decoder& d, Offset o) { return Dec::int_truncate(d, o); }
Immediate term_to_braxel_impl(Encoder& e, const t& x) { return to_braxel(e, x); }
t term_of_braxel_impl(Decoder& d, Offset o) { return of_braxel(d, o); }

}  // namespace

Dv::Codec_cells<generation_t> generation_codec_cell{&generation_to_braxel_impl, &generation_of_braxel_impl,
                                                    {src, 136, 2}};
Dv::Codec_cells<t> codec_cell{&to_braxel_impl, &of_braxel_impl, {src, 140, 2}};
Dv::Codec_cells<ser> ser_codec_cell{&ser_to_braxel_impl, &ser_of_braxel_impl, {src, 242, 2}};
Dv::Codec_cells<t> term_codec_cell{&term_to_braxel_impl, &term_of_braxel_impl, {src, 283, 0}};

namespace {

namespace Te = orvanekit::typereg::Ty_expr;
namespace Td = orvanekit::typereg::Ty_def;

void declare_one(Td::t d) {
  orvanekit::typereg::declare(orvanekit::typereg::global(), "_none_", orvanekit::typereg::group{std::move(d)});
}

std::vector<std::pair<std::string, Te::t>> ser_fields() {
  return {{"view", Te::cstor("view", {Te::cstor("t", {}), Te::cstor("Type.t", {})})},
          {"ty", Te::cstor("Type.t", {})},
          {"sub_anchor", Te::cstor("option", {Te::cstor("Orvanex_api.Sub_anchor.t", {})})}};
}

}  // namespace

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Type::init();
    ::orvanex::api::mir::Applied_symbol::init();
    ::orvanex::api::common::Var::init();
    ::orvanex::api::Const::init();
    Sub_anchor::init();
    Dv::declare_types<view<Dv::P<0>, Dv::P<1>>>();
    Dv::fill(generation_codec_cell);
    declare_one(Td::t{"Orvanex_api_mir__Term", "generation", {}, Td::Alias{Te::cstor("int", {})}, false});
    {
      auto fs = ser_fields();
      fs.insert(fs.begin() + 2, {"generation", Te::attrs_({{"local", ""}}, Te::cstor("generation", {}))});
      declare_one(Td::t{"Orvanex_api_mir__Term", "t", {}, Td::Record{std::move(fs)}, false});
    }
    Dv::fill(ser_codec_cell);
    declare_one(Td::t{"Orvanex_api_mir__Term", "ser", {}, Td::Record{ser_fields()}, false});
    Dv::fill(codec_cell);
    {
      // Terms of the dummy state are written in full at every use.
      Enc::Cache_options<t> opts;
      opts.max_string_size = 20;
      opts.skip = [](const t& x) { return x->generation == dummy_generation; };
      Enc::add_cache_with<t>([](const t& a, const t& b) { return equal(a, b); },
                           [](const t& x) { return static_cast<std::size_t>(hash(x)); }, to_braxel_ref,
                           std::move(opts));
      of_braxel_ref = Dec::reader<t>(Dec::with_cache(term_cache_key(), of_braxel_ref));
    }
    Dv::fill(term_codec_cell);
    declare_one(Td::t{"Orvanex_api_mir__Term", "term", {}, Td::Alias{Te::cstor("t", {})}, false});
  });
}

}  // namespace orvanex::api::mir::Term
