// The escaping of a quoted string, as "%S" prints it and as exception texts
// quote their strings: `"` and `\` get a backslash, newline, tab, carriage
// return and backspace become \n \t \r \b, bytes 32..126 stay as they are,
// every other byte is a backslash and three decimal digits (\000 .. \255).
#pragma once

#include <string>
#include <string_view>

namespace orvanekit::common {

// Appends the escaped bytes of `s` to `out`.
void append_escaped(std::string& out, std::string_view s);
// The escaped bytes of `s`, without quotes.
std::string escaped(std::string_view s);
// `escaped` between double quotes.
std::string quoted(std::string_view s);

}  // namespace orvanekit::common
