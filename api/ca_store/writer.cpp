/*
 * Adapts a list of key/producer pairs to a writer's iteration-based store, and prints writers by
 * name.
 */
#include "api/ca_store/writer.hpp"

namespace orvanex::api::ca_store::Writer {

void store_l(t& w, const std::vector<item>& items) {
  if (items.empty()) return;
  // The iteration yields pairs in list order; whether each producer runs is the writer's choice.
  w.store([&items](const std::function<void(const item&)>& yield) {
    for (const item& x : items) yield(x);
  });
}

void pp(orvanekit::pp::Formatter& f, const t& w) { f.printf("<cstore.writer %s>", w.name()); }

std::string show(const t& w) { return orvanekit::pp::show(pp, w); }

}  // namespace orvanex::api::ca_store::Writer
