/*
 * Checks at compile time that hashing the empty string yields the FNV basis cut to its low 62
 * bits.
 */
#include "api/base/hash.hpp"

namespace orvanex::api::Hash {

static_assert(hash_string("") == static_cast<std::int64_t>(detail::basis & detail::low62));

}  // namespace orvanex::api::Hash
