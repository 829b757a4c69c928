#include "api/ca_store/ca_ptr.hpp"

#include <exception>
#include <mutex>

#include "kit/derive/derive.hpp"

namespace orvanex::api::ca_store::Ca_ptr {

namespace Err = orvanekit::error::Error;

namespace Raw {

bool equal(const t& a, const t& b) { return Key::equal(a.key, b.key); }
int compare(const t& a, const t& b) { return Key::compare(a.key, b.key); }
std::string show(const t& p) { return "(cstore.key " + p.key.text() + ")"; }
void pp(Formatter& f, const t& p) { f.string(show(p)); }

t unslugify_exn(std::string_view text) { return t{Key::unslugify_exn(text)}; }

}  // namespace Raw

namespace detail {

Key::t key_of_bytes(const std::string& codec_name, const std::string& bytes) {
  Chash::builder b;
  b.feed(bytes);
  return Key::chash(codec_name, b.finalize());
}

Err::t not_found_error(const Raw::t& p) {
  return Err::mk_errorf(Error_kinds::CptrNotFoundInStorage, "Cptr: no stored value for %a.", Raw::pp, p);
}

Err::t decode_error(const Raw::t& p) {
  std::exception_ptr x = std::current_exception();
  try {
    std::rethrow_exception(x);
  } catch (const Err::E& e) {
    return e.err();
  } catch (...) {
  }
  std::optional<Err::raw_backtrace> bt;
  if (Err::backtrace_recording()) bt = Err::current_raw_backtrace();
  Err::t err = Err::of_exn(Error_kinds::CptrGetOtherErr, x, bt);
  return Err::add_ctx(Err::messagef("In Cptr.get %a", Raw::pp, p), std::move(err));
}

void broken_reader() { throw orvanekit::common::Assert_failure("src/lib/ca_store/ca_ptr", 96, 4, 10); }

void log_get_l(std::size_t n) {
  orvanekit::log::Logs::debug(Common_cstore_::log_src(), "(@[cptr.get_l@ :n %d@])", static_cast<std::int64_t>(n));
}

}  // namespace detail

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace D = orvanekit::derive;
    Key::init();
    const char* unit = "Orvanex_api_ca_store__Ca_ptr";
    D::Decl raw;
    raw.unit = unit;
    raw.name = "Raw.t";
    raw.def = std::vector<std::pair<std::string, D::Texpr>>{{"key", D::tcstor("Key.t")}};
    raw.unboxed = true;
    D::declare({std::move(raw)});
    D::declare({D::alias_decl(unit, "t", {"_tyreg_poly_a"}, D::tcstor("Raw.t"))});
  });
}

}  // namespace orvanex::api::ca_store::Ca_ptr
