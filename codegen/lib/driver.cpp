/*
 * Runs the command-line code generator: it parses the arguments into a config, reads the input
 * from a file or stdin, refuses blank input, converts the text with `convert_document` into
 * statements, and writes their JSON to stdout or to a file. `run` checks every argument and the
 * input path before reading anything, then parses and writes inside `run_with_large_stack`,
 * keeping any failure other than `Exit_request` for `handle_error`. `handle_error` prints one
 * message for each kind of failure and ends with status 1. `main` turns `Exit_request` into its
 * status, any other exception into 2, and a failed last flush of stdout into 1.
 */
#include "codegen/lib/driver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "codegen/lib/art_utils.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/stack.hpp"

namespace orvanex::cli::Parse {

namespace oc = orvanekit::common;
namespace json = orvanekit::json;
namespace Ast_types = orvanex::codegen::Ast_types;
using statements_t = Ast_types::Statement_output;

namespace {

const char* const kEmptyInput =
    "Empty input: stdin contains no data (check if previous command in pipeline failed)";

// The message reads errno at the moment of the call, so a caller that closes a descriptor first
// must restore errno, as `read_content` does.
[[noreturn]] void sys_error(const std::string& what) {
  throw oc::Sys_error(what + ": " + std::strerror(errno));
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes all of `text` to `fd`; false on error.
bool write_all(int fd, const char* data, std::size_t size) {
  // A short write moves `data` on and retries with the rest; EINTR retries the same chunk without
  // moving.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class Buffered_fd_sink final : public json::Sink {
 public:
  explicit Buffered_fd_sink(int fd, std::string what) : fd_(fd), what_(std::move(what)) { buf_.reserve(kCap); }
  void write(const char* data, std::size_t size) override {
    // Flushes first when the chunk would overflow the 1 MiB buffer, or when a direct chunk would
    // overtake buffered bytes, so the output keeps its order. Example: 100 bytes buffered and a 40
    // KiB chunk arrives: the 100 bytes are written, then the 40 KiB goes straight to the
    // descriptor.
    if (buf_.size() + size > kCap || (size >= kDirect && !buf_.empty())) flush();
    if (size >= kDirect) {
      if (!write_all(fd_, data, size)) sys_error(what_);
    } else {
      buf_.append(data, size);
    }
  }
  // Callers must call this before the sink is dropped: the implicit destructor writes nothing, so
  // any buffered bytes would be lost.
  void flush() {
    if (!buf_.empty() && !write_all(fd_, buf_.data(), buf_.size())) sys_error(what_);
    buf_.clear();
  }

 private:
  static constexpr std::size_t kCap = std::size_t{1} << 20;
  // Chunks at least this large go to the descriptor as they come, after
  // what is buffered: the JSON writer hands over about 64 KiB at a time, and
  // copying each into the buffer cost more than the extra writes save.
  static constexpr std::size_t kDirect = std::size_t{1} << 15;
  int fd_;
  std::string what_;
  std::string buf_;
};

// Examples: "out.json" gives ".", "/x.json" gives "/", and "a/b/c.json" gives "a/b".
std::string dir_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The pretty form of the statements into `sink`.
void write_pretty(Buffered_fd_sink& sink, const statements_t& statements) {
  // Files get the pretty form; stdout gets the writer's default form plus a newline.
  json::Writer w(sink, json::Pretty_options{});
  statements.write(w);
  sink.flush();
}

void write_file_in_place(const std::string& path, const statements_t& statements) {
  // O_TRUNC empties the target before anything is written, so a failure part way leaves it cut
  // short; only targets that are not regular files come here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) sys_error(path);
  try {
    Buffered_fd_sink sink(fd, path);
    write_pretty(sink, statements);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) sys_error(path);
}

// A regular file (or a new one) is written to a temporary file beside it and
// renamed over it, so a failure leaves the old content whole.
void write_file_replacing(const std::string& path, const statements_t& statements) {
  struct stat st {};
  // lstat, not stat: a symbolic link is seen as a link and written through in place, rather than
  // replaced by a regular file.
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    write_file_in_place(path, statements);  // a device, a pipe or a symbolic link
    return;
  }
  // The temporary file sits in the target's own directory, so the rename below stays within one
  // file system.
  std::string tmpl = dir_of(path) + "/.orvanex-codegen-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) sys_error(path);
  std::string tmp(name.data());
  try {
    mode_t mode;
    if (exists) {
      // The old file's permission bits, including the setuid, setgid and sticky bits, carry over
      // to the replacement.
      mode = st.st_mode & 07777;
    } else {
      // The mask can only be read by setting it, so it is put back at once; a new file gets 0644
      // less the mask, the same as `open` with 0644 would give.
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0644 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) sys_error(path);
    Buffered_fd_sink sink(fd, path);
    write_pretty(sink, statements);
    int rc = ::close(fd);
    // Cleared before `rc` is checked, so the handler below does not close the descriptor a second
    // time.
    fd = -1;
    if (rc != 0) sys_error(path);
    if (::rename(tmp.c_str(), path.c_str()) != 0) sys_error(path);
  } catch (...) {
    // On any failure the temporary file is removed and the target keeps its old content.
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
}

}  // namespace

std::string read_content(const input_source& src) {
  // Descriptor 0 is stdin, which is never closed here.
  int fd = 0;
  std::string what = "stdin";
  if (!src.is_stdin) {
    what = src.path;
    fd = ::open(src.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) sys_error(src.path);
  }
  // Read straight into the text: a regular file in one piece of its size
  // (plus one byte, to see the end), anything else in growing steps.
  std::string text;
  struct stat st {};
  std::size_t want = std::size_t{1} << 16;
  // Example: a 1000-byte file gets a 1001-byte buffer; the first read fills 1000 bytes and the
  // second returns 0 into the spare byte, so the buffer never doubles. Other inputs start at 64
  // KiB and double each time the buffer fills.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) want = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t used = 0;
  text.resize(want);
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      // `close` may change errno, so it is saved for the message.
      int saved = errno;
      if (!src.is_stdin) ::close(fd);
      errno = saved;
      sys_error(what);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  text.resize(used);
  if (!src.is_stdin) ::close(fd);
  return text;
}

void validate_content(const std::string& text) {
  // Only these five ASCII characters count as blank; any other byte, NUL or vertical tab included,
  // makes the input count as content.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  for (char c : text)
    if (!blank(c)) return;
  throw oc::Failure(kEmptyInput);
}

input_format determine_format(const std::string& path, bool is_stdin) {
  // Stdin has no name to judge by, so it is always read as JSON.
  if (is_stdin) return input_format::Json;
  // The suffix test is case-sensitive: "x.JSON" is refused.
  if (ends_with(path, ".yaml") || ends_with(path, ".yml")) return input_format::Yaml;
  if (ends_with(path, ".json")) return input_format::Json;
  throw oc::Failure("Input file must be .json, .yaml, or .yml");
}

statements_t parse_and_convert(const config& cfg, bool quiet) {
  log(quiet, "Parsing %s file...\n", cfg.format == input_format::Yaml ? "YAML" : "JSON");
  std::string text = read_content(cfg.input);
  validate_content(text);
  return convert_document(std::move(text), cfg.format, cfg.mode_, cfg.as_dict, quiet, cfg.teardown_);
}

void write_output(const output_target& out, const statements_t& statements) {
  // Stdout gets the compact form and one trailing newline.
  if (out.is_stdout) {
    Buffered_fd_sink sink(1, "stdout");
    json::Writer w(sink);
    statements.write(w);
    sink.write("\n", 1);
    sink.flush();
    return;
  }
  // Progress lines go to stdout only when the data does not; the flush puts them before any error
  // text on stderr.
  std::printf("Writing output to: %s\n", out.path.c_str());
  std::fflush(stdout);
  write_file_replacing(out.path, statements);
  std::printf("Done. Output written to %s\n", out.path.c_str());
}

void handle_error(const input_source& src, const std::exception_ptr& e) {
  // Flushed so that pending progress lines come before the error text.
  std::fflush(stdout);
  try {
    std::rethrow_exception(e);
  } catch (const Exit_request&) {
    // An exit request passes through unchanged, keeping its own status.
    throw;
  } catch (const orvanex::codegen::Art_utils::Unknown_kind& k) {
    std::fprintf(stderr, "Error parsing kind: %s\n", k.message().c_str());
  } catch (const oc::Failure& f) {
    std::fprintf(stderr, "Error parsing input: %s\n", f.message().c_str());
  } catch (const oc::Json_syntax_error& j) {
    std::fprintf(stderr, "JSON parse error: %s\n", j.message().c_str());
    if (src.is_stdin)
      std::fprintf(stderr, "Hint: Ensure stdin contains valid JSON (use 'yq -o json' to convert YAML to JSON)\n");
  } catch (const std::exception& x) {
    std::fprintf(stderr, "Unexpected error: %s\n", oc::exn_to_string(x).c_str());
  }
  // Each failure handled above ends with status 1; an exception not derived from std::exception is
  // not caught here and reaches `main`, which gives it status 2.
  throw Exit_request{1};
}

void print_usage(const char* program) {
  std::fprintf(stderr,
               "Usage: %s [input_file.json|yaml|-] <output_file.json|-> --mode <model|fun-decomp|decl> "
               "[--as-dict]\n",
               program);
  std::fputs("  input_file: input JSON/YAML file path, or '-' for stdin (defaults to JSON)\n", stderr);
  std::fputs("  output_file: output JSON file path, or '-' for stdout\n", stderr);
  std::fputs("  --mode: specify parsing mode (model or fun-decomp) [required]\n", stderr);
  std::fputs("  --as-dict: output tests as dict values instead of functions (optional, only for fun-decomp mode)\n",
             stderr);
  // Never returns, so each caller's error path stops here.
  throw Exit_request{1};
}

namespace {

int run(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "orvanex-codegen";
  if (argc < 2) print_usage(program);

  std::optional<mode> m;
  std::optional<std::string> input, output;
  bool as_dict = false;
  // Flags and positional arguments may come in any order: the first positional is the input, the
  // second the output, and a lone "-" counts as positional.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--as-dict") {
      as_dict = true;
    } else if (arg == "--mode") {
      if (i + 1 >= argc) {
        std::fputs("Error: --mode requires an argument\n", stderr);
        print_usage(program);
      }
      // A repeated `--mode` replaces the earlier value.
      m = mode_of_name(argv[++i]);
      if (!m) {
        std::fprintf(stderr, "Error: Invalid mode '%s'. Must be 'model', 'fun-decomp', or 'decl'\n", argv[i]);
        print_usage(program);
      }
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      std::fprintf(stderr, "Error: Unknown flag '%s'\n", argv[i]);
      print_usage(program);
    } else if (!input) {
      input = std::string(arg);
    } else if (!output) {
      output = std::string(arg);
    } else {
      std::fprintf(stderr, "Error: Unexpected argument '%s'\n", argv[i]);
      print_usage(program);
    }
  }
  if (!m) {
    std::fputs("Error: --mode flag is required\n", stderr);
    print_usage(program);
  }
  if (!input) {
    std::fputs("Error: input file is required\n", stderr);
    print_usage(program);
  }
  // Without an output argument the JSON goes to stdout.
  if (!output) output = "-";
  if (as_dict && *m == mode::Model) std::fputs("Warning: --as-dict flag is ignored for model mode\n", stderr);

