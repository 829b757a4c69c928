// Helpers shared by the test suites: committed files of the source tree, bytes as hexadecimal text, braxel round
// trips, the texts of the failures a call raises, and Base64 for documents made in tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"
#include "kit/common/exn.hpp"

namespace orvanex_test {

// The bytes of the committed file `relative` (say "tests/fixtures/mir/term_int.bin") of the source tree: the one
// named by the environment variable ORVANEX_SOURCE_DIR when it is set (ctest sets it), else the one the tests were
// built from. A file that cannot be read raises std::runtime_error "missing file PATH", so that a renamed fixture
// fails its test instead of passing as empty bytes.
std::string source_file(std::string_view relative);

enum class Hex_case { lower, upper };

// The bytes as hex pairs, `sep` between two pairs: hex("\x62\x15", Hex_case::lower, " ") is "62 15".
std::string hex(std::string_view bytes, Hex_case letters = Hex_case::lower, std::string_view sep = "");

// "62 15 42" -> the three bytes; anything but hex digits is ignored.
std::string unhex(std::string_view text);

// `s` repeated `n` times.
std::string rep(std::string_view s, int n);

// A printed block as it comes out inside a box indented `by` more: every line but the first moved right by `by`
// blanks (the first line goes where the enclosing text puts it). shifted("{ a;\n  b }", 3) is "{ a;\n     b }".
std::string shifted(std::string_view block, int by);

// Base64 with padding, and its inverse (which skips anything that is not a Base64 digit).
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

// The finalised bytes of one value, written by `w`.
template <class W, class T>
std::string encode(const W& w, const T& v) {
  return orvanekit::braxel::Encode::encode_to_string(w, v);
}

// The value that `reader` reads from the bytes `s`.
template <class R>
auto decode(const R& reader, std::string s) {
  return orvanekit::braxel::Decode::decode_string(reader, std::move(s));
}

// The message of the `E` raised by `f` (its `message()`, or `what()` for other exceptions), or `none` when `f`
// returns normally. Any other exception passes through.
template <class E, class F>
std::string failure_text(F&& f, std::string_view none = "<no error>") {
  try {
    std::forward<F>(f)();
  } catch (const E& e) {
    if constexpr (requires { e.message(); })
      return std::string(e.message());
    else
      return e.what();
  }
  return std::string(none);
}

// As `failure_text`, with any other exception's text as "<other error: WHAT>" instead of passing it through.
template <class E, class F>
std::string failure_or_other(F&& f, std::string_view none = "<no error>") {
  try {
    return failure_text<E>(std::forward<F>(f), none);
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
}

// The message of the braxel codec error raised by `f`, or "<no error>".
template <class F>
std::string codec_error(F&& f) {
  return failure_text<orvanekit::common::Braxel_error>(std::forward<F>(f));
}

}  // namespace orvanex_test
