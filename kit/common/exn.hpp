// The exception hierarchy of the whole system.
//
// Every failure the program can raise derives from `Exn`.  `to_string()` is the
// text a top-level handler prints for it ("Unexpected error: %s",
// "Fatal error: exception %s"): the exception's name followed, when it carries
// values, by the values in parentheses (strings quoted and escaped as
// `pp::escaped_string` does), e.g. `Invalid_argument("Malformed input")`, `Not_found`.
#pragma once

#include <exception>
#include <string>
#include <string_view>


namespace orvanekit::common {

class Exn : public std::exception {
 public:
  // The handler's text for this failure.
  virtual std::string to_string() const = 0;
  const char* what() const noexcept override;

 private:
  mutable std::string what_;
};

// An exception that carries one message text, written `Name("message")`.
class Message_exn : public Exn {
 public:
  explicit Message_exn(std::string message) : message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }
  std::string to_string() const override;
  virtual const char* name() const noexcept = 0;

 private:
  std::string message_;
};

// A plain failure of the program's own checks (written `Failure("...")`).
class Failure : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Failure"; }
};

class Invalid_argument : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Invalid_argument"; }
};

// An operating-system input/output error.
class Sys_error : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Sys_error"; }
};

// A syntax error of the JSON text reader.
class Json_syntax_error : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Json.Syntax_error"; }
};

// A JSON value of the wrong type where a reader expected another.
class Json_type_error : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Json.Type_error"; }
};

// The braxel codec error: bad braxel data.
class Braxel_error : public Message_exn {
 public:
  using Message_exn::Message_exn;
  const char* name() const noexcept override { return "Orvanekit_braxel__Types.Error"; }
};

class Not_found : public Exn {
 public:
  std::string to_string() const override { return "Not_found"; }
};

class Stack_overflow : public Exn {
 public:
  std::string to_string() const override { return "Stack overflow"; }
};

class Out_of_memory : public Exn {
 public:
  std::string to_string() const override { return "Out of memory"; }
};

// A failed assertion, written
// `File "<file>", line <line>, characters <c1>-<c2>: Assertion failed`.
class Assert_failure : public Exn {
 public:
  Assert_failure(std::string file, int line, int first_char, int last_char)
      : file_(std::move(file)), line_(line), first_(first_char), last_(last_char) {}
  std::string to_string() const override;
  const std::string& file() const noexcept { return file_; }
  int line() const noexcept { return line_; }

 private:
  std::string file_;
  int line_, first_, last_;
};

// The handler's text for any exception, ours or the standard library's.
std::string exn_to_string(const std::exception& e);

// Cold paths that build the message and throw; keep hot loops small.
[[noreturn]] void fail(std::string message);
[[noreturn]] void invalid_arg(std::string message);
[[noreturn]] void braxel_error(std::string message);
[[noreturn]] void not_found();

}  // namespace orvanekit::common
