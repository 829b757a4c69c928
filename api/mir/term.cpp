#include "api/mir/term.hpp"

#include <array>
#include <atomic>
#include <limits>
#include <mutex>

#include "api/mir/cons_table.hpp"
#include "api/mir/term_read.hpp"
#include "kit/braxel/sharing.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/sanitizers.hpp"
#include "kit/typereg/typereg.hpp"

#if ORVANEKIT_ASAN
#include <sanitizer/asan_interface.h>
#endif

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
}  // namespace

// The sub-anchors of the stored terms, in chunks that never move: a number
// is looked up without a lock once its chunk is published.  A number is
// released when the arena of the node that holds it is freed (`release_sub_anchors`)
// and used again; only the sub-anchors alive at once are bounded.
namespace {
class Sub_anchor_store {
 public:
  static constexpr int chunk_bits = 12;
  static constexpr std::size_t chunk_size = std::size_t{1} << chunk_bits;
  static constexpr std::size_t max_chunks = std::size_t{1} << 14;

  std::uint32_t add(Sub_anchor::t sa) {
    std::lock_guard<std::mutex> lock(m_);
    std::size_t i;
    if (!free_.empty()) {
      i = free_.back();
    } else {
      i = size_;
      if (i >= chunk_size * max_chunks - 1) orvanekit::common::fail("MIR term: too many sub-anchors");
      // Room for its number's return, so that giving it back cannot fail.
      if (free_.capacity() <= size_) free_.reserve(std::max<std::size_t>(64, 2 * free_.capacity()));
    }
    std::atomic<Sub_anchor::t*>& chunk = chunks_[i >> chunk_bits];
    Sub_anchor::t* c = chunk.load(std::memory_order_relaxed);
    if (c == nullptr) {
      c = static_cast<Sub_anchor::t*>(::operator new(sizeof(Sub_anchor::t) * chunk_size));
      poison(c, chunk_size);
      chunk.store(c, std::memory_order_release);
    }
    Sub_anchor::t* at = c + (i & (chunk_size - 1));
    unpoison(at, 1);
    ::new (at) Sub_anchor::t(std::move(sa));
    if (i == size_) ++size_;
    else free_.pop_back();
    held_tally().fetch_add(sizeof(Sub_anchor::t), std::memory_order_relaxed);
    return static_cast<std::uint32_t>(i + 1);
  }
  void release(const std::uint32_t* ns, std::size_t n) noexcept {
    if (n == 0) return;
    std::lock_guard<std::mutex> lock(m_);
    for (std::size_t k = 0; k < n; ++k) {
      Sub_anchor::t* at = slot(ns[k]);
      at->~t();
      poison(at, 1);
      free_.push_back(ns[k] - 1);  // room made by `add`
    }
    held_tally().fetch_sub(n * sizeof(Sub_anchor::t), std::memory_order_relaxed);
  }
  const Sub_anchor::t* at(std::uint32_t n) const noexcept { return slot(n); }

 private:
  Sub_anchor::t* slot(std::uint32_t n) const noexcept {
    const std::size_t i = n - 1;
    return chunks_[i >> chunk_bits].load(std::memory_order_acquire) + (i & (chunk_size - 1));
  }
  // In the sanitized builds a free slot is out of bounds, so that a handle
  // used after its sub-anchor was released is reported.
  static void poison([[maybe_unused]] Sub_anchor::t* p, [[maybe_unused]] std::size_t n) noexcept {
#if ORVANEKIT_ASAN
    ASAN_POISON_MEMORY_REGION(p, n * sizeof(Sub_anchor::t));
#endif
  }
  static void unpoison([[maybe_unused]] Sub_anchor::t* p, [[maybe_unused]] std::size_t n) noexcept {
#if ORVANEKIT_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n * sizeof(Sub_anchor::t));
#endif
  }

  std::mutex m_;
  std::size_t size_ = 0;            // slots ever used
  std::vector<std::uint32_t> free_;  // slots released; capacity for all
  std::atomic<Sub_anchor::t*> chunks_[max_chunks] = {};
};

// Never destroyed: terms may be read during the exit of other threads.
Sub_anchor_store& sub_anchors() {
  static Sub_anchor_store* s = new Sub_anchor_store;
  return *s;
}
}  // namespace

}  // namespace orvanex::api::mir::Term

void orvanex::api::mir::release_sub_anchors(const std::uint32_t* numbers, std::size_t n) noexcept {
  Term::sub_anchors().release(numbers, n);
}

