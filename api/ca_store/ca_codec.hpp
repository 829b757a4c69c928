// The named codecs of the core vocabulary, published again by the store
// library so that its users need only this library.
#pragma once

#include "api/base/ca_codec.hpp"

namespace orvanex::api::ca_store::Ca_codec {

using ::orvanex::api::Ca_codec::t;
using ::orvanex::api::Ca_codec::unit;

using ::orvanex::api::Ca_codec::name;
using ::orvanex::api::Ca_codec::of_codec;
using ::orvanex::api::Ca_codec::encode_to_string;
using ::orvanex::api::Ca_codec::decode_string;

}  // namespace orvanex::api::ca_store::Ca_codec
