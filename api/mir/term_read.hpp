// What the MIR term's two sources share, private to them (not installed):
// term.cpp holds the term itself (views, making, hashing, printing, writing),
// term_read.cpp its readers, which open with a map of their types.
//
// The readers make terms as `make` does, but in steps of their own (a node
// built now and looked up later, a list's cells stored in batches), through
// the hash-consing pieces below; the writer and the readers go by one layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "api/mir/term.hpp"

namespace orvanex::api::mir::Term {

// ---- Hash-consing (term.cpp) ----

using symbol = applied<Type::t>;

inline const V::view::variant& alt_of(const V::view& v) { return static_cast<const V::view::variant&>(v); }

// The structural hash a term of these parts is stored under (its node's
// `Merkle`); the second form where one symbol's hash is known already (a
// list's cells share their symbol, `known`, kept with the state).
std::uint64_t table_hash(const V::view& v, const Type::t& ty, const Sub_anchor::t* sa);
std::uint64_t table_hash(const V::view& v, const Type::t& ty, const Sub_anchor::t* sa, const symbol* known,
                         std::int64_t known_hash);
inline std::uint64_t table_hash(const V::view& v, const Type::t& ty, const std::optional<Sub_anchor::t>& sa) {
  return table_hash(v, ty, sa ? &*sa : nullptr);
}
// Whether the stored node n is the term of these parts, as the table compares
// (constants by their bits).  Where the parts on both sides are of one state
// (as a read's are), sub-terms and types compare by identity, without going
// down into them: the comparison cannot fail.
bool table_equal(const node& n, const V::view& v, const Type::t& ty, const Sub_anchor::t* sa);

// A term about to be stored in st keeps its parts with the state: a symbol
// (`keep_symbol`), the symbol and the list of sub-terms its view owns
// (`keep_symbols`), its sub-anchor in the process's store, noted with the
// state's nodes so that it goes with them (`keep_sub_anchor`).
const symbol* keep_symbol(const state& st, symbol s);
void keep_symbols(const state& st, V::view& v);
sub_anchor_ref store_sub_anchor(const state& st, Sub_anchor::t& sa);
inline sub_anchor_ref keep_sub_anchor(const state& st, std::optional<Sub_anchor::t>& sa) {
  return sa ? store_sub_anchor(st, *sa) : sub_anchor_ref();
}

// ---- The codec (term_read.cpp) ----

// A term's array: its view, its type, then its sub-anchor (a list of none
// or one).  The writer and every reader go by this.
struct Term_layout {
  static constexpr std::size_t view = 0;
  static constexpr std::size_t type = 1;
  static constexpr std::size_t sub_anchor = 2;
  static constexpr std::int64_t size = 3;

  // What comes after the view, read from c (at the type) as the term codec
  // reads it, the type by read_type.
  struct Tail {
    Type::t ty;
    std::optional<Sub_anchor::t> sa;
  };
  template <class Read_type>
  static Tail read_tail(Decoder& d, orvanekit::braxel::Decode::cursor& c, const Read_type& read_type) {
    Type::t ty = detail::take(c, [&](Offset x) { return read_type(d, x); });
    auto sa = detail::take(c, [&](Offset x) {
      return detail::option_at(d, x, [](Decoder& dd, Offset y) { return Sub_anchor::of_braxel(dd, y); });
    });
    return Tail{std::move(ty), std::move(sa)};
  }
};

// The key terms are cached under in the decode cache.
inline const orvanekit::braxel::Decode::cache_key<t>& term_cache_key() {
  static const auto k = orvanekit::braxel::Decode::create_cache_key<t>();
  return k;
}

ser ser_of_braxel_impl(Decoder& d, Offset o);

}  // namespace orvanex::api::mir::Term
