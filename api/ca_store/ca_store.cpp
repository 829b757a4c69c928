/*
 * Starts the store library: its log source first, then keys, then typed pointers.
 */
#include "api/ca_store/ca_store.hpp"

namespace orvanex::api::ca_store {

void init() {
  Common_cstore_::log_src();
  Key::init();
  Ca_ptr::init();
}

}  // namespace orvanex::api::ca_store
