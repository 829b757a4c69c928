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

namespace Common_ {
void fail(std::string message) { throw Types::Error(std::move(message)); }

void failf(const char* fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string msg;
  if (n < 0) {
    msg = fmt;
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    msg.assign(small, static_cast<std::size_t>(n));
  } else {
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    msg.assign(big.data(), static_cast<std::size_t>(n));
  }
  va_end(ap2);
  throw Types::Error(std::move(msg));
}
}  // namespace Common_

}  // namespace orvanekit::braxel
