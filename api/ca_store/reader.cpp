/*
 * Prints a reader as its name inside "<cstore.reader ...>"; show renders that same printer to a
 * string.
 */
#include "api/ca_store/reader.hpp"

namespace orvanex::api::ca_store::Reader {

void pp(orvanekit::pp::Formatter& f, const t& r) { f.printf("<cstore.reader %s>", r.name()); }

std::string show(const t& r) { return orvanekit::pp::show(pp, r); }

}  // namespace orvanex::api::ca_store::Reader
