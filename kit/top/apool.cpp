/*
 * Out-of-line failure that `create` raises when max_size is below init_size.
 */
#include "kit/top/apool.hpp"

namespace orvanekit::Apool {

void fail_sizes() { common::invalid_arg("apool: max_size < init_size"); }

}  // namespace orvanekit::Apool