  config cfg;
  cfg.input = *input == "-" ? input_source{true, ""} : input_source{false, *input};
  cfg.output = *output == "-" ? output_target{true, ""} : output_target{false, *output};
  cfg.mode_ = *m;
  cfg.as_dict = as_dict;
  // The process ends right after the output is written.
  cfg.teardown_ = teardown::kept_until_exit;

  // Checked before the format, so a missing file is reported first; `stat` failing for any reason,
  // permission included, gives the "does not exist" message.
  if (!cfg.input.is_stdin) {
    struct stat st {};
    if (::stat(cfg.input.path.c_str(), &st) != 0) {
      std::fprintf(stderr, "Error: Input file '%s' does not exist\n", cfg.input.path.c_str());
      return 1;
    }
  }
  try {
    cfg.format = determine_format(cfg.input.path, cfg.input.is_stdin);
  } catch (const oc::Failure& f) {
    std::fprintf(stderr, "Error: %s\n", f.message().c_str());
    return 1;
  }

  // Quiet whenever the JSON goes to stdout, so these log lines are told to stay out of the data
  // stream.
  const bool quiet = cfg.output.is_stdout;
  log(quiet, "Reading from: %s\n", cfg.input.is_stdin ? "stdin" : cfg.input.path.c_str());
  log(quiet, "Mode: %s\n", mode_name(cfg.mode_));
  log(quiet, "Output to: %s\n", cfg.output.is_stdout ? "-" : cfg.output.path.c_str());

  std::exception_ptr failure;
  // Failures are caught inside the large-stack call and handled after it returns; only
  // `Exit_request` is rethrown from inside.
  oc::run_with_large_stack([&] {
    try {
      write_output(cfg.output, keep_until_exit(parse_and_convert(cfg, quiet)));
    } catch (const Exit_request&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) handle_error(cfg.input, failure);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  try {
    status = run(argc, argv);
  } catch (const Exit_request& e) {
    status = e.status;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "Fatal error: exception %s\n", oc::exn_to_string(e).c_str());
    status = 2;
  } catch (...) {
    std::fflush(stdout);
    std::fputs("Fatal error: exception _\n", stderr);
    status = 2;
  }
  // A failed last flush turns success into status 1; an earlier nonzero status is kept.
  if (std::fflush(stdout) != 0 && status == 0) status = 1;
  return status;
}

}  // namespace orvanex::cli::Parse