namespace orvanex::api::mir::Term {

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

// The size a term state's own type state starts at.  A decoder's term state
// is typed in a type state attached beside it and never uses its own, and a
// state made by hand types a few terms in it: small, since under an owner a
// state's table stays until the owner ends (it grows when it fills).
constexpr std::size_t own_type_state_size = 16;

state create(std::size_t size) {
  std::int64_t g = next_generation.fetch_add(1);
  if (g > std::numeric_limits<std::int32_t>::max()) orvanekit::common::fail("MIR term: too many states");
  auto tbl = Owned::table<node>(size, &node_hash);
  Type::state ts = Type::create(own_type_state_size);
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
std::int64_t symbol_hash(const symbol& s) { return As::hash(s); }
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

}  // namespace

std::uint64_t table_hash(const V::view& v, const Type::t& ty, const Sub_anchor::t* sa) {
  return table_hash(symbol_hash, v, ty, sa);
}
std::uint64_t table_hash(const V::view& v, const Type::t& ty, const Sub_anchor::t* sa, const symbol* known,
                         std::int64_t known_hash) {
  auto sym = [&](const symbol& s) { return &s == known ? known_hash : As::hash(s); };
  return table_hash(sym, v, ty, sa);
}

// The table's equality: generations aside, the types, the views (constants by
// their bits, sub-terms by `same_value`) and the sub-anchors.
bool table_equal(const node& n, const V::view& v, const Type::t& ty, const Sub_anchor::t* sa) {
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

namespace {

// Whether two sub-terms are one value for the table: the same node; never two
// nodes of one real state (which holds one node per value, as `equal` says);
// otherwise, when their hashes agree, the table's equality all the way down,
// so that constants deep inside are compared by their bits too.
bool same_value(const t& a, const t& b) {
  if (a.same(b)) return true;
  if (a->generation == b->generation && a->generation != dummy_generation) return false;
  if (!(a->merkle == b->merkle)) return false;
  Depth_guard guard;
  return table_equal(*a, b->view, b->ty, b->sub_anchor ? &*b->sub_anchor : nullptr);
}

}  // namespace

// Where a stored term's symbols are kept: beside its node, in the state's
// arena or (without a table) in the tableless one.
const symbol* keep_symbol(const state& st, symbol s) {
  if (st.tbl) return st.tbl->keep(std::move(s));
  return make_tableless_node<symbol>(std::move(s));
}

namespace {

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
  Tableless tl = Owned::tableless();
  t* p = static_cast<t*>(tl.arena.allocate(n * sizeof(t), alignof(t)));
  std::uninitialized_copy_n(xs, n, p);
  return p;
}

}  // namespace

// A stored term's sub-anchor, noted with its state's nodes (released when their arena is freed).
sub_anchor_ref store_sub_anchor(const state& st, Sub_anchor::t& sa) {
  sub_anchor_ref r = sub_anchor_ref::keep(std::move(sa));
  try {
    if (st.tbl) st.tbl->note_sub_anchor(r.number());
    else Owned::tableless().arena.note_sub_anchor(r.number());
  } catch (...) {
    const std::uint32_t n = r.number();
    release_sub_anchors(&n, 1);
    throw;
  }
  return r;
}

// A view about to be stored: a symbol and a list it owns are kept with the
// state.
void keep_symbols(const state& st, V::view& v) {
  if (applied_ref<Type::t>* r = symbol_of(v)) r->keep_with([&](symbol s) { return keep_symbol(st, std::move(s)); });
  if (list_ref<t>* l = list_of(v)) l->keep_with([&](const t* xs, std::size_t n) { return keep_terms(st, xs, n); });
}

namespace {

t make_in(const state& st, std::int64_t generation, V::view v, Type::t ty, std::optional<Sub_anchor::t> sa) {
  const std::uint64_t h = table_hash(v, ty, sa);
  if (!st.tbl) {
    keep_symbols(st, v);
    sub_anchor_ref r = keep_sub_anchor(st, sa);
    return t(make_tableless_node<node>(std::move(v), std::move(ty), static_cast<std::int32_t>(generation), r, h));
  }
  const Sub_anchor::t* sa_at = sa ? &*sa : nullptr;
  if (const node* found = st.tbl->find(h, [&](const node& n) { return table_equal(n, v, ty, sa_at); })) return t(found);
  keep_symbols(st, v);
  sub_anchor_ref r = keep_sub_anchor(st, sa);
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

}  // namespace

Immediate to_braxel_impl(Encoder& e, const t& x) { return ser_to_braxel(e, ser_of_term(x)); }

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
