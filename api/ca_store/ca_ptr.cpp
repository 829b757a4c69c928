/*
 * Implements the non-template parts of the typed store pointer. These are the raw pointer's
 * equality, order and printing, the key built from a codec name and encoded bytes, the error
 * values used when a lookup fails, and the one-time type registration. The header's store and get
 * templates call the `detail` helpers for these steps.
 */
#include "api/ca_store/ca_ptr.hpp"

#include <exception>
#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::ca_store::Ca_ptr {

namespace Error = orvanekit::error::Error;

namespace Raw {

bool equal(const t& a, const t& b) { return Key::equal(a.key, b.key); }
int compare(const t& a, const t& b) { return Key::compare(a.key, b.key); }
std::string show(const t& p) { return "(cstore.key " + p.key.text() + ")"; }
void pp(Formatter& f, const t& p) { f.string(show(p)); }

t unslugify_exn(std::string_view text) { return t{Key::unslugify_exn(text)}; }

}  // namespace Raw

namespace detail {

Key::t key_of_bytes(const std::string& codec_name, const std::string& bytes) {
  // The digest covers only the document bytes, and the codec name enters the key separately. Equal
  // bytes written under two codecs therefore give two different keys.
  Chash::builder b;
  b.feed(bytes);
  return Key::chash(codec_name, b.finalize());
}

Error::t not_found_error(const Raw::t& p) {
  return Error::mk_errorf(Error_kinds::CptrNotFoundInStorage, "Cptr: no stored value for %a.", Raw::pp, p);
}

Error::t decode_error(const Raw::t& p) {
  // This must be called inside a catch handler, because it rethrows the exception in flight to
  // classify it. A structured Error::E passes through unchanged. Anything else becomes
  // CptrGetOtherErr, carrying a backtrace only when recording is on, under a context naming the
  // pointer.
  std::exception_ptr x = std::current_exception();
  try {
    std::rethrow_exception(x);
  } catch (const Error::E& e) {
    return e.err();
  } catch (...) {
  }
  std::optional<Error::raw_backtrace> bt;
  if (Error::backtrace_recording()) bt = Error::current_raw_backtrace();
  Error::t err = Error::of_exn(Error_kinds::CptrGetOtherErr, x, bt);
  return Error::add_ctx(Error::messagef("In Cptr.get %a", Raw::pp, p), std::move(err));
}

void broken_reader() { throw orvanekit::common::Assert_failure("src/lib/ca_store/ca_ptr", 96, 4, 10); }

void log_get_l(std::size_t n) {
  orvanekit::log::Logs::debug(Common_cstore_::log_src(), "(@[cptr.get_l@ :n %d@])", static_cast<std::int64_t>(n));
}

}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace Dv = orvanekit::derive;
    Key::init();
    const char* unit = "Orvanex_api_ca_store__Ca_ptr";
    Dv::Decl raw;
    raw.unit = unit;
    raw.name = "Raw.t";
    raw.def = std::vector<std::pair<std::string, Dv::Texpr>>{{"key", Dv::tcstor("Key.t")}};
    // Raw.t is declared as an unboxed record with a single key field. `t` is declared as an alias
    // that ignores its type parameter, matching `template <class A> using t = Raw::t`.
    raw.unboxed = true;
    Dv::declare({std::move(raw)});
    Dv::declare({Dv::alias_decl(unit, "t", {"_tyreg_poly_a"}, Dv::tcstor("Raw.t"))});
  });
}

}  // namespace orvanex::api::ca_store::Ca_ptr
