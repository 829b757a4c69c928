// Base64 text forms of byte strings (RFC 4648).
//
// Two alphabets: the standard one ("A"-"Z", "a"-"z", "0"-"9", "+", "/") used for
// the artifact's "data" member, and the URL-safe one ("-" and "_" in place of "+"
// and "/") used for the text forms of content hashes.  Encoding writes the "="
// padding or not; decoding either requires the padding or accepts a text with
// or without it (a final group of two or three characters standing for one or
// two bytes).
//
// Decoding failures are `orvanekit::common::Invalid_argument` with one of two
// texts, chosen by this single rule, checked in this order:
//   1. "Malformed input": some character of the text is neither in the
//      alphabet nor "=".
//   2. "Wrong padding": the shape of the text is wrong: with padding required,
//      its length is not a multiple of 4; in either mode, a "=" stands anywhere
//      but in the last one or two places of the final group of four, or the
//      final group holds a single character (which can stand for no byte).
//   3. "Malformed input": the last character before the padding carries
//      non-zero bits below the last whole byte (the text is not the canonical
//      encoding of any byte string).
// The empty text decodes to no bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanex::api::Base64 {

enum class Alphabet : unsigned char {
  Standard,  // "+" and "/"
  Url_safe,  // "-" and "_"
};

// Encoding: whether to write the "=" padding.  Decoding: whether the padding
// is required (`Padded`) or optional (`Unpadded` accepts both forms).
enum class Padding : unsigned char {
  Padded,
  Unpadded,
};

// The length of the encoded text of `n` bytes.
std::size_t encoded_length(std::size_t n, Padding padding = Padding::Padded) noexcept;

// An upper bound on the bytes decoded from a text of `n` characters.
constexpr std::size_t decoded_length_bound(std::size_t n) noexcept { return (n + 3) / 4 * 3; }

std::string encode(std::string_view bytes, Alphabet alphabet = Alphabet::Standard,
                   Padding padding = Padding::Padded);

// Decodes `text`, raising Invalid_argument("Malformed input") or
// Invalid_argument("Wrong padding") by the rule above.
std::string decode(std::string_view text, Alphabet alphabet = Alphabet::Standard,
                   Padding padding = Padding::Padded);

// The same into caller-provided storage of at least decoded_length_bound(text.size())
// bytes; returns the number of bytes written.  On failure `out` holds garbage.
std::size_t decode_into(std::string_view text, unsigned char* out,
                        Alphabet alphabet = Alphabet::Standard, Padding padding = Padding::Padded);

// Shorthands for the two forms the system uses.
inline std::string decode_standard(std::string_view text) {
  return decode(text, Alphabet::Standard, Padding::Padded);
}
inline std::string encode_standard(std::string_view bytes) {
  return encode(bytes, Alphabet::Standard, Padding::Padded);
}

}  // namespace orvanex::api::Base64
