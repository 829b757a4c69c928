// The artifact intake: from the parsed artifact document (a JSON value, or a
// YAML value read by Yaml_reader into the same tree) to the decoded payload
// the converters need.
//
// A document is an object (mapping) whose members "kind", "data" and
// "api_version" are strings; other members are ignored and the first
// occurrence of a repeated key counts.  The members are read in the order
// kind, data, api_version, all three before the kind name is looked up.
//
// Each operation takes a debug flag (off by default); with it on, the
// operation prints its progress lines on standard output.
//
// Every failure is raised to the caller; a kind text that names no artifact
// kind raises `Unknown_kind`, before the data is looked at.
#pragma once

#include <string_view>

#include "api/artifact/artifact.hpp"
#include "kit/common/exn.hpp"
#include "kit/json/json.hpp"

namespace orvanex::codegen::Art_utils {

namespace Artifact = orvanex::api::artifact::Artifact;

// A kind text that names no artifact kind.  The message is the lookup's
// ("Unknown artifact kind: \"Mir.Model\""); the command reports it as
// "Error parsing kind: <message>".  Written `Unknown_kind("...")`.  Not a
// `Failure`: handlers that word a `Failure` their own way ("Error parsing
// input: ...") must not take it for one.
class Unknown_kind : public orvanekit::common::Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override;
};

// The (data text, kind text) of a document.  Both view strings held by the
// document's value tree and are valid while it lives.
struct art_data {
  std::string_view data;
  std::string_view kind;
};

// The three members of a JSON object.  A value that is not an object raises
// Json_type_error "Can't get member 'kind' of non-object type <type>"; a member
// that is absent or not a string raises Json_type_error "Expected string, got
// <type>".  Debug line: "API Version: %s\n".
art_data json_to_art_data(const orvanekit::json::t& doc, bool debug = false);

// The three members of a YAML mapping.  A value that is not a mapping raises
// Failure "Expected YAML mapping (object)"; a member that is absent or not a
// string raises Failure "Missing or invalid field: <key>".  Debug lines:
// "Kind: %s\n", "API Version: %s\n".
art_data yaml_to_art(const orvanekit::json::t& doc, bool debug = false);

// Looks the kind up (a text that names none raises `Unknown_kind`), decodes
// the standard Base64 text (padding required) and reads the kind's payload
// from the bytes' top value.  The artifact's storage is empty.  Debug lines: "Parsed kind successfully\n", "Decoded %d bytes from
// base64\n", "\nSuccessfully decoded artifact\n".
Artifact::t art_data_to_art(std::string_view data, std::string_view kind, bool debug = false);

// `art_data_to_art`, then the payload of the named kind; an artifact of any
// other kind, decoded in full, raises Failure "Error: artifact is not a model".
// When data and kind lie in `document` (the text they were found in), the
// document is released as soon as the data is decoded from Base64, so that a
// large document and its decoded artifact are not held at once.
Artifact::payload<Artifact::kind::model> art_data_to_model(std::string_view data, std::string_view kind,
                                                           bool debug = false, std::string* document = nullptr);
Artifact::payload<Artifact::kind::fun_decomp> art_data_to_fun_decomp(std::string_view data,
                                                                     std::string_view kind, bool debug = false,
                                                                     std::string* document = nullptr);
Artifact::payload<Artifact::kind::decl> art_data_to_decl(std::string_view data, std::string_view kind,
                                                         bool debug = false, std::string* document = nullptr);

// The document's art data, then the payload of the named kind.
Artifact::payload<Artifact::kind::model> json_to_model(const orvanekit::json::t& doc, bool debug = false);
Artifact::payload<Artifact::kind::fun_decomp> json_to_fun_decomp(const orvanekit::json::t& doc,
                                                                 bool debug = false);
Artifact::payload<Artifact::kind::decl> json_to_decl(const orvanekit::json::t& doc, bool debug = false);
Artifact::payload<Artifact::kind::model> yaml_to_model(const orvanekit::json::t& doc, bool debug = false);
Artifact::payload<Artifact::kind::fun_decomp> yaml_to_fun_decomp(const orvanekit::json::t& doc,
                                                                 bool debug = false);
Artifact::payload<Artifact::kind::decl> yaml_to_decl(const orvanekit::json::t& doc, bool debug = false);

}  // namespace orvanex::codegen::Art_utils
