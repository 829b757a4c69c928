/*
 * Turns an artifact document's "kind", "data" and "api_version" strings into a decoded payload.
 * json_to_art_data and yaml_to_art take the three strings out of a parsed tree and return views
 * into it. The art_data_to_* functions pass them to decode_art, which looks up the kind, decodes
 * the Base64 text into byte storage, can release the source document, attaches fresh term and type
 * states to a decoder and reads the payload from the entry point. extract then keeps the payload
 * only when it is of the requested kind and raises otherwise. The json_/yaml_ wrappers chain both
 * steps, with no document to release.
 */
#include "codegen/lib/art_utils.hpp"

#include <cstdio>
#include <string>

#include "api/base/base64.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/bytes/byte_slice.hpp"
#include "kit/common/exn.hpp"

namespace orvanex::codegen::Art_utils {

namespace json = orvanekit::json;
namespace Decode = orvanekit::braxel::Decode;
namespace Base64 = orvanex::api::Base64;
using Artifact::kind;

// The name reported for this exception, which sets it apart from a Failure.
const char* Unknown_kind::name() const noexcept { return "Unknown_kind"; }

namespace {

// printf of a line whose %s argument is a view (not NUL-terminated).
void debug_line(bool debug, const char* before, std::string_view s, const char* after) {
  // Returns before any output, so a run without debug never touches stdout here.
  if (!debug) return;
  std::fputs(before, stdout);
  // Written with an explicit length, because the view need not end in a NUL, as fputs would need.
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputs(after, stdout);
}

// The first member `key` of a YAML mapping, which must be a string.
std::string_view yaml_get_string(const json::t& doc, std::string_view key) {
  // find yields the first member with this key; an absent member or one that is not a string fails
  // with the key named.
  const json::t* v = doc.find(key);
  if (v == nullptr || !v->is_string())
    orvanekit::common::fail("Missing or invalid field: " + std::string(key));
  // The view points into `doc`'s own string and stays valid only while `doc` lives.
  return v->get_string();
}

// Declared here so that extract can call it; it is defined below the public readers.
Artifact::t decode_art(std::string_view data, std::string_view kind_text, bool debug, std::string* document);

template <kind K>
Artifact::payload<K> extract(std::string_view data, std::string_view kind_text, bool debug, std::string* document) {
  Artifact::t a = decode_art(data, kind_text, debug, document);
  // The artifact has already been decoded in full; a null pointer means its payload is of some
  // other kind.
  auto* p = std::get_if<Artifact::kind_index(K)>(&a.data);
  if (p == nullptr) orvanekit::common::fail("Error: artifact is not a model");
  // Moved out, because `a` is local and dies on return.
  return std::move(*p);
}

}  // namespace

art_data json_to_art_data(const json::t& doc, bool debug) {
  // The members are read in the order kind, data, api_version, and all three are checked before
  // the kind is looked up.
  const std::string& kind_text = json::to_string(json::member("kind", doc));
  const std::string& data = json::to_string(json::member("data", doc));
  const std::string& api_version = json::to_string(json::member("api_version", doc));
  debug_line(debug, "API Version: ", api_version, "\n");
  return art_data{data, kind_text};
}

art_data yaml_to_art(const json::t& doc, bool debug) {
  // Checked before any field, so a value that is not a mapping never gets as far as the key
  // lookups.
  if (!doc.is_assoc()) orvanekit::common::fail("Expected YAML mapping (object)");
  std::string_view kind_text = yaml_get_string(doc, "kind");
  std::string_view data = yaml_get_string(doc, "data");
  std::string_view api_version = yaml_get_string(doc, "api_version");
  debug_line(debug, "Kind: ", kind_text, "\n");
  debug_line(debug, "API Version: ", api_version, "\n");
  return art_data{data, kind_text};
}

namespace {

Artifact::t decode_art(std::string_view data, std::string_view kind_text, bool debug, std::string* document) {
  auto looked_up = Artifact::kind_of_string(kind_text);
  // An unknown kind raises Unknown_kind with the lookup's own message, before any Base64 is
  // decoded.
  if (const auto* err = std::get_if<orvanekit::braxel::Util::Error<std::string>>(&looked_up))
    throw Unknown_kind(err->value);
  const kind k = std::get<orvanekit::braxel::Util::Ok<Artifact::any_kind>>(looked_up).value.k;
  if (debug) std::fputs("Parsed kind successfully\n", stdout);

  // Decoded straight into the storage the decoder reads.
  orvanekit::bytes::Bytes storage =
      orvanekit::bytes::Bytes::create(static_cast<std::int64_t>(Base64::decoded_length_bound(data.size())));
  // `n` can be smaller than the bound used to size the storage (padding, for one), so only the
  // first `n` bytes are used from here on.
  const std::size_t n = Base64::decode_into(data, storage.data(), Base64::Alphabet::Standard,
                                            Base64::Padding::Padded);
  if (debug) std::printf("Decoded %zu bytes from base64\n", n);
  // data and kind_text may lie in the document: neither is used from here on.
  if (document != nullptr) std::string().swap(*document);

  // The reader is chosen by kind, so the bytes are read as that kind's payload.
  const Artifact::reader read = Artifact::of_braxel(k);
  // The slice covers the `n` decoded bytes, not the whole storage.
  Decode::t d = Decode::of_slice(orvanekit::bytes::Byte_slice::create(storage, 0, static_cast<std::int64_t>(n)));
  // A fresh term state (with its own type state), then a separate type state
  // attached after it: every type of the payload, the terms' types included,
  // is built in the separate type state.
  // Sized for about one term per 20 bytes of data, as large lists, maps and
  // decompositions have, so that a big table is not rebuilt (each rebuild
  // hashes every term again).
  const orvanex::api::mir::Term::state term_state = orvanex::api::mir::Term::create(n / 20);
  const orvanex::api::mir::Type::state type_state = orvanex::api::mir::Type::create();
  // Term state first, then type state: this order makes the separate type state the one that
  // builds every type, as the comment above says.
  orvanex::api::mir::Term::add_to_dec(d, term_state);
  orvanex::api::mir::Type::add_to_dec(d, type_state);
  const Decode::offset top = Decode::get_entrypoint(d);
  Artifact::any_payload payload = read(d, top);
  if (debug) std::fputs("\nSuccessfully decoded artifact\n", stdout);
  // The artifact's second member is left empty, which matches the header's "storage is empty".
  return Artifact::t{std::move(payload), {}};
}

}  // namespace

// Passes no document, so nothing is released and the views stay valid throughout.
Artifact::t art_data_to_art(std::string_view data, std::string_view kind_text, bool debug) {
  return decode_art(data, kind_text, debug, nullptr);
}

Artifact::payload<kind::model> art_data_to_model(std::string_view data, std::string_view kind_text, bool debug,
                                                 std::string* document) {
  return extract<kind::model>(data, kind_text, debug, document);
}
Artifact::payload<kind::fun_decomp> art_data_to_fun_decomp(std::string_view data, std::string_view kind_text,
                                                           bool debug, std::string* document) {
  return extract<kind::fun_decomp>(data, kind_text, debug, document);
}
Artifact::payload<kind::decl> art_data_to_decl(std::string_view data, std::string_view kind_text, bool debug,
                                               std::string* document) {
  return extract<kind::decl>(data, kind_text, debug, document);
}

Artifact::payload<kind::model> json_to_model(const json::t& doc, bool debug) {
  art_data a = json_to_art_data(doc, debug);
  // `doc` is still alive here, so the views in `a` are valid for the whole decode.
  return art_data_to_model(a.data, a.kind, debug);
}
Artifact::payload<kind::fun_decomp> json_to_fun_decomp(const json::t& doc, bool debug) {
  art_data a = json_to_art_data(doc, debug);
  return art_data_to_fun_decomp(a.data, a.kind, debug);
}
Artifact::payload<kind::decl> json_to_decl(const json::t& doc, bool debug) {
  art_data a = json_to_art_data(doc, debug);
  return art_data_to_decl(a.data, a.kind, debug);
}
Artifact::payload<kind::model> yaml_to_model(const json::t& doc, bool debug) {
  art_data a = yaml_to_art(doc, debug);
  return art_data_to_model(a.data, a.kind, debug);
}
Artifact::payload<kind::fun_decomp> yaml_to_fun_decomp(const json::t& doc, bool debug) {
  art_data a = yaml_to_art(doc, debug);
  return art_data_to_fun_decomp(a.data, a.kind, debug);
}
Artifact::payload<kind::decl> yaml_to_decl(const json::t& doc, bool debug) {
  art_data a = yaml_to_art(doc, debug);
  return art_data_to_decl(a.data, a.kind, debug);
}

}  // namespace orvanex::codegen::Art_utils
