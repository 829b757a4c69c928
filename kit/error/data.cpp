/*
 * Keeps the process-wide field registry as an immutable name-to-field map in a shared cell,
 * replaced by copy-and-swap so readers never lock. Creation numbers come from an atomic counter
 * and key each data map. Data maps are copied on every add, and are written, read and printed in
 * ascending creation number.
 */
#include "kit/error/data.hpp"

#include <atomic>

#include "kit/common/exn.hpp"
#include "kit/common/shared_cell.hpp"
#include "kit/pp/escape.hpp"

namespace orvanekit::error::Data {

namespace {

using registry = std::map<std::string, any_field>;

std::atomic<std::int64_t> creation_counter{0};

common::Shared_cell<const registry>& registry_cell() {
  static common::Shared_cell<const registry> cell{std::make_shared<const registry>()};
  return cell;
}

}  // namespace

namespace detail {

// fetch_add returns the old value, so the first field gets 0 and the next gets 1.
std::int64_t next_creation_number() noexcept { return creation_counter.fetch_add(1); }

// A copy of the current map gets the new entry and is published only if the cell still holds
// `cur`. Otherwise the loop checks the name again and retries. A taken name returns false with
// nothing published.
bool register_field(const any_field& f) {
  auto& cell = registry_cell();
  std::shared_ptr<const registry> cur = cell.load();
  for (;;) {
    if (cur->count(f->name()) != 0) return false;
    auto next = std::make_shared<registry>(*cur);
    next->emplace(f->name(), f);
    std::shared_ptr<const registry> published = std::move(next);
    if (cell.compare_exchange_weak(cur, published)) return true;
  }
}

void name_taken(const std::string&) { throw common::Assert_failure("src/error/data", 44, 2, 48); }

}  // namespace detail

std::optional<any_field> find(const std::string& name) {
  std::shared_ptr<const registry> cur = registry_cell().load();
  auto it = cur->find(name);
  if (it == cur->end()) return std::nullopt;
  return it->second;
}

t add_any(const any_field& f, std::any v, const t& m) {
  t out = m;
  // Keying by creation number means a second binding of the same field replaces the first. `m`
  // itself is left unchanged.
  out.m_.insert_or_assign(f->id(), binding{f, std::move(v)});
  return out;
}

t of_iter(const std::vector<binding>& bs) {
  t m;
  // For example, bindings (f,1), (g,2), (f,3) give the map f→3, g→2.
  for (const auto& b : bs) m = add_any(b.fld, b.value, m);
  return m;
}

braxel::Encode::immediate to_braxel(braxel::Encode::t& e, const t& m) {
  std::vector<braxel::Encode::pair> pairs;
  pairs.reserve(m.bindings().size());
  for (const auto& [id, b] : m.bindings()) {
    braxel::Encode::immediate v = b.fld->write_any(e, b.value);
    pairs.emplace_back(braxel::Immediate::string(b.fld->name()), std::move(v));
  }
  return braxel::Encode::dict_list(e, pairs);
}

t of_braxel(braxel::Decode::t& d, braxel::Decode::offset o) {
  namespace Dec = braxel::Decode;
  Dec::cursor c = Dec::dict(d, o);
  std::vector<binding> bs;
  while (c.num_items > 0) {
    auto [ko, vo] = Dec::Dict_cursor::current(c);
    std::string name = Dec::string(d, ko);
    auto f = find(name);
    // An unknown name fails the whole read. Because the bindings pass through `of_iter`, a name
    // repeated in the dict keeps its last value.
    if (!f) Dec::fail("cannot find error field named " + pp::quoted_string(name));
    bs.push_back(binding{*f, (*f)->read_any(d, vo)});
    Dec::Dict_cursor::consume(c);
  }
  return of_iter(bs);
}

void pp_data(pp::Formatter& f, const t& m) {
  for (const auto& [id, b] : m.bindings()) b.fld->pp_any(f, b.value);
}

}  // namespace orvanekit::error::Data
