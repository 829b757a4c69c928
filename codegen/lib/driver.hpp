// The command-line driver of orvanex-codegen: arguments, input, format choice,
// the guarded run, output and the one error handler.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <vector>

#include "codegen/lib/statement_output.hpp"
#include "kit/json/json.hpp"

namespace orvanex::cli::Parse {

enum class mode { Model, Fun_decomp, Decl };
const char* mode_name(mode m) noexcept;  // "model", "fun-decomp", "decl"

struct input_source {
  bool is_stdin = true;
  std::string path;  // when not stdin
};
struct output_target {
  bool is_stdout = true;
  std::string path;  // when not stdout
};
enum class input_format { Yaml, Json };

struct config {
  input_source input;
  output_target output;
  input_format format = input_format::Json;
  mode mode_ = mode::Model;
  bool as_dict = false;
};

// Hands a value over to the end of the process.  A run's trees (the payload,
// the statements) can hold millions of nodes; the process ends
// right after the output is written, so taking them apart node by node would
// only cost time.  The values stay reachable, so leak checkers stay quiet.
template <class T>
std::decay_t<T>& keep_until_exit(T&& value) {
  static auto* kept = new std::vector<std::shared_ptr<void>>();
  auto p = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
  kept->push_back(p);
  return *p;
}

// Ends the process with the given status once the stack has unwound to main.
struct Exit_request {
  int status;
};

// Progress line on standard output, unless quiet.
void log(bool quiet, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The whole input text; raises Sys_error on an input/output error.
std::string read_content(const input_source& src);
// Raises the empty-input failure for text that is blank after trimming.
void validate_content(const std::string& text);
// Standard input is JSON; otherwise by the name's ending; raises a failure for others.
input_format determine_format(const std::string& path, bool is_stdin);
// Writes the statements' JSON array: compact
// with a newline to standard output, or pretty to a file, replacing it only
// once the whole text is written.
void write_output(const output_target& out, const orvanex::codegen::Ast_types::Statement_output& statements);
// Prints the handler's message for the current exception and requests exit 1.
[[noreturn]] void handle_error(const input_source& src, const std::exception_ptr& e);
[[noreturn]] void print_usage(const char* program);

// What a run does between reading the arguments and writing the output:
// parse the text, decode the payload for the mode and convert it, returning the
// statements, their output already charged to the node budget.  Raises on
// failure.
orvanex::codegen::Ast_types::Statement_output parse_and_convert(const config& cfg, bool quiet);

// The whole command; returns the exit status.
int main(int argc, char** argv);

}  // namespace orvanex::cli::Parse
