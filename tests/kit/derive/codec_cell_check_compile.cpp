// A codec cell is made from its bodies and a checked location: this file compiles as it stands, and fails with
// -DBAD_LOCATION (a location text with a file extension) or -DNO_BODIES (a cell pair without the bodies).
#include "kit/derive/cells.hpp"

namespace Dv = orvanekit::derive;

Dv::Immediate write_int(Dv::Encoder&, const int&);
int read_int(Dv::Decoder&, Dv::Offset);

Dv::Writer_cell<int> to_ref;
Dv::Reader_cell<int> of_ref;

#if defined(BAD_LOCATION)
const Dv::Codec_cell<int> cell{to_ref, of_ref, &write_int, &read_int, {"src/lib/mir/term.cpp", 1}};
#elif defined(NO_BODIES)
const Dv::Codec_cell<int> cell{to_ref, of_ref, {"src/lib/mir/term", 1}};
#else
const Dv::Codec_cell<int> cell{to_ref, of_ref, &write_int, &read_int, {"src/lib/mir/term", 1, 0}};
#endif

int main() {
  Dv::fill(cell);
  return 0;
}
