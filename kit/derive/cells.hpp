// Codec cells: the writer and reader of a type behind a mutable cell, so that
// start-up can put the bodies in (and wrap them with sharing caches) after
// the cells are defined.
//
// Until start-up fills them, the cells hold a placeholder that raises the
// assertion failure of a fixed source location.  A `Codec_cell` is the one
// definition of a type's cell pair: it is made from the two bodies and the
// placeholder's location, so a pair cannot be defined without the bodies that
// fill it, and filling takes no arguments that could be mismatched.  A
// `Codec_cells` is the two cells and their Codec_cell in one object, so that
// a module defines one variable for its pair:
//
//     Codec_cells<t> codec_cell{&to_braxel_impl, &of_braxel_impl, {"src/core/chash", 5}};
//     void init() { ... fill(codec_cell); ... }
//
// and its header declares it, its cells and the codec through them with
// ORVANEKIT_DERIVE_CODEC_T(t) (below; the source side is ORVANEKIT_DERIVE_CELLS
// of companions.hpp).
// This header needs only the codec, so the kit's lower modules use it too.
#pragma once

#include "kit/braxel/decode.hpp"
#include "kit/braxel/encode.hpp"

namespace orvanekit::derive {

using Encoder = braxel::Encode::t;
using Immediate = braxel::Immediate::t;
using Decoder = braxel::Decode::t;
using Offset = braxel::Types::offset;

template <class T>
using Writer_cell = braxel::Encode::writer<T>;
template <class T>
using Reader_cell = braxel::Decode::reader<T>;

// Whether a location text is written the way the system writes them: a
// source path without a file extension ("src/core/chash", not "src/core/chash.cpp").
constexpr bool is_location_text(const char* s) {
  const char* last_dot = nullptr;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p == '/') last_dot = nullptr;
    else if (*p == '.') last_dot = p;
  }
  return last_dot == nullptr;
}

// A location text checked where it is written: a placeholder cannot be given one with a file extension.
struct Location_text {
  const char* text;
  consteval Location_text(const char* s) : text(s) {
    if (!is_location_text(s)) throw "a location text has no file extension";
  }
};

// Raises Assert_failure(file, line, column, column + 5).
[[noreturn]] void placeholder_hit(const char* file, int line, int column);
// Raises Assert_failure(file, line, first, last).
[[noreturn]] void placeholder_hit(const char* file, int line, int first, int last);

template <class T>
Writer_cell<T> placeholder_writer(Location_text file, int line, int column = 2) {
  return [file = file.text, line, column](Encoder&, const T&) -> Immediate { placeholder_hit(file, line, column); };
}
template <class T>
Reader_cell<T> placeholder_reader(Location_text file, int line, int column = 2) {
  return [file = file.text, line, column](Decoder&, Offset) -> T { placeholder_hit(file, line, column); };
}

template <class T>
void fill_cells(Writer_cell<T>& w, Reader_cell<T>& r, Immediate (*to_impl)(Encoder&, const T&),
                T (*of_impl)(Decoder&, Offset)) {
  w = to_impl;
  r = of_impl;
}

// Where a cell's placeholder points: a location text, a line and the
// characters `first`-`last` (by default `column`-`column + 5`, column 2).
struct Placeholder_at {
  const char* file;
  int line;
  int first;
  int last;
  consteval Placeholder_at(Location_text f, int l, int column = 2)
      : file(f.text), line(l), first(column), last(column + 5) {}
  consteval Placeholder_at(Location_text f, int l, int first_char, int last_char)
      : file(f.text), line(l), first(first_char), last(last_char) {}
};

// A type's writer and reader cells, made from the bodies that fill them.
// Making it puts the placeholders in the cells; `fill` puts the bodies in.
template <class T>
class Codec_cell {
 public:
  using Writer = Immediate (*)(Encoder&, const T&);
  using Reader = T (*)(Decoder&, Offset);

