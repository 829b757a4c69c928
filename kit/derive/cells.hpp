// Codec cells: the writer and reader of a type behind a mutable cell, so that
// start-up can put the bodies in (and wrap them with sharing caches) after
// the cells are defined.
//
// Until start-up fills them, the cells hold a placeholder that raises the
// assertion failure of a fixed source location.  A `Codec_cell` is the one
// definition of a type's cell pair: it is made from the two bodies and the
// placeholder's location, so a pair cannot be defined without the bodies that
// fill it, and filling takes no arguments that could be mismatched:
//
//     Writer_cell<t> to_braxel_ref;
//     Reader_cell<t> of_braxel_ref;
//     const Codec_cell<t> codec_cell{to_braxel_ref, of_braxel_ref, &to_braxel_impl, &of_braxel_impl,
//                                    {"src/core/chash", 5}};
//     void init() { ... fill(codec_cell); ... }
//
// (companions.hpp writes such definitions with ORVANEKIT_DERIVE_CELLS).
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

// Fills every given cell pair, in order.
template <class... T>
void fill(const Codec_cell<T>&... cells) {
  (cells.fill(), ...);
}

}  // namespace orvanekit::derive
