/*
 * Issues cache key identities, unique in the process, from an atomic counter starting at 0.
 */
#include "kit/braxel/sharing.hpp"

namespace orvanekit::braxel::Encode::detail {

namespace {
std::atomic<std::int64_t> next_cache_key_id{0};
}

// Relaxed order is enough because fetch_add alone keeps each identity distinct.
std::int64_t fresh_cache_key_id() noexcept { return next_cache_key_id.fetch_add(1, std::memory_order_relaxed); }

}  // namespace orvanekit::braxel::Encode::detail
