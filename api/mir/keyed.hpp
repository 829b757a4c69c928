// Pieces shared by the MIR value modules (Term, Type, Var): the function
// objects that key the standard containers on a value's own hash, equality and
// order, and what the decode cache keeps of a hash-consed value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvanex::api::mir::Keyed {

template <class T, std::int64_t (*Hash)(const T&)>
struct Hasher {
  std::size_t operator()(const T& x) const { return static_cast<std::size_t>(Hash(x)); }
};
template <class T, bool (*Eq)(const T&, const T&)>
struct Equal {
  bool operator()(const T& a, const T& b) const { return Eq(a, b); }
};
template <class T, int (*Compare)(const T&, const T&)>
struct Less {
  bool operator()(const T& a, const T& b) const { return Compare(a, b) < 0; }
};

// The decode cache keeps the value's node itself, so that a value read again
// is the same node.  Nodes live in their state's arena, which outlives the
// decoder: the cache holds a bare pointer.
template <class T, class Node>
struct Node_cache_traits {
  template <class Decoder>
  static const void* store(Decoder&, const T& v) {
    return static_cast<const void*>(v.get());
  }
  static T load(const void* p) { return T(static_cast<const Node*>(p)); }
};

}  // namespace orvanex::api::mir::Keyed
