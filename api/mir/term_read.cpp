// The term codec's readers: the fast one (`Term::of_braxel_impl`), which reads
// a long list or map in a loop instead of a frame per cell, and its plain
// twin (`Term::Reference`, term_reference.hpp).  On every input the two give
// the same value, failure text, work charged and decode cache entries.
//
// The fast reader's types: who owns each and when it goes, what it keeps
// true, and the tests that check it.  T: tests/api/mir/term_test.cpp; D:
// tests/api/mir/reader_differential_test.cpp and F: fuzz/mir_read_fuzz.cpp,
// which read each input by both readers and compare them (D: every fixture,
// each with every byte flipped, cut short at every length and under every
// budget, and long chains; F: fuzzed bytes).
//
// type          owned by; goes                 keeps true
// ------------  -----------------------------  ------------------------------------------------------------------
// Reader        of_braxel_impl; when it        at most one term pending (`pending`) for the whole read; `types`
//               returns                        are the outermost long chain's
//                 D, F; the assert in of_braxel_impl
// Term_layout,  (a layout; a Tail is a         the writer and every reader place a term's items alike
//   Tail        read's result)
//                 T SubAnchorLayout, ViewLayouts
// Recent_types  the outermost long chain's     holds only types the decode cache owns where they lie: a hit
//               Keep_types; with it            gives the cache's own type, for the same work
//                 D ChainsThatKeepTheirTypes
// Keep_types    a Chain; with it               the reader's `types` put back as they were (a chain inside an
//                                              element keeps the outer one's)
//                 D ChainsThatKeepTheirTypes
// Cell_claims   a Chain; with it               cell i's claim is the i-th (cell 0's, the top's, is its reader's),
//                                              filled last first; those left open are undone when it goes
//                 T ListCellsAreCachedByOffset, AnItemPointingBackAtItsOwnTermIsAnError; D
// Unplaced      its Read_ahead, until settled  a node built and not stored; settled once, on an equal stored
//                                              node or on itself, stored
//                 T ListElementsReadAheadAreTheStatesNodes, ApplicationChainTermsReadAheadAreTheStatesNodes
// Read_ahead    a Chain, its last member;      settles its term before the slot it goes to and the claim it
//               with it, settling what is      fills are gone, on a failure too; storing cannot fail (the
//               pending                        table holds the term's place); a lookup that fails gives it up
//                 T ...ReadAheadAreTheStatesNodes; D (failures inside chains), F
// Own_const,    read_plain, Unplaced::read     a constant read with its term enters the decode cache once: at the
//   Plain       (a Plain is a read's result)   term's copy, or at a copy the decoder keeps when the term fails
//                 T AConstantReadWithItsTermIsKeptOnceInTheTerm; D
// Chain_form    chain_form's result            the probe only looks: it never charges and never fails
//                 D (every byte flipped)
// Chain         read_list_chain or             its members declared in the one safe order (see `Chain`)
//               read_apply_chain; when it
//               returns or fails
//                 T ListsReadWithoutDeepRecursion..., AMillionLongListDecodes; D LongChains
// List_cells,   a list's Chain; with it        runs in cell order, the cells of a run of one shape; the elements
//   List_shape,                                taken from the back as the cells are made
//   List_run
//                 T ListCellsShareTheirSymbolAndChargeTheWorkOfReadingItEachTime; D LongChains
// List_rest     finish_cell's result           -
// List_maker    a list's build_up; when it     nothing is looked up in the table between a build and its
//               returns or fails, placing its  placing; room is reserved for every cell, so placing cannot fail
//               last batch
//                 T ListCellsReadIntoOneStateAreItsOwnNodes; D LongChains
// Apply_cells,  a map's Chain; a cell, until   a cell resumes on the way up where the walk down left it (a
//   Apply_cell, it is made                     Resume: a cursor without its decoder)
//   Resume
//                 T ApplicationChainsReadWithoutDeepRecursion, AMillionLongApplicationChainDecodes; D
#include "api/mir/term_read.hpp"

#include <algorithm>
#include <cassert>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "api/mir/cons_table.hpp"
#include "api/mir/term_reference.hpp"
#include "kit/braxel/decode_look.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::api::mir::Term {

namespace Dec = orvanekit::braxel::Decode;
namespace As = ::orvanex::api::mir::Applied_symbol;
using orvanekit::common::Depth_guard;

