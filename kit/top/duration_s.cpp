/*
 * Durations in seconds get a printer and a text form through the shared Util formatters. They also
 * get a braxel codec that writes and reads them as float immediates, and `init` installs that
 * codec into its cells.
 */
#include "kit/top/duration_s.hpp"

#include "kit/common/exn.hpp"
#include "kit/derive/cells.hpp"
#include "kit/top/util.hpp"

namespace orvanekit::Duration_s {

void pp(pp::Formatter& f, const t& d) { Util::pp_duration_s(f, d); }
std::string show(t d) { return Util::format_duration_s(d); }

namespace {
braxel::Encode::immediate float_to_braxel(braxel::Encode::t&, const t& d) { return braxel::Immediate::float_(d); }
t float_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) { return braxel::Decode::float_(d, o); }
}  // namespace

// The codec cells, placeholders until init() fills them.
derive::Codec_cells<t> codec_cell{&float_to_braxel, &float_of_braxel, {"src/core/duration_s", 3, 42, 54}};

void init() {
  derive::fill(codec_cell);
}

}  // namespace orvanekit::Duration_s