  Codec_cell(Writer_cell<T>& writer, Reader_cell<T>& reader, Writer to_impl, Reader of_impl, Placeholder_at at)
      : writer_(writer), reader_(reader), to_impl_(to_impl), of_impl_(of_impl), at_(at) {
    writer = [at](Encoder&, const T&) -> Immediate { placeholder_hit(at.file, at.line, at.first, at.last); };
    reader = [at](Decoder&, Offset) -> T { placeholder_hit(at.file, at.line, at.first, at.last); };
  }
  Codec_cell(const Codec_cell&) = delete;
  Codec_cell& operator=(const Codec_cell&) = delete;

  // Puts the bodies in the cells (replacing whatever they hold).
  void fill() const {
    writer_ = to_impl_;
    reader_ = of_impl_;
  }
  Writer_cell<T>& writer() const { return writer_; }
  Reader_cell<T>& reader() const { return reader_; }
  const Placeholder_at& placeholder() const { return at_; }

 private:
  Writer_cell<T>& writer_;
  Reader_cell<T>& reader_;
  Writer to_impl_;
  Reader of_impl_;
  Placeholder_at at_;
};

// A type's writer and reader cells, held here, with the Codec_cell that
// binds them to their bodies.  Making it puts the placeholders in the cells
// (they are made before the Codec_cell); `fill` puts the bodies in.
template <class T>
class Codec_cells {
 public:
  using Writer = typename Codec_cell<T>::Writer;
  using Reader = typename Codec_cell<T>::Reader;

  Codec_cells(Writer to_impl, Reader of_impl, Placeholder_at at) : codec_(writer, reader, to_impl, of_impl, at) {}
  Codec_cells(const Codec_cells&) = delete;
  Codec_cells& operator=(const Codec_cells&) = delete;

  Writer_cell<T> writer;
  Reader_cell<T> reader;

  void fill() const { codec_.fill(); }
  const Codec_cell<T>& codec() const { return codec_; }

 private:
  Codec_cell<T> codec_;
};

// Fills every given cell pair, in order.
template <class... T>
void fill(const Codec_cell<T>&... cells) {
  (cells.fill(), ...);
}
template <class... T>
void fill(const Codec_cells<T>&... cells) {
  (cells.fill(), ...);
}

}  // namespace orvanekit::derive

// In a header, the codec of T through its cells: the object CELL holding them
// (defined in the source file, by ORVANEKIT_DERIVE_CELLS of companions.hpp),
// the cells TO_REF / OF_REF as references into it, and the writer TO and the
// reader OF through them.  The bodies the cells are bound to are declared
// apart: a module names them as it likes.
//     ORVANEKIT_DERIVE_CODEC(kind)    // kind_codec_cell, kind_to_braxel_ref, kind_of_braxel_ref,
//                                     // kind_to_braxel, kind_of_braxel
//     ORVANEKIT_DERIVE_CODEC_T(t)     // codec_cell, to_braxel_ref, ..., of_braxel
#define ORVANEKIT_DERIVE_CODEC_(T, TO, OF, TO_REF, OF_REF, CELL)                                               \
  extern ::orvanekit::derive::Codec_cells<T> CELL;                                                             \
  inline constexpr ::orvanekit::derive::Writer_cell<T>& TO_REF = CELL.writer;                                  \
  inline constexpr ::orvanekit::derive::Reader_cell<T>& OF_REF = CELL.reader;                                  \
  inline ::orvanekit::derive::Immediate TO(::orvanekit::derive::Encoder& e, const T& v) { return TO_REF(e, v); } \
  inline T OF(::orvanekit::derive::Decoder& d, ::orvanekit::derive::Offset o) { return OF_REF(d, o); }
#define ORVANEKIT_DERIVE_CODEC(T)                                                                              \
  ORVANEKIT_DERIVE_CODEC_(T, T##_to_braxel, T##_of_braxel, T##_to_braxel_ref, T##_of_braxel_ref, T##_codec_cell)
#define ORVANEKIT_DERIVE_CODEC_T(T)                                                                            \
  ORVANEKIT_DERIVE_CODEC_(T, to_braxel, of_braxel, to_braxel_ref, of_braxel_ref, codec_cell)
