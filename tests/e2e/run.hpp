// Runs the built command as a user would, capturing what it prints.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs `argv` (argv[0] is the program path) in `cwd` with `input` on standard input.
Outcome run(const std::vector<std::string>& argv, const std::string& input, const std::string& cwd);

// A fresh empty folder under the system's temporary folder.
std::string make_temp_dir();
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace e2e
