/*
 * Checks the text each exception renders through to_string and what(), the escaping of bytes in
 * quoted messages, and how standard exceptions are rendered by exn_to_string.
 */
#include "kit/common/exn.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "kit/pp/escape.hpp"

namespace oc = orvanekit::common;
namespace pp = orvanekit::pp;

TEST(Exn, HandlerTexts) {
  EXPECT_EQ(oc::Failure("boom").to_string(), "Failure(\"boom\")");
  EXPECT_EQ(oc::Invalid_argument("Malformed input").to_string(), "Invalid_argument(\"Malformed input\")");
  // The message is quoted with its quotes escaped as \" and its newline as \n.
  EXPECT_EQ(oc::Braxel_error("bad \"x\"\n").to_string(),
            "Orvanekit_braxel__Types.Error(\"bad \\\"x\\\"\\n\")");
  EXPECT_EQ(oc::Not_found().to_string(), "Not_found");
  EXPECT_EQ(oc::Stack_overflow().to_string(), "Stack overflow");
  EXPECT_EQ(oc::Out_of_memory().to_string(), "Out of memory");
  EXPECT_EQ(oc::Assert_failure("src/braxel/decode", 567, 2, 8).to_string(),
            "File \"src/braxel/decode\", line 567, characters 2-8: Assertion failed");
}

TEST(Exn, EscapedBytes) {
  EXPECT_EQ(pp::escaped_string(std::string("a\tb\rc\bd\\", 8)), "a\\tb\\rc\\bd\\\\");
  // Bytes that need escaping without a short form become a backslash and three decimal digits:
  // 0x01 is \001, 0x7f is \127, 0xc3 is \195 and 0xa9 is \169.
  EXPECT_EQ(pp::escaped_string(std::string("\x01\x7f\xc3\xa9", 4)), "\\001\\127\\195\\169");
  EXPECT_EQ(pp::quoted_string(""), "\"\"");
}

TEST(Exn, ForeignExceptions) {
  EXPECT_EQ(oc::exn_to_string(std::bad_alloc()), "Out of memory");
  // A std::runtime_error is rendered as a Failure carrying its what() text, and std::bad_alloc as
  // Out of memory.
  EXPECT_EQ(oc::exn_to_string(std::runtime_error("x")), "Failure(\"x\")");
  oc::Invalid_argument e("y");
  const std::exception& base = e;
  // what() through the std::exception base gives the same text as to_string.
  EXPECT_STREQ(base.what(), "Invalid_argument(\"y\")");
}
