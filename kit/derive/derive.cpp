/*
 * Out-of-line helpers for the derive walkers: the location text of a type's reader, reports for
 * missing operations, placeholder hits that throw an Assert_failure, braxel decoding failures
 * raised by the readers, and the optional module prefix of printed names.
 */
#include "kit/derive/derive.hpp"

#include <cstdio>

#include "kit/common/exn.hpp"

namespace orvanekit::derive {

std::string location_text(const Loc& loc) {
  std::string s = "File \"";
  s += loc.path;
  char buf[96];
  std::snprintf(buf, sizeof buf, "\", line %d, characters %d-%d", loc.line, loc.first, loc.last);
  s += buf;
  return s;
}

void missing_op(std::string_view type_name, const char* what) {
  common::fail("derive: type " + std::string(type_name) + " has no " + what);
}

// The range is taken as five characters wide from the column, so column 4 reports characters 4-9.
void placeholder_hit(const char* file, int line, int column) { placeholder_hit(file, line, column, column + 5); }

void placeholder_hit(const char* file, int line, int first, int last) {
  throw common::Assert_failure(file, line, first, last);
}

namespace read_detail {

void fail_type(const Info& info, const braxel::Decode::value& got) {
  std::string m = "expected value of type ";
  m += info.name;
  m += " (defined in at ";
  m += location_text(info.where);
  m += "), got ";
  m += braxel::Decode::show(got);
  braxel::Common_::fail(std::move(m));
}

void fail_option() { braxel::Common_::fail("expected an option (null or 1-item list)"); }
void fail_pair() { braxel::Common_::fail("expected 2-tuple"); }
void no_more_elements() { braxel::Common_::fail("Braxel: cursor: no more elements"); }

}  // namespace read_detail

namespace print_detail {

// With a unit of "Orvanex_api__Thing", the name "Plain" prints as "Thing.Plain".
void name(Formatter& f, const Info& info, std::string_view n) {
  if (info.qualified) {
    f.string(info.module());
    f.string(".");
  }
  f.string(n);
}

}  // namespace print_detail

}  // namespace orvanekit::derive
