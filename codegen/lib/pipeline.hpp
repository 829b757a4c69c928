// The command's pipeline: from the text of an artifact document to the
// statements of its Python form.  The document is read as JSON or YAML, its
// payload decoded for the mode and converted.  Where the text comes from and
// where the statements go (files, standard input and output, the arguments)
// is the driver's part.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "codegen/lib/statement_output.hpp"

namespace orvanex::cli::Parse {

// What the command makes of an artifact: each mode reads one kind of artifact
// and converts it its own way.  Each is one row of the table of modes in
// pipeline.cpp (its name, intake and converter).
enum class mode { Model, Fun_decomp, Decl };
// The mode's name on the command line: "model", "fun-decomp", "decl".
const char* mode_name(mode m) noexcept;
// The mode of that name, if any.
std::optional<mode> mode_of_name(std::string_view name);

enum class input_format { Yaml, Json };

// Progress line on standard output, unless quiet.
void log(bool quiet, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Hands a value over to the end of the process.  A run's trees (the payload,
// the statements) can hold millions of nodes; the process ends
// right after the output is written, so taking them apart node by node would
// only cost time.  The values stay reachable, so leak checkers stay quiet.
// Safe from several threads at once.
void keep_until_exit_erased(std::shared_ptr<void> value);
template <class T>
std::decay_t<T>& keep_until_exit(T&& value) {
  auto p = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
  keep_until_exit_erased(p);
  return *p;
}

// What becomes of the memory a conversion made (its payload, its MIR types
// and terms) when it returns.
enum class teardown {
  given_back,      // given back before it returns: what a long-running program wants
  kept_until_exit  // kept to the end of the process: the command, which exits right after
};

// The statements of the document `text`, read as `format`: the payload of the
// mode's kind decoded and converted, the statements' output already charged
// to a node budget that grows with the size of the text.  The text is let go
// as soon as the payload is decoded; the payload and every MIR type and term
// read with it go as `td` says (on a failure too).  Only the statements
// returned remain.  Progress lines go to standard output unless quiet.
// Raises on failure; the process goes on.  A kind text that names no artifact
// kind raises `orvanex::codegen::Art_utils::Unknown_kind`
// (codegen/lib/art_utils.hpp), not a `Failure`, before the data is decoded.
// Conversions on different threads are independent.
orvanex::codegen::Ast_types::Statement_output convert_document(std::string text, input_format format, mode m,
                                                               bool as_dict, bool quiet,
                                                               teardown td = teardown::given_back);

}  // namespace orvanex::cli::Parse
