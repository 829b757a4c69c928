// Immediates: what every braxel writer hands back to its caller.
//
// An immediate is a value complete in its own bytes (null, booleans, integers,
// floats, strings, blobs, refs, pointers and constructors without arguments),
// which a parent compound stores in place as one of its items.  A writer of a
// compound writes the compound at once and returns the `Pointer` to it.
//
// `String` and `Blob` hold a slice over shared storage: making one copies
// nothing, and the bytes are copied into the buffer when the immediate is
// written.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "kit/braxel/types.hpp"

namespace orvanekit::pp {
class Formatter;
}

namespace orvanekit::braxel::Immediate {

using offset = Types::offset;
using slice = Types::slice;
using cstor_index = std::int64_t;

// One struct per constructor; `t::index()` follows this order.  All but
// `Float32` are the reader's structs too.
using Scalar::Null;
using Scalar::True;
using Scalar::False;
using Scalar::Int;
// A float written in 4 bytes (converted to single precision when written).
struct Float32 {
  double v;
};
// A float written in 8 bytes.
using Scalar::Float;
using Scalar::String;
using Scalar::Blob;
using Scalar::Ref;
using Scalar::Pointer;
using Scalar::Cstor0;

using t = std::variant<Null, True, False, Int, Float32, Float, String, Blob, Ref, Pointer, Cstor0>;

inline constinit const t null{Null{}};
inline t bool_(bool b) { return b ? t{True{}} : t{False{}}; }
inline t int_(std::int64_t i) { return Int{i}; }
inline t int64(std::int64_t i) { return Int{i}; }
inline t float32(double f) { return Float32{f}; }
inline t float_(double f) { return Float{f}; }
// The string's bytes are taken over, not copied.
inline t string(std::string s) { return String{bytes::Byte_slice::of_string(std::move(s))}; }
inline t string(const char* s) { return string(std::string(s)); }
inline t string_slice(slice s) { return String{std::move(s)}; }
inline t blob(std::string b) { return Blob{bytes::Byte_slice::of_string(std::move(b))}; }
inline t blob(bytes::Bytes b) { return Blob{bytes::Byte_slice::create(std::move(b))}; }
inline t blob_slice(slice s) { return Blob{std::move(s)}; }
inline t ref_(offset o) { return Ref{o}; }
template <class T>
t ref_for(Types::offset_for<T> o) {
  return Ref{o.off};
}
inline t pointer(offset o) { return Pointer{o}; }
inline t cstor0(cstor_index i) { return Cstor0{i}; }

inline bool is_pointer(const t& v) noexcept { return std::holds_alternative<Pointer>(v); }

// Same constructor and same contents (strings and blobs byte-wise, floats by
// their bits).
bool equal(const t& a, const t& b) noexcept;

// "Null", "(Int 5L)", "(Float32 1.5)", "(String <slice len=2>)", "(Pointer 12)", ...
void pp(::orvanekit::pp::Formatter& f, const t& v);
std::string show(const t& v);

}  // namespace orvanekit::braxel::Immediate