namespace {

// The forms the chain readers look for.
constexpr std::int64_t construct_index = detail::form_index<V::view, V::Construct>;
constexpr std::int64_t apply_index = detail::form_index<V::view, V::Apply>;
// The form the plain reader reads by hand (see `read_plain_view`).
constexpr std::int64_t const_index = detail::form_index<V::view, V::Const>;

// The chain readers' tuning.  Each is a distance or a size whose effect shows
// in whole-process times only, on the case of bench/large_artifacts.py named
// beside it (list chains: model_list, model_list2m; application chains:
// map_100k, map_1m; decompositions: fun_decomp).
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
// ... and the claimed entry of the cell this many above, whose filling comes
// after the lookups (map_1m).
constexpr std::size_t map_claims_ahead = 2;
// A chain keeps its types at hand (`Recent_types`) once it has this many
// cells: shorter chains read too few types to repay the look-ups that fill
// them, and a decomposition's terms hold many short applications
// (fun_decomp).
constexpr std::size_t keep_types_from_cells = 16;
// The types a chain keeps at hand: a map's cell, key and value types, and one
// more (map_1m).
constexpr std::size_t recent_types_kept = 4;

Type::t read_type(Decoder& d, Offset o) { return Type::of_braxel(d, o); }

}  // namespace

namespace {

using Claim = Dec::Cache::Claim;

class Read_ahead;
class Recent_types;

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
  Recent_types* types = nullptr;
  const Dec::cache_key<t>& key = term_cache_key();

  // Where o's pointers lead (followed and charged) and whether the value
  // there is cached; a term pending there is settled first, so that the
  // cache holds it as the plain reader would have left it.
  std::pair<Offset, bool> target(Offset o);
  // The sub-term at o, as the term codec reads it (the cached reader made at
  // start-up), without the two indirect calls of going through the cell.
  t sub_term(Offset o);
  // Settles the pending term, whichever read-ahead holds it.
  void settle();
};

// The types a long chain read last through `read_tail`, by where they lie
// (after pointers), each once the decode cache holds it under the types' key:
// the cells and elements of a list or a map share a few types, and finding
// one here costs less than through the cache, which would give that same type
// for the same work.
class Recent_types {
 public:
  Recent_types() noexcept { std::fill(std::begin(at_), std::end(at_), Offset{-1}); }

  // The type at x, read as `Type::of_braxel` reads it (`cached_read`), except
  // that the types kept here are looked for first, and a type the cache owns
  // is kept.
  Type::t read(Decoder& d, Offset x) {
    const std::pair<Offset, bool> target = Dec::cache_target(d, x);
    for (std::size_t i = 0; i < recent_types_kept; ++i)
      if (at_[i] == target.first) return Type::t(ty_[i]);
    return read_cached(d, target);
  }

 private:
  // The rest of `cached_read`, apart: what a term's reader inlines stays
  // small.
  [[gnu::noinline]] Type::t read_cached(Decoder& d, std::pair<Offset, bool> target) {
    const Dec::cache_lookup look = Dec::cache_look(d, Type::cache_key_id(), target);
    if (look.kind == Dec::cache_lookup::uncached) return Type::of_braxel_impl(d, look.at);
    Type::t ty = look.kind == Dec::cache_lookup::own ? Dec::cache_traits<Type::t>::load(look.value) : claim(d, look.at);
    at_[next_] = look.at;
    ty_[next_] = ty.get();
    next_ = (next_ + 1) % recent_types_kept;
    return ty;
  }
  static Type::t claim(Decoder& d, Offset at) {
    Dec::cache_claim<Type::t> c(d, Type::cache_key_id(), at);
    Type::t ty = Type::of_braxel_impl(d, at);
    c.fill(ty);
    return ty;
  }

  Offset at_[recent_types_kept];
  const Type::node* ty_[recent_types_kept] = {};
  std::size_t next_ = 0;  // the slot the next type takes
};

// A term's tail in the fast reader: its type through the types a long chain
// keeps at hand, when it keeps them.
inline Term_layout::Tail read_tail(Reader& r, Dec::cursor& c) {
  return Term_layout::read_tail(r.d, c, [&r](Decoder& d, Offset x) {
    return r.types != nullptr ? r.types->read(d, x) : read_type(d, x);
  });
}

// Keeps a chain's types at hand in its reader, once the chain is long
// enough (`start`), until it is read (an inner chain keeps the outer one's).
class Keep_types {
 public:
  explicit Keep_types(Reader& r) noexcept : r_(r), outer_(r.types) {}
  Keep_types(const Keep_types&) = delete;
  Keep_types& operator=(const Keep_types&) = delete;
  ~Keep_types() noexcept { r_.types = outer_; }
  void start() noexcept {
    if (outer_ == nullptr) r_.types = &types_;
  }

