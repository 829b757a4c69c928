// The process name that errors carry.
//
// The cell starts as the base name of the program's invocation path; start-up
// sets it from argv[0] (`init`).  Errors created without an explicit process
// name read it when they are created.
#pragma once

#include <string>
#include <string_view>

namespace orvanekit::common {

// The last component of a path, trailing slashes ignored: "/usr/local/bin/tool"
// and "tool/" give "tool", "/" gives "/", "" gives ".".
std::string base_name(std::string_view path);

namespace Global_process_data {

// Sets the process name to the base name of `argv0` (the first command-line
// word).  Idempotent; a null argv0 leaves the name as it is.
void init(const char* argv0);
inline void init_process_name(const char* argv0) { init(argv0); }
void set_process_name(std::string name);
std::string get_process_name();

}  // namespace Global_process_data

}  // namespace orvanekit::common
