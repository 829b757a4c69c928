/*
 * Builds the handler texts of the exceptions and their throwing helpers; what() stores to_string()
 * in the exception itself, so each call rewrites the text an earlier call pointed to.
 */
#include "kit/common/exn.hpp"

#include <cstdio>
#include <new>
#include <typeinfo>

#include "kit/pp/escape.hpp"

namespace orvanekit::common {

const char* Exn::what() const noexcept {
  try {
    what_ = to_string();
  } catch (...) {
    return "exception";
  }
  return what_.c_str();
}

std::string Message_exn::to_string() const {
  std::string out = name();
  out += '(';
  out += pp::quoted_string(message_);
  out += ')';
  return out;
}

std::string Assert_failure::to_string() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\", line %d, characters %d-%d: ", line_, first_, last_);
  std::string out = "File \"";
  out += file_;
  out += buf;
  out += "Assertion failed";
  return out;
}

std::string exn_to_string(const std::exception& e) {
  if (auto* x = dynamic_cast<const Exn*>(&e)) return x->to_string();
  // Same text as Out_of_memory, so either form prints alike.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of memory";
  // Any other exception prints as a Failure with its what() quoted.
  std::string out = "Failure(";
  out += pp::quoted_string(e.what());
  out += ')';
  return out;
}

void fail(std::string message) { throw Failure(std::move(message)); }
void invalid_arg(std::string message) { throw Invalid_argument(std::move(message)); }
void braxel_error(std::string message) { throw Braxel_error(std::move(message)); }
void not_found() { throw Not_found(); }

}  // namespace orvanekit::common
