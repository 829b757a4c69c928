/*
 * Test helpers for running the built command: temporary folders, whole-file reads and writes, and
 * a spawner that starts the command with standard input, output and error tied to files. `run`
 * makes its own private folder for those three files on each call, separate from the working
 * directory it is given. After the child exits, `run` reads both outputs back and removes the
 * files and the folder before returning the `Outcome`.
 */
#include "tests/e2e/run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

// Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp replaces the X's in place,
// which is why it is given the string's writable buffer.
std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/orvanex-e2e-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  // Checked after the write, so it also catches a file that could not be opened.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  // Binary mode returns the bytes unchanged, so line endings are compared exactly.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Outcome run(const std::vector<std::string>& argv, const std::string& input, const std::string& cwd) {
  std::string dir = make_temp_dir();
  std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
  write_file(in, input);
  // The file actions open the capture files on descriptors 0, 1 and 2 and change into `cwd`, all
  // in the child only. The addchdir step is a non-standard extension, not part of POSIX.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  std::vector<char*> args;
  // posix_spawn takes non-const char pointers. These point into `argv`'s strings, which stay alive
  // until after the spawn.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // posix_spawn, unlike posix_spawnp, does no PATH search, so argv[0] must be a usable path.
  int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Outcome o;
  o.out = read_file(out);
  o.err = read_file(err);
  // A normal exit gives its exit code. A death by signal gives 128 plus the signal number, so a
  // crash never reads as the expected status 1.
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  ::unlink(in.c_str());
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  ::rmdir(dir.c_str());
  return o;
}

}  // namespace e2e
