// The escaping of a quoted string, as "%S" prints it and as exception texts
// quote their strings: `"` and `\` get a backslash, newline, tab, carriage
// return and backspace become \n \t \r \b, bytes 32..126 stay as they are,
// every other byte is a backslash and three decimal digits (\000 .. \255).
//
// The pretty-printer's own rule, at the bottom of the kit: the exception texts
// of the common module use it too.
#pragma once

#include <string>
#include <string_view>

namespace orvanekit::pp {

// Appends the escaped bytes of `s` to `out`.
void append_escaped(std::string& out, std::string_view s);
// The escaped bytes of `s`, without quotes (%S without the quotes).
std::string escaped_string(std::string_view s);
// `escaped_string` between double quotes (%S).
std::string quoted_string(std::string_view s);

}  // namespace orvanekit::pp