 private:
  Reader& r_;
  Recent_types* outer_;
  Recent_types types_;
};

// The claims of a chain's cells in the decode cache, by cell: cell 0, the top
// one, is claimed by its own reader (`cached_read`); cells 1 on are claimed
// here on the way down and filled on the way up, last first.  Those still
// open when the claims go are undone.
class Cell_claims {
 public:
  Cell_claims(Reader& r, Offset top) noexcept : claims_(r.d.cache), top_(top), key_(r.key.id()) {}
  // The next cell, at o.
  void claim(Offset o) { claims_.push(o, key_); }
  // Where cell i lies.
  Offset off(std::size_t i) const noexcept { return i == 0 ? top_ : claims_.off(i - 1); }
  // Starts bringing cell i's claimed entry (i > 0) into the processor's
  // cache, ahead of its filling.
  void prefetch(std::size_t i) const noexcept { claims_.prefetch(i - 1); }
  // Cell i's claim, the last one open, gets its value.
  void fill([[maybe_unused]] std::size_t i, const void* value) noexcept {
    assert(i == claims_.size());
    claims_.fill_last(value);
  }

 private:
  Dec::Cache::Claims claims_;
  Offset top_;
  std::uint64_t key_;
};

// A term whose node is built in st's arena but looked up in the table only
// later (`settle`): the lookup's cache miss then overlaps the reading that
// comes in between.  Should the table hold an equal node by then (made
// before or meanwhile), the one built is dropped: the arena keeps it, so
// the decode cache's pointer to its constant stays good.
struct Unplaced {
  const node* built = nullptr;
  std::uint64_t hash = 0;

  static Unplaced build(const state& st, V::view v, Type::t ty, std::optional<Sub_anchor::t> sa) {
    const std::uint64_t h = table_hash(v, ty, sa);
    keep_symbols(st, v);
    sub_anchor_ref r = keep_sub_anchor(st, sa);
    // Room to drop this node before its place is held: `hold` may fail
    // first, and its own room for drops comes after its growth.
    st.tbl->reserve_drops();
    const node* m = st.tbl->build(std::move(v), std::move(ty), static_cast<std::int32_t>(st.generation), r, h);
    st.tbl->prefetch(h);
    return Unplaced{m, h};
  }

  static Unplaced read(Reader& r, Offset o);

  // The stored term: an equal one found in the table, or the one built,
  // stored in the place held for it (`Read_ahead::defer`).  Where the built
  // node's parts are the read's state's, the lookup cannot fail (see
  // `table_equal`); where some come from another state (a decoder whose
  // cache holds them), it compares them all the way down and may run out of
  // stack: it then raises with the place still held (see `abandon`).
  t settle(const state& st) const {
    const node& m = *built;
    const Sub_anchor::t* sa = m.sub_anchor ? &*m.sub_anchor : nullptr;
    if (const node* found = st.tbl->find(hash, [&](const node& n) { return table_equal(n, m.view, m.ty, sa); })) {
      st.tbl->return_held(built);
      return t(found);
    }
    st.tbl->store_held(hash, built);
    return t(built);
  }
  // The place held for it returned, the node built dropped.
  void abandon(const state& st) const noexcept { st.tbl->return_held(built); }
};

// A term read ahead of its lookup in the table (see `Unplaced`): its cache
// miss overlaps the reading that comes next.  Until it is settled, its handle
// goes nowhere, and its offset's cache entry is claimed as while it is read;
// a sub-term read at that offset settles it first, so that the reader finds
// it as it would have.  A term made meanwhile that equals it is the one it
// settles on.  Deferring a term settles the read's pending one first, so
// that at most one is pending at a time.
//
// A read-ahead belongs to a chain's holder (`Chain`), which declares it
// after the places its terms go and the claims they fill: its destructor
// settles what is pending while those are there, on a failure too.  Storing
// cannot fail: the table holds the term's place from the moment it is
// deferred, and the rest only fills what is there.  Only the lookup before
// it can (see `Unplaced::settle`); the term is then given up: its place
// returned, its node dropped, its claim undone, and the failure goes on (in the destructor,
// where another failure is on its way already, it is dropped).
class Read_ahead {
 public:
  explicit Read_ahead(Reader& r) noexcept : r_(r) {}
  Read_ahead(const Read_ahead&) = delete;
  Read_ahead& operator=(const Read_ahead&) = delete;
  ~Read_ahead() noexcept {
    try {
      settle();
    } catch (...) {
      // Given up by settle; the failure unwinding here goes on.
    }
  }

