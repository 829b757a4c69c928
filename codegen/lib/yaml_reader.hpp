// Reading YAML text into the ordered value tree of the JSON module.
//
// Only the first document of the text is read; a text without a document
// (empty, or only comments) gives null.  Mappings become objects (every
// occurrence of a repeated key kept, in order; lookups find the first),
// sequences arrays, and scalars are resolved as follows:
//   - a scalar written in single or double quotes, or as a literal ("|") or
//     folded (">") block, without a tag, stays a string;
//   - every other scalar (plain, or carrying any tag) becomes, by its text:
//       null   "null" "Null" "NULL" "~" and the empty text
//       true   "y" "Y" "yes" "Yes" "YES" "true" "True" "TRUE" "on" "On" "ON"
//       false  "n" "N" "no" "No" "NO" "false" "False" "FALSE" "off" "Off" "OFF"
//       NaN    ".nan" ".NaN" ".NAN";  +inf ".inf";  -inf "-.inf"
//       a float when the text with its underscores removed reads completely
//       with the C library's strtod (decimal or hexadecimal, with strtod's own
//       spellings of infinity and NaN);
//       a string otherwise.
// There are no integers: "12" is the float 12.0.  A mapping key must be a
// scalar and is taken as its text, unresolved.
//
// Failures raise orvanekit::common::Invalid_argument: anchors and aliases
// ("Anchors are not supported when serialising to JSON"), a mapping or
// sequence used as a key ("non-string key is not supported"), nesting deeper
// than the limit, and syntax errors (libyaml's description and the place).
#pragma once

#include <cstddef>
#include <string_view>

#include "kit/json/json.hpp"

namespace orvanex::codegen::Yaml_reader {

struct Read_options {
  // Deepest nesting of mappings and sequences accepted; one more level fails.
  std::size_t max_depth = 10000;
};

orvanekit::json::t of_string(std::string_view text, const Read_options& opts = {});

// The value of a plain (or tagged) scalar with this text, by the table above.
orvanekit::json::t resolve_scalar(std::string_view text);

// Whether a plain scalar with this text stays a string: the same answer as
// `resolve_scalar(text).is_string()`, without copying a long text first.
bool plain_scalar_is_string(std::string_view text);

// Whether every byte of s is one the quick look takes in a plain value:
// letters, digits and "+/=._-".  Several bytes are looked at side by side
// where the processor allows; `all_plain_bytes_plain` looks at them one by
// one, the form the other is checked against.
bool all_plain_bytes(std::string_view s);
bool all_plain_bytes_plain(std::string_view s);

// A quick look at a document for the string members of its root mapping,
// without libyaml.  True only when the text is certainly a document that
// `of_string` (with `opts`) reads without error into a mapping whose first
// member under each of the `n` keys is a string: the form the command sees in
// practice, lines of `key: value` at the left margin (a plain key; a plain,
// single-quoted or double-quoted value on the same line, without escapes,
// spaces in plain values, tabs, comments or bytes outside printable ASCII)
// ended by line feeds.  `values[i]` is then a view into `text` of that
// string.  False otherwise (nothing is raised): read the text with `of_string`.
bool find_plain_members(std::string_view text, const std::string_view* keys, std::string_view* values,
                        std::size_t n, const Read_options& opts = {});

}  // namespace orvanex::codegen::Yaml_reader
