// Compiled by the build's tests, not linked: with BAD_FORMAT defined it must
// fail to compile (a literal format is checked against its arguments at
// compile time); without it, it must compile.
#include "kit/pp/pp.hpp"

namespace pp = orvanekit::pp;

std::string good() { return pp::spf("@[<hov 2>%d@ %s@]", 1, "x"); }

#if BAD_FORMAT == 1
std::string bad() { return pp::spf("%d", "not a number"); }
#elif BAD_FORMAT == 2
std::string bad() { return pp::spf("@q"); }
#elif BAD_FORMAT == 3
std::string bad() { return pp::spf("%d %d", 1); }
#elif BAD_FORMAT == 4
std::string bad() { return pp::spf("%s", "a", "b"); }
#elif BAD_FORMAT == 5
std::string bad() { return pp::spf("@[<hvv 2>"); }
#endif
