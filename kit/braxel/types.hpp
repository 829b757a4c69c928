// Definitions shared by the braxel reader and writer: offsets, slices, the
// codec error, and the layout of header bytes.
//
// A braxel buffer is a sequence of values written children first; each value
// starts with a header byte whose high nibble is its kind and whose low nibble
// is a small number (or 15, meaning "15 + the LEB128 varint that follows").
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "kit/bytes/byte_slice.hpp"
#include "kit/common/exn.hpp"

namespace orvanekit::braxel {

namespace Types {

// A byte position in one braxel buffer.
using offset = std::int64_t;

// An offset tagged with the type of the value stored there (for the type
// checker only; represented as the bare offset).
template <class T>
struct offset_for {
  offset off = 0;
  friend bool operator==(const offset_for&, const offset_for&) = default;
  friend auto operator<=>(const offset_for&, const offset_for&) = default;
};

// Byte slices as the format hands them around.
using slice = bytes::Byte_slice::t;

// The codec error: bad braxel data.  Printed `Orvanekit_braxel__Types.Error("...")`.
using Error = common::Braxel_error;

// "%d"
void pp_offset(pp::Formatter& f, const offset& o);
std::string show_offset(offset o);
// "(Types.Offset_for %d)" in a box of indentation 2.
void pp_offset_for_raw(pp::Formatter& f, const offset& o);
template <class T>
void pp_offset_for(pp::Formatter& f, const offset_for<T>& o) {
  pp_offset_for_raw(f, o.off);
}
inline void pp_slice(pp::Formatter& f, const slice& s) { bytes::Byte_slice::pp(f, s); }
// "(Types.Offset_for %d)"
std::string show_offset_for_raw(offset o);
template <class T>
std::string show_offset_for(offset_for<T> o) {
  return show_offset_for_raw(o.off);
}

}  // namespace Types

// The values complete in their own bytes, as both the reader (`Decode::value`)
// and the writer (`Immediate::t`) hold them.  Each side puts these structs in
// its own variant beside the forms only it has.
namespace Scalar {
struct Null {};
struct True {};
struct False {};
struct Int {
  std::int64_t v;
};
// A float; the writer stores it in 8 bytes.
struct Float {
  double v;
};
struct String {
  Types::slice s;
};
struct Blob {
  Types::slice s;
};
// A reference kept as data: the reader gets the target offset back.
struct Ref {
  Types::offset off;
};
// Stands for the value at the target offset.
struct Pointer {
  Types::offset off;
};
struct Cstor0 {
  std::int64_t idx;
};

// "Null", "True", "False", "(Int 5L)", "(Float 1.5)", "(String <slice len=2>)",
// "(Blob <slice len=2>)", "(Ref 12)", "(Pointer 12)", "(Cstor0 3)"; the boxed
// forms have indentation 2.
void pp(pp::Formatter& f, const Null&);
void pp(pp::Formatter& f, const True&);
void pp(pp::Formatter& f, const False&);
void pp(pp::Formatter& f, const Int& x);
void pp(pp::Formatter& f, const Float& x);
void pp(pp::Formatter& f, const String& x);
void pp(pp::Formatter& f, const Blob& x);
void pp(pp::Formatter& f, const Ref& x);
void pp(pp::Formatter& f, const Pointer& x);
void pp(pp::Formatter& f, const Cstor0& x);
}  // namespace Scalar

// The kind of a value: the high nibble of its header byte.
enum class Header_kind : std::uint8_t {
  Special = 0,    // low 0 = false, 1 = true, 2 = null
  Int = 1,        // n is the value
  Neg_int = 2,    // the value is -1 - n
  Float = 3,      // low 0: 4-byte binary32, else 8-byte binary64, little-endian
  String = 4,     // n bytes of text follow
  Blob = 5,       // n bytes of raw data follow
  Array = 6,      // n items follow
  Dict = 7,       // 2n items follow: key, value, ...
  Tag = 8,        // tag number n, then one item
  Reserved9 = 9,  // never valid
  Cstor0 = 10,    // constructor index n, no argument
  Cstor1 = 11,    // constructor index n, then one item
  CstorN = 12,    // constructor index n, then a plain varint count c, then c items
  Reserved13 = 13,
  Ref = 14,      // a reference to the value at (own offset - n - 1), kept as data
  Pointer = 15,  // stands for the value at (own offset - n - 1)
};

namespace Header {
inline constexpr std::uint8_t False = 0x00;
inline constexpr std::uint8_t True = 0x01;
inline constexpr std::uint8_t Null = 0x02;
inline constexpr std::uint8_t Float32 = 0x30;
inline constexpr std::uint8_t Float64 = 0x31;
// A low nibble of 15 means the number is 15 + the varint after the header.
inline constexpr std::uint8_t Low_varint = 15;

constexpr std::uint8_t make(Header_kind k, std::uint8_t low) noexcept {
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(k) << 4) | (low & 0x0F));
}
constexpr Header_kind kind_of(std::uint8_t byte) noexcept { return static_cast<Header_kind>(byte >> 4); }
constexpr std::uint8_t low_of(std::uint8_t byte) noexcept { return byte & 0x0F; }
// Whether values of this kind are written in place inside their parent.
constexpr bool is_immediate(Header_kind k) noexcept {
  switch (k) {
    case Header_kind::Array:
    case Header_kind::Dict:
    case Header_kind::Tag:
    case Header_kind::Cstor1:
    case Header_kind::CstorN:
    case Header_kind::Reserved9:
    case Header_kind::Reserved13:
      return false;
    default:
      return true;
  }
}
}  // namespace Header

// The largest trailer byte a writer produces: the top value ends at most this
// many bytes before the trailer.
inline constexpr int max_trailer = 250;

// Raising the codec error.
namespace Common_ {
[[noreturn]] void fail(std::string message);
// printf-style: callers pass 64-bit integers with "%lld"/"%llx" and a cast.
[[noreturn]] void failf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
}  // namespace Common_

}  // namespace orvanekit::braxel
