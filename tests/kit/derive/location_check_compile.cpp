// Placeholder location texts are checked at compile time: this file compiles as it stands and fails with
// -DBAD_LOCATION (a text with a file extension), whichever way the placeholder is made.
#include "kit/derive/companions.hpp"

#ifdef BAD_LOCATION
constexpr const char* kFile = "src/lib/mir/term.cpp";
#else
constexpr const char* kFile = "src/lib/mir/term";
#endif

auto writer = orvanekit::derive::placeholder_writer<int>(kFile, 1);
auto reader = orvanekit::derive::placeholder_reader<int>(kFile, 1);

int main() { return 0; }
