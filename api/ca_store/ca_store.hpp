// The content-addressed store library: keys, store writers and readers,
// named codecs and typed pointers.
#pragma once

#include "api/ca_store/ca_codec.hpp"
#include "api/ca_store/ca_ptr.hpp"
#include "api/ca_store/common_cstore_.hpp"
#include "api/ca_store/key.hpp"
#include "api/ca_store/reader.hpp"
#include "api/ca_store/writer.hpp"

namespace orvanex::api::ca_store {

// Start-up of the library's modules in order (keys, then pointers); idempotent.
void init();

}  // namespace orvanex::api::ca_store