  Offset off() const noexcept { return off_; }
  // u, read at off, goes to *into once settled, and its claimed entry gets
  // the term: `claim`, or cell i's of `claims`.
  void defer(const Unplaced& u, Offset off, Claim&& claim, t* into);
  void defer(const Unplaced& u, Cell_claims& claims, std::size_t i, t* into);
  void settle() {
    if (into_ != nullptr) settle_pending();
  }

 private:
  void settle_pending();
  // The pending term given up, its lookup having failed.
  [[gnu::cold, gnu::noinline]] void give_up() noexcept;
  // The read's pending term settled, then a place held for u's; on a
  // failure, u's node is dropped.
  void hold(const Unplaced& u);
  void set(const Unplaced& u, Offset off, t* into);

  Reader& r_;
  Unplaced u_;
  Offset off_ = -1;
  t* into_ = nullptr;  // null: nothing pending
  std::optional<Claim> claim_;
  Cell_claims* claims_ = nullptr;
  std::size_t cell_ = 0;
};

void Reader::settle() {
  if (pending != nullptr) pending->settle();
}

inline std::pair<Offset, bool> Reader::target(Offset o) {
  const std::pair<Offset, bool> at = Dec::cache_target(d, o);
  if (pending != nullptr && pending->off() == at.first) pending->settle();
  return at;
}

inline void Read_ahead::hold(const Unplaced& u) {
  try {
    r_.settle();
    r_.st.tbl->hold();
  } catch (...) {
    r_.st.tbl->drop(u.built);
    throw;
  }
}

void Read_ahead::set(const Unplaced& u, Offset off, t* into) {
  u_ = u;
  off_ = off;
  into_ = into;
  r_.pending = this;
}

void Read_ahead::defer(const Unplaced& u, Offset off, Claim&& claim, t* into) {
  hold(u);
  claim_.emplace(std::move(claim));
  set(u, off, into);
}

void Read_ahead::defer(const Unplaced& u, Cell_claims& claims, std::size_t i, t* into) {
  hold(u);
  claims_ = &claims;
  cell_ = i;
  set(u, claims.off(i), into);
}

void Read_ahead::give_up() noexcept {
  u_.abandon(r_.st);
  into_ = nullptr;
  claim_.reset();     // its entry undone
  claims_ = nullptr;  // cell claims left open are undone with their holder
}

void Read_ahead::settle_pending() {
  r_.pending = nullptr;
  const t x = [this] {
    try {
      return u_.settle(r_.st);
    } catch (...) {
      give_up();
      throw;
    }
  }();
  *std::exchange(into_, nullptr) = x;
  const void* stored = Dec::cache_traits<t>::store(r_.d, x);
  if (claim_) {
    claim_->fill(stored);
    claim_.reset();
  } else {
    std::exchange(claims_, nullptr)->fill(cell_, stored);
  }
}

// ---- Plain terms ----

// A sub-term read outside the fast reader's reads (a `ser`).
t read_sub_term(Decoder& d, Offset o) { return Dec::cached_read(d, term_cache_key(), o, of_braxel_impl); }

ser read_ser(Decoder& d, Offset o) {
  Dec::cursor c = Dec::array(d, o);
  V::view v = detail::take(c, [&](Offset x) { return view_of_braxel(read_sub_term, read_type, d, x); });
  Term_layout::Tail tail = Term_layout::read_tail(d, c, read_type);
  return ser{std::move(v), std::move(tail.ty), std::move(tail.sa)};
}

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
    const Dec::cache_lookup look = Dec::cache_look(d, Cst::cache_key_id(), Dec::cache_target(d, o));
    if (look.kind == Dec::cache_lookup::own) return Dec::cache_traits<Cst::t>::load(look.value);
    if (look.kind == Dec::cache_lookup::uncached) return Cst::of_braxel_impl(d, look.at);
    // Where `cached_read` claims the offset and fills the claim, the
    // constant is read unclaimed and its offset noted.
    Depth_guard guard;
    Cst::t v = Cst::of_braxel_impl(d, look.at);
    pending = look.at;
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
    Term_layout::Tail tail = read_tail(r, c);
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

Unplaced Unplaced::read(Reader& r, Offset o) {
  Plain p = read_plain_parts(r, o);
  Unplaced u = build(r.st, std::move(p.v), std::move(p.ty), std::move(p.sa));
  try {
    enter_own_const(r.d, p.own, t(u.built));
  } catch (...) {
    r.st.tbl->drop(u.built);
    throw;
  }
  return u;
}

