/*
 * Defines each error-kind constant from its stringified name, and builds the ordered list of all
 * kinds once, on the first call to `all`.
 */
#include "api/base/error_kinds.hpp"

namespace orvanex::api::Error_kinds {

#define ORVANEX_API_ERROR_KIND_DEF(name) const kind name{#name};
ORVANEX_API_ERROR_KINDS(ORVANEX_API_ERROR_KIND_DEF)
#undef ORVANEX_API_ERROR_KIND_DEF

const std::vector<kind>& all() {
#define ORVANEX_API_ERROR_KIND_ITEM(name) kind{#name},
  // The list is built from the names' text rather than from the constants, so it does not depend
  // on the order in which namespace-scope constants in other files are initialized.
  static const std::vector<kind> kinds{ORVANEX_API_ERROR_KINDS(ORVANEX_API_ERROR_KIND_ITEM)};
#undef ORVANEX_API_ERROR_KIND_ITEM
  return kinds;
}

// The body is empty.
void init() {}

}  // namespace orvanex::api::Error_kinds
