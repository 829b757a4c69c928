// The command-line driver of orvanex-codegen: arguments, input, format choice,
// the guarded run, output and the one error handler.
#pragma once

#include <stdexcept>
#include <string>

#include "codegen/lib/pipeline.hpp"
#include "codegen/lib/statement_output.hpp"

namespace orvanex::cli::Parse {

struct input_source {
  bool is_stdin = true;
  std::string path;  // when not stdin
};
struct output_target {
  bool is_stdout = true;
  std::string path;  // when not stdout
};

struct config {
  input_source input;
  output_target output;
  input_format format = input_format::Json;
  mode mode_ = mode::Model;
  bool as_dict = false;
  // What a run's memory becomes (see `convert_document`): given back before
  // `parse_and_convert` returns, unless the program exits right after.
  teardown teardown_ = teardown::given_back;
};

// Ends the process with the given status once the stack has unwound to main.
struct Exit_request {
  int status;
};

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
// read the input whole, refuse a blank one, and hand the text to the pipeline
// (`convert_document`), returning the statements, their output already
// charged to the node budget.  Raises on failure: a kind text that names no
// artifact kind raises `orvanex::codegen::Art_utils::Unknown_kind`
// (codegen/lib/art_utils.hpp), not a `Failure`.
orvanex::codegen::Ast_types::Statement_output parse_and_convert(const config& cfg, bool quiet);

// The whole command; returns the exit status.
int main(int argc, char** argv);

}  // namespace orvanex::cli::Parse
