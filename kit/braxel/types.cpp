/*
 * Prints offsets and scalar values through the formatter's box notation, and raises the codec
 * error, formatting printf-style messages of any length.
 */
#include "kit/braxel/types.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace orvanekit::braxel {

namespace Types {
void pp_offset(pp::Formatter& f, const offset& o) { f.printf("%d", o); }
std::string show_offset(offset o) { return std::to_string(o); }
void pp_offset_for_raw(pp::Formatter& f, const offset& o) { f.printf("(@[<2>Types.Offset_for@ %d@])", o); }
std::string show_offset_for_raw(offset o) { return pp::show(pp_offset_for_raw, o); }
}  // namespace Types

namespace Scalar {
void pp(pp::Formatter& f, const Null&) { f.string("Null"); }
void pp(pp::Formatter& f, const True&) { f.string("True"); }
void pp(pp::Formatter& f, const False&) { f.string("False"); }
void pp(pp::Formatter& f, const Int& x) { f.printf("(@[<2>Int@ %LdL@])", x.v); }
void pp(pp::Formatter& f, const Float& x) { f.printf("(@[<2>Float@ %F@])", x.v); }
void pp(pp::Formatter& f, const String& x) { f.printf("(@[<2>String@ %a@])", Types::pp_slice, x.s); }
void pp(pp::Formatter& f, const Blob& x) { f.printf("(@[<2>Blob@ %a@])", Types::pp_slice, x.s); }
void pp(pp::Formatter& f, const Ref& x) { f.printf("(@[<2>Ref@ %d@])", x.off); }
void pp(pp::Formatter& f, const Pointer& x) { f.printf("(@[<2>Pointer@ %d@])", x.off); }
void pp(pp::Formatter& f, const Cstor0& x) { f.printf("(@[<2>Cstor0@ %d@])", x.idx); }
}  // namespace Scalar

namespace Common_ {
// Every failure of the codec leaves through this throw of Types::Error.
void fail(std::string message) { throw Types::Error(std::move(message)); }

void failf(const char* fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The copy is needed because the first vsnprintf consumes ap, and a message that does not fit
  // must be formatted a second time.
  va_copy(ap2, ap);
  // vsnprintf returns the full length the message needs, even when it truncates into small.
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string msg;
  if (n < 0) {
    // On an encoding error the unformatted pattern becomes the message.
    msg = fmt;
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    msg.assign(small, static_cast<std::size_t>(n));
  } else {
    // E.g. a 300-character message gives n = 300, and a 301-byte buffer holds it plus the
    // terminator.
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    msg.assign(big.data(), static_cast<std::size_t>(n));
  }
  // ap2 is ended on every path, including those that never used it.
  va_end(ap2);
  throw Types::Error(std::move(msg));
}
}  // namespace Common_

}  // namespace orvanekit::braxel