template <class Plain_reader>
t read_term(Reader& r, Offset o, Plain_reader&& plain);

// Reads the sub-term at o into *into as `Reader::sub_term` does (the same
// reads, charges and cache entries, in the same order), except that a plain
// term is read ahead of its lookup (into `ahead`): *into is set once it is
// settled.
void read_sub_term_ahead(Reader& r, Read_ahead& ahead, Offset o, t* into) {
  if (!r.st.tbl) {
    *into = r.sub_term(o);
    return;
  }
  Decoder& d = r.d;
  const std::uint64_t key = r.key.id();
  const Dec::cache_lookup look = Dec::cache_look(d, key, r.target(o));
  if (look.kind == Dec::cache_lookup::own) {
    *into = Dec::cache_traits<t>::load(look.value);
    return;
  }
  if (look.kind == Dec::cache_lookup::uncached) {
    *into = read_term(r, look.at, read_plain);
    return;
  }
  Dec::cache_claim<t> claim(d, key, look.at);
  Unplaced u;
  t x = read_term(r, look.at, [&u](Reader& rr, Offset y) {
    u = Unplaced::read(rr, y);
    return t(u.built);
  });
  // Where `cached_read` fills the claim, a plain term read ahead hands it
  // over to `ahead`, which fills it once the term is settled.
  if (u.built != nullptr) {
    ahead.defer(u, look.at, std::move(claim).hand_over(), into);
    return;
  }
  claim.fill(x);
  *into = x;
}

// ---- Long chains ----
//
// A list is a chain of constructor terms whose last argument is the rest of
// the chain; a map a chain of applications whose first argument is the rest
// of the chain (`Map.add' m k v` over `Map.add' ...` down to `Map.const d`).
// Read recursively, a chain of a million cells nests a million reader frames;
// instead it is read in a loop, in steps that keep the recursive reader's
// reads, charges and cache entries, in its order, each step taking the
// reader and the chain's holder (`List_chain`, `Apply_chain`):
//   - the walk down (`walk_down`) reads each cell as far as the recursive
//     reader gets before it goes down into the next (`read_cell_down`: for a
//     list, the term's array, its view, the symbol and the elements before
//     the last; for a map, the term's array, its view and the function); then
//     the pointers to the next cell are followed and the cell is claimed in
//     the decode cache, as the caching reader claims it;
//   - the innermost term is read as usual;
//   - the build up (`build_up`) takes the cells from the bottom up: each
//     cell's reading is finished as the recursive reader finishes it once the
//     cell below is made (`finish_cell`: a list's labels, a map's other
//     arguments; then the type and the sub-anchor), then its term is made and
//     its claim filled.

