/*
 * Implements the identifier set's codec, printer, equality, order and hash, and the Clique and
 * Void types built on it. The set is a std::set ordered by Uid::compare, so every walk over it
 * sees the elements in increasing order. Equality, comparison and hashing rely on that shared
 * order to pair the elements of two sets. Clique forwards each operation to the set functions, and
 * Void's operations only throw.
 */
#include "api/base/uid_set.hpp"

#include <mutex>
#include <vector>

#include "api/base/hash.hpp"
#include "kit/common/exn.hpp"
#include "kit/top/util.hpp"
#include "kit/derive/derive.hpp"

namespace orvanex::api::Uid_set {

namespace Dv = orvanekit::derive;
namespace Dec = orvanekit::braxel::Decode;
namespace Enc = orvanekit::braxel::Encode;

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/uid_set", 1)

Immediate to_braxel_impl(Encoder& e, const t& s) {
  std::vector<Immediate> items;
  items.reserve(s.size());
  // Iterating the std::set emits the items in increasing order, which is the only order this
  // writer produces.
  for (const Uid::t& u : s) items.push_back(Uid::to_braxel(e, u));
  return Enc::list(e, std::span<const Immediate>(items));
}

t of_braxel_impl(Decoder& d, Offset o) {
  Dec::cursor c = Dec::array(d, o);
  t out;
  // The cursor counts down the remaining items. Each item's offset is saved before `consume` moves
  // past it. `insert` ignores an element that compares equal to one already present.
  while (c.num_items > 0) {
    Offset at = c.off;
    Dec::consume(c);
    out.insert(Uid::of_braxel(d, at));
  }
  return out;
}

void pp(Formatter& f, const t& s) {
  f.printf("{@[%t@]}", [&](Formatter& ff) {
    orvanekit::Util::pp_iter(Uid::pp, ff, [&](auto&& yield) {
      for (const Uid::t& u : s) yield(u);
    });
  });
}

std::string show(const t& s) { return orvanekit::pp::show(pp, s); }

bool equal(const t& a, const t& b) {
  if (a.size() != b.size()) return false;
  // Both sets are sorted by the same order and have equal sizes, so a pairwise walk decides
  // equality. Uid::compare matches how the set itself judges duplicates.
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (Uid::compare(*i, *j) != 0) return false;
  return true;
}

int compare(const t& a, const t& b) {
  auto i = a.begin(), j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j) {
    int c = Uid::compare(*i, *j);
    if (c != 0) return c;
  }
  // For example, {a} against {a b}: `a` runs out first while `b` does not, giving -1. The reverse
  // call leaves the first loop with `j` exhausted and returns 1.
  if (i == a.end()) return j == b.end() ? 0 : -1;
  return 1;
}

std::int64_t hash(const t& s) {
  return Hash::hash_iter(&Uid::hash, [&](auto&& yield) {
    for (const Uid::t& u : s) yield(u);
  });
}

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Uid::init runs first, so the identifier's cells exist before this set's cells are filled.
    Uid::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api__Uid_set", "t", {}, Dv::tcstor("Uid.Set.t"))});
  });
}

}  // namespace orvanex::api::Uid_set

namespace orvanex::api::Clique {

namespace Dv = orvanekit::derive;

namespace {
// Clique's codec is the identifier set's codec unchanged. The cells defined below reach it through
// these two wrappers.
Immediate to_braxel_impl(Encoder& e, const t& s) { return Uid_set::to_braxel(e, s); }
t of_braxel_impl(Decoder& d, Offset o) { return Uid_set::of_braxel(d, o); }
}  // namespace

ORVANEKIT_DERIVE_CELLS_T(t, "src/core/clique", 1)

void pp(Formatter& f, const t& s) { Uid_set::pp(f, s); }
std::string show(const t& s) { return Uid_set::show(s); }
bool equal(const t& a, const t& b) { return Uid_set::equal(a, b); }

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    Uid_set::init();
    Dv::fill(codec_cell);
    Dv::declare({Dv::alias_decl("Orvanex_api__Clique", "t", {}, Dv::tcstor("Uid_set.t"))});
  });
}

}  // namespace orvanex::api::Clique

namespace orvanex::api::Void {

// `to_braxel` and `pp` need a value that cannot be constructed. `of_braxel` can be reached from a
// document and always throws its assertion failure.
Immediate to_braxel(Encoder&, const t&) { throw orvanekit::common::Assert_failure("src/core/void", 5, 2, 27); }
void pp(Formatter&, const t&) { throw orvanekit::common::Assert_failure("src/core/void", 11, 2, 27); }
t of_braxel(Decoder&, Offset) { throw orvanekit::common::Assert_failure("src/core/void", 8, 23, 35); }

}  // namespace orvanex::api::Void
