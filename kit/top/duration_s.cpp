#include "kit/top/duration_s.hpp"

#include "kit/common/exn.hpp"
#include "kit/top/util.hpp"

namespace orvanekit::Duration_s {

void pp(pp::Formatter& f, const t& d) { Util::pp_duration_s(f, d); }
std::string show(t d) { return Util::format_duration_s(d); }

namespace {
[[noreturn]] void codec_not_ready() { throw common::Assert_failure("src/core/duration_s", 3, 42, 54); }
braxel::Encode::immediate float_to_braxel(braxel::Encode::t&, const t& d) { return braxel::Immediate::float_(d); }
t float_of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) { return braxel::Decode::float_(d, o); }
}  // namespace

braxel::Encode::writer<t> to_braxel_ref = [](braxel::Encode::t&, const t&) -> braxel::Encode::immediate {
  codec_not_ready();
};
braxel::Decode::reader<t> of_braxel_ref = [](braxel::Decode::t&, braxel::Decode::offset) -> t { codec_not_ready(); };

void init() {
  to_braxel_ref = float_to_braxel;
  of_braxel_ref = float_of_braxel;
}

}  // namespace orvanekit::Duration_s
