// Codec cells: placeholders pointing at their location until filled, then the bodies they were made from.
#include "kit/derive/cells.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kit/braxel/encode_immediate.hpp"
#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

namespace Dv = orvanekit::derive;
namespace Enc = orvanekit::braxel::Encode;
namespace Dec = orvanekit::braxel::Decode;
namespace Imm = orvanekit::braxel::Immediate;

using Cell = Dv::Codec_cell<std::int64_t>;

// Plain functions with exactly the Cell::Writer and Cell::Reader signatures: after fill, the tests
// read the cells' targets as those pointer types and compare them with &write_int and &read_int.
Dv::Immediate write_int(Dv::Encoder&, const std::int64_t& n) { return Imm::int64(n); }
std::int64_t read_int(Dv::Decoder& d, Dv::Offset o) { return Dec::int_truncate(d, o); }

// Runs `run` and returns the text of the Assert_failure it raises, as the support helper renders
// it; the checks below compare that text whole.
std::string failure_text(const std::function<void()>& run) {
  return orvanex_test::failure_text<orvanekit::common::Assert_failure>(run);
}

TEST(CodecCell, PlaceholderUntilFilledThenTheBodies) {
  // The location takes two, three or four numbers, and the expected texts show the result: file
  // and line alone give characters 2-7, a start of 0 gives 0-5, and a start of 0 with end 132
  // gives 0-132.
  struct Case {
    Dv::Placeholder_at at;
    const char* text;
  } cases[] = {
      {{"src/core/chash", 5}, "File \"src/core/chash\", line 5, characters 2-7: Assertion failed"},
      {{"src/lib/common/fun_def", 2, 0}, "File \"src/lib/common/fun_def\", line 2, characters 0-5: Assertion failed"},
      {{"src/log/log_level", 5, 0, 132}, "File \"src/log/log_level\", line 5, characters 0-132: Assertion failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Dv::Writer_cell<std::int64_t> w;
    Dv::Reader_cell<std::int64_t> r;
    // Until Dv::fill runs, a call through w or r must raise the assertion for this location.
    const Cell cell{w, r, &write_int, &read_int, c.at};
    Enc::t e = Enc::create();
    // A one-byte decoder only gives r something to be called with; the check expects the
    // placeholder failure.
    Dec::t d = Dec::of_string(std::string(1, '\0'));
    EXPECT_EQ(failure_text([&] { w(e, 1); }), c.text);
    EXPECT_EQ(failure_text([&] { r(d, 0); }), c.text);
    // writer() and reader() must return the very cells passed in, checked by address, since fill
    // works through them.
    EXPECT_EQ(&cell.writer(), &w);
    EXPECT_EQ(&cell.reader(), &r);

    Dv::fill(cell);
    // ASSERT stops the case before the dereference below when target<> finds no callable of
    // exactly that pointer type.
    ASSERT_NE(w.target<Cell::Writer>(), nullptr);
    ASSERT_NE(r.target<Cell::Reader>(), nullptr);
    EXPECT_EQ(*w.target<Cell::Writer>(), &write_int);
    EXPECT_EQ(*r.target<Cell::Reader>(), &read_int);
  }
}

// The one object that holds a pair: its own cells get the placeholders when it is made and the bodies when filled,
// and its Codec_cell is bound to them.
TEST(CodecCells, HoldsItsCellsPlaceholderUntilFilledThenTheBodies) {
  // Codec_cells owns its writer and reader members, and they start as placeholders for the given
  // location.
  Dv::Codec_cells<std::int64_t> cells{&write_int, &read_int, {"src/core/stat_time", 3}};
  const char* text = "File \"src/core/stat_time\", line 3, characters 2-7: Assertion failed";
  Enc::t e = Enc::create();
  Dec::t d = Dec::of_string(std::string(1, '\0'));
  EXPECT_EQ(failure_text([&] { cells.writer(e, 1); }), text);
  EXPECT_EQ(failure_text([&] { cells.reader(d, 0); }), text);
  EXPECT_EQ(&cells.codec().writer(), &cells.writer);
  EXPECT_EQ(&cells.codec().reader(), &cells.reader);
  EXPECT_EQ(cells.codec().placeholder().line, 3);

  Dv::fill(cells);
  ASSERT_NE(cells.writer.target<Cell::Writer>(), nullptr);
  ASSERT_NE(cells.reader.target<Cell::Reader>(), nullptr);
  EXPECT_EQ(*cells.writer.target<Cell::Writer>(), &write_int);
  EXPECT_EQ(*cells.reader.target<Cell::Reader>(), &read_int);
}

// The placeholders of a cell and of the older per-cell makers raise the same failure.
TEST(CodecCell, SamePlaceholderAsTheCellMakers) {
  Dv::Writer_cell<std::int64_t> w;
  Dv::Reader_cell<std::int64_t> r;
  const Cell cell{w, r, &write_int, &read_int, {"src/core/uid", 16}};
  auto old_w = Dv::placeholder_writer<std::int64_t>("src/core/uid", 16);
  auto old_r = Dv::placeholder_reader<std::int64_t>("src/core/uid", 16);
  Enc::t e = Enc::create();
  Dec::t d = Dec::of_string(std::string(1, '\0'));
  EXPECT_EQ(failure_text([&] { w(e, 0); }), failure_text([&] { old_w(e, 0); }));
  EXPECT_EQ(failure_text([&] { r(d, 0); }), failure_text([&] { old_r(d, 0); }));
}

}  // namespace
