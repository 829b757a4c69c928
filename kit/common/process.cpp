/*
 * Computes path base names and keeps the process name in one mutex-guarded cell made on first use;
 * the first read of an unset cell fills it from the C library's invocation name, while init and
 * set_process_name overwrite it.
 */
#include "kit/common/process.hpp"

#include <errno.h>

#include <mutex>

namespace orvanekit::common {

std::string base_name(std::string_view name) {
  if (name.empty()) return ".";
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == '/') --end;
  // The path is only slashes, so one slash is kept.
  if (end == 0) return std::string(name.substr(0, 1));
  std::size_t begin = end;
  while (begin > 0 && name[begin - 1] != '/') --begin;
  // For "a/bc//", end stops at 4 and begin at 2, giving "bc".
  return std::string(name.substr(begin, end - begin));
}

namespace Global_process_data {

namespace {

struct Cell {
  std::mutex mu;
  std::string name;
  bool set = false;
};

Cell& cell() {
  static Cell c;
  return c;
}

// Before start-up, the name comes from the invocation path the C library kept.
void ensure_default(Cell& c) {
  if (!c.set) {
    c.name = base_name(program_invocation_name ? program_invocation_name : "");
    c.set = true;
  }
}

}  // namespace

void init(const char* argv0) {
  if (argv0 == nullptr) return;
  set_process_name(base_name(argv0));
}

void set_process_name(std::string name) {
  Cell& c = cell();
  std::lock_guard<std::mutex> lock(c.mu);
  c.name = std::move(name);
  c.set = true;
}

std::string get_process_name() {
  Cell& c = cell();
  std::lock_guard<std::mutex> lock(c.mu);
  ensure_default(c);
  return c.name;
}

}  // namespace Global_process_data

}  // namespace orvanekit::common