bool same_symbol(const symbol& a, const symbol& b) {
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

// What a chain's reading holds from its walk down to its build up: what its
// kind keeps of the cells (`Cells`, the base), the kept types, the cells'
// claims, the innermost term and the read-ahead.
//
// They are declared in the one order that is safe: they go in the reverse
// order, on a failure too, so the read-ahead goes first, settling its pending
// term into the place it goes (an element in `Cells`, `inner` or a map's
// argument) and filling its claim (its own, or a cell's) while those are
// there; then the cells' claims still open are undone; the kept types are
// put back, and what the kind kept goes last.
template <class Cells>
struct Chain : Cells {
  Chain(Reader& r, Offset top) : keep(r), claims(r, top), ahead(r) {}

  Keep_types keep;
  Cell_claims claims;
  t inner{nullptr};  // the innermost term; a map's cell below the one being made
  Read_ahead ahead;
};

// Reads the chain's cells from o down (`read_cell_down`), each claimed in
// the decode cache but the top one (its reader's); returns the offset, after
// pointers, of the innermost term: the one that is no further cell to read
// here.
template <class Cells>
Offset walk_down(Reader& r, Chain<Cells>& chain, Offset o) {
  Decoder& d = r.d;
  for (Offset cur = o;;) {
    // Cells lie one below the other: the cache's slots for the stretch a
    // cell or two down are brought in while this one is read.
    d.cache.prefetch(cur - fetch_below_cell);
    const Offset below = read_cell_down(r, chain, cur);
    // As the caching reader reads the rest of the chain: its pointers
    // followed (and charged) once, then its offset claimed.
    const auto [next, cacheable] = Dec::cache_target(d, below);
    // Offsets only go down along valid data; anything else is read as usual.
    if (!cacheable || next >= cur || d.cache.contains(next)) return next;
    const std::optional<Chain_form> f = chain_form(d, next);
    if (!f || f->form != Cells::form) return next;
    chain.claims.claim(next);
    cur = next;
  }
}

// ---- Lists ----

// A list cell's shape, the same for the cells of a run (a list repeats one
// shape): the symbol as an index into the symbols read, the number of
// elements before the last, and where the cell's reading resumes on the way
// up.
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

// What a list keeps of its cells between the walk down and the build up,
// kept small since a list may have millions of cells: their shapes in runs of
// cells alike; the elements before each cell's last in one flat deque, cell
// after cell, dropped from the back as the cells are made, so that the list's
// memory is freed while the terms take theirs.
struct List_cells {
  static constexpr std::int64_t form = construct_index;

  std::vector<List_run> runs;
  std::vector<symbol> syms;
  std::deque<t> firsts;
  std::size_t cells = 0;
  // Where the last symbol was read from, and the work its reading cost the
  // second time (-1 until then): read again, the same bytes give the same
  // symbol at the same cost, so a list's cells charge that and share it.
  Offset sym_at = -1;
  std::int64_t sym_cost = -1;
};
using List_chain = Chain<List_cells>;

// Reads the symbol at the view's arguments c and steps past it.
void read_list_symbol(Reader& r, List_chain& chain, Dec::cursor& c) {
  namespace Cmn = ::orvanex::api::common;
  Decoder& d = r.d;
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
// returns the last's offset.  A list keeps its types at hand from its
// `keep_types_from_cells`-th cell below the top on, its elements being read
// on the way down.
Offset read_cell_down(Reader& r, List_chain& chain, Offset o) {
  if (chain.cells == keep_types_from_cells) chain.keep.start();
  Decoder& d = r.d;
  Dec::cursor items = Dec::array(d, o);
  if (items.num_items <= 0) detail::no_more_elements();
  Depth_guard guard;
  const Dec::value got = Dec::read(d, items.off);
  const auto* cn = std::get_if<Dec::CstorN>(&got);
  if (cn == nullptr || cn->idx != construct_index || cn->c.num_items < detail::form_arity<V::view, V::Construct>)
    detail::fail_view(got);
  Dec::cursor args = cn->c;
  read_list_symbol(r, chain, args);
  if (args.num_items <= 0) detail::no_more_elements();
  const Offset list_at = args.off - o;
  const std::int64_t args_items = args.num_items;
  Dec::cursor l = Dec::array(d, args.off);
  if (l.num_items < 1) orvanekit::common::fail("MIR term: constructor chain without arguments");  // checked by chain_form
  const std::size_t first = chain.firsts.size();
  while (l.num_items > 1) {
    const Offset x = l.off;
    Dec::consume(l);
    chain.firsts.emplace_back(nullptr);
    read_sub_term_ahead(r, chain.ahead, x, &chain.firsts.back());
  }
  const Offset last = l.off;
  Dec::consume(l);
  const List_shape shape{static_cast<std::uint32_t>(chain.syms.size() - 1),
                         static_cast<std::uint32_t>(chain.firsts.size() - first),
                         items.off - o,
                         items.num_items,
                         list_at,
                         args_items};
  if (chain.runs.empty() || !(chain.runs.back().shape == shape)) chain.runs.push_back(List_run{chain.cells, shape});
  ++chain.cells;
  return last;
}

// The rest of a list cell, read on the way up, with the cell's symbol and
// its number of elements before the last.
struct List_rest {
  std::uint32_t sym;
  std::uint32_t count;
  std::optional<std::vector<Uid::t>> labels;
  Term_layout::Tail tail;
};

// Finishes the reading of cell i once the cell below is made, as the
// recursive reader does, from where the walk down left it (its shape): past
// the elements, the labels; past the view, the type and the sub-anchor.
List_rest finish_cell(Reader& r, List_chain& chain, std::size_t i) {
  Decoder& d = r.d;
  while (chain.runs.back().first > i) chain.runs.pop_back();
  const List_shape& shape = chain.runs.back().shape;
  const Offset o = chain.claims.off(i);
  Dec::cursor args{&d, shape.args_items, o + shape.list_at};
  Dec::consume(args);
  auto labels = detail::take(args, [&](Offset x) {
    return detail::option_at(d, x, [](Decoder& dd, Offset y) { return detail::list_at(dd, y, Uid::of_braxel); });
  });
  Dec::cursor items{&d, shape.term_items, o + shape.view_at};
  Dec::consume(items);
  return List_rest{shape.sym, shape.count, std::move(labels), read_tail(r, items)};
}

// Makes a list's cells, from the bottom up.  The list's symbols are kept
// once with the state (cells share them) and their hashes worked out once.
// Once a cell's term is new, every cell above it is new too (its last
// argument is a term no stored term holds), so those are built without a
// lookup and stored in the table in batches, into room reserved for every
// cell at the start; the last batch goes in when the maker goes (on a
// failure too), which cannot fail.  Between a build and its placing, nothing
// is looked up in the table: only the cells' ends (types, labels,
// sub-anchors: no term) are read.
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
  ~List_maker() noexcept {
    if (tbl_ != nullptr) tbl_->place_all(built_.data(), built_.size());
  }

  // The cell of the sym-th symbol over items (its elements, then the cell
  // below), looked up from there and kept in the arena when new.
  t make(std::uint32_t sym, std::vector<t>& items, std::optional<std::vector<Uid::t>> labels, const Type::t& ty,
         std::optional<Sub_anchor::t>& sa) {
    list_ref<t> args = tbl_ != nullptr ? list_ref<t>::borrow(items.data(), items.size()) : list_ref<t>(items);
    V::view v{V::Construct{syms_[sym], std::move(args), std::move(labels)}};
    if (tbl_ == nullptr) return Term::make(st_, std::move(v), ty, std::move(sa));
    const Sub_anchor::t* sa_at = sa ? &*sa : nullptr;
    const std::uint64_t h = table_hash(v, ty, sa_at, syms_[sym].get(), sym_hashes_[sym]);
    if (!fresh_) {
      if (const node* found = tbl_->find(h, [&](const node& m) { return table_equal(m, v, ty, sa_at); }))
        return t(found);
    }
    sub_anchor_ref sa_ref = keep_sub_anchor(st_, sa);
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
// read to its end first (`finish_cell`) and its claim filled; returns the
// top one.
t build_up(Reader& r, List_chain& chain) {
  Decoder& d = r.d;
  List_maker maker(r.st, chain.syms, chain.cells);
  std::vector<t> items;  // the cell's arguments
  t tail = chain.inner;
  for (std::size_t i = chain.cells; i-- > 0;) {
    // The claim of a cell further down and that cell's bytes, read again to
    // finish it, are brought in ahead.
    if (i > list_cells_ahead) {
      chain.claims.prefetch(i - list_cells_ahead);
      if (const std::uint8_t* m = d.mem()) __builtin_prefetch(m + chain.claims.off(i - list_cells_ahead));
    }
    List_rest rest = finish_cell(r, chain, i);
    // The cell's elements are the last ones left: taken from the back.
    items.assign(rest.count, t(nullptr));
    for (std::size_t k = rest.count; k-- > 0;) {
      items[k] = chain.firsts.back();
      chain.firsts.pop_back();
    }
    items.push_back(tail);
    tail = maker.make(rest.sym, items, std::move(rest.labels), rest.tail.ty, rest.tail.sa);
    if (i > 0) chain.claims.fill(i, Dec::cache_traits<t>::store(d, tail));
  }
  return tail;
}

// ---- Maps ----

// Where a cell's reading resumes on the way up, kept small since a map may
// have millions of cells: a cursor without its decoder.
struct Resume {
  Offset off;
  std::int64_t num_items;

  static Resume of(const Dec::cursor& c) { return Resume{c.off, c.num_items}; }
  Dec::cursor at(Decoder& d) const { return Dec::cursor{&d, num_items, off}; }
};

struct Apply_cell {
  Resume items;  // the term's items, at the view
  Resume args;   // the view's arguments, at the argument list
  Resume l;      // the argument list, past the first argument
  t f;
};

// What a map keeps of its cells between the walk down and the build up: the
// cells as the walk down left them, dropped from the back as they are made,
// and the arguments of the one being made.
struct Apply_cells {
  static constexpr std::int64_t form = apply_index;

  std::deque<Apply_cell> cells;
  std::vector<t> args;
};
using Apply_chain = Chain<Apply_cells>;

// Reads the cell at o as far as the recursive reader does before the cell
// below: the term's items, its view (the arguments counted as a view's), the
// function, then the argument list; steps past the first argument and
// returns its offset.
Offset read_cell_down(Reader& r, Apply_chain& chain, Offset o) {
  Decoder& d = r.d;
  Dec::cursor items = Dec::array(d, o);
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
  chain.cells.push_back(Apply_cell{Resume::of(items), Resume::of(args), Resume::of(l), std::move(f)});
  return first;
}

// Finishes the reading of cell i once the cell below is made, as the
// recursive reader does: the other arguments (each looked up while the next
// is read) into args[1...], then the type and the sub-anchor.
Term_layout::Tail finish_cell(Reader& r, Apply_chain& chain, [[maybe_unused]] std::size_t i) {
  Decoder& d = r.d;
  assert(chain.cells.size() == i + 1);
  const Apply_cell& cell = chain.cells.back();
  std::vector<t>& l = chain.args;
  Dec::cursor rest = cell.l.at(d);
  l.assign(static_cast<std::size_t>(rest.num_items) + 1, t(nullptr));
  for (std::size_t k = 1; k < l.size(); ++k) {
    Offset x = rest.off;
    Dec::consume(rest);
    read_sub_term_ahead(r, chain.ahead, x, &l[k]);
  }
  Dec::cursor args = cell.args.at(d);
  Dec::consume(args);
  Dec::cursor items = cell.items.at(d);
  Dec::consume(items);
  return read_tail(r, items);
}

// Makes the map's cells from the bottom up over the innermost term, each
// read to its end first (`finish_cell`); each term made (an argument, a
// cell) is looked up in the table while the next is read (`Read_ahead`).
// Returns the top one.
t build_up(Reader& r, Apply_chain& chain) {
  const state& st = r.st;
  Decoder& d = r.d;
  for (std::size_t i = chain.cells.size(); i-- > 0;) {
    // The cache's slots for a cell two above and the stretch below it,
    // where its arguments lie, and the entry it claimed.
    if (i >= map_cells_ahead) {
      d.cache.prefetch(chain.claims.off(i - map_cells_ahead));
      d.cache.prefetch(chain.claims.off(i - map_cells_ahead) - map_args_below);
    }
    if (i > map_claims_ahead) chain.claims.prefetch(i - map_claims_ahead);
    Term_layout::Tail tail = finish_cell(r, chain, i);
    r.settle();
    chain.args[0] = chain.inner;
    V::view v{V::Apply{std::move(chain.cells.back().f), std::move(chain.args)}};
    // The cell's record is done with: freed as the terms take memory.
    chain.cells.pop_back();
    if (i > 0 && st.tbl) {
      chain.ahead.defer(Unplaced::build(st, std::move(v), std::move(tail.ty), std::move(tail.sa)), chain.claims, i,
                        &chain.inner);
      continue;
    }
    t x = make(st, std::move(v), std::move(tail.ty), std::move(tail.sa));
    if (i > 0) chain.claims.fill(i, Dec::cache_traits<t>::store(d, x));
    chain.inner = std::move(x);
  }
  r.settle();
  return chain.inner;
}

// ---- Reading a chain ----
//
// A list's elements are all read on the way down, so its cells are made with
// no lookup in between and go into the table in batches (`List_maker`); a
// map's other arguments are read on the way up, between its cells, so each
// cell is read ahead of its lookup instead (`Read_ahead`).

// The list at o, whose cell there is a constructor term (`chain_form`).
t read_list_chain(Reader& r, Offset o) {
  List_chain chain(r, o);
  const Offset inner = walk_down(r, chain, o);
  r.settle();
  chain.inner = r.sub_term(inner);
  return build_up(r, chain);
}

// The map at o, whose cell there is an application (`chain_form`).
t read_apply_chain(Reader& r, Offset o) {
  Apply_chain chain(r, o);
  const Offset inner = walk_down(r, chain, o);
  if (chain.cells.size() >= keep_types_from_cells) chain.keep.start();
  read_sub_term_ahead(r, chain.ahead, inner, &chain.inner);
  return build_up(r, chain);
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

t Reader::sub_term(Offset o) {
  auto read = [this](Decoder&, Offset y) { return read_term(*this, y, read_plain); };
  // With a term pending, from o's target: past the pointers, nothing more
  // is charged.
  if (pending != nullptr) o = target(o).first;
  return Dec::cached_read(d, key, o, read);
}

}  // namespace

ser ser_of_braxel_impl(Decoder& d, Offset o) { return read_ser(d, o); }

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
  Term_layout::Tail tail = Term_layout::read_tail(d, c, read_type);
  return make(st, std::move(v), std::move(tail.ty), std::move(tail.sa));
}

t of_braxel(Decoder& d, Offset o) { return Dec::cached_read(d, term_cache_key(), o, Reference::of_braxel_impl); }

Scope::Scope() : saved_(std::move(of_braxel_ref)) { of_braxel_ref = &Reference::of_braxel; }
Scope::~Scope() { of_braxel_ref = std::move(saved_); }

std::uint64_t cache_key_id() { return term_cache_key().id(); }

}  // namespace Reference

}  // namespace orvanex::api::mir::Term
