/*
 * Keeps type declarations in a hash table keyed by path and name, where each entry shares
 * ownership of the group it was declared with. `declare` fills both the table and the group list,
 * `find` and `find_exn` look keys up, and `global` holds one registry created on first use.
 */
#include "kit/typereg/typereg.hpp"

#include "kit/common/exn.hpp"
#include "kit/pp/escape.hpp"

namespace orvanekit::typereg {

t create() {
  t reg;
  reg.table.reserve(8);
  return reg;
}

std::string key_(std::string_view path, std::string_view name) {
  std::string k;
  k.reserve(path.size() + 1 + name.size());
  k.append(path);
  k += '$';
  k.append(name);
  return k;
}

std::string key_of_d_(const Ty_def::t& d) { return key_(d.path, d.name); }

void declare(t& reg, std::string_view loc, group grp) {
  auto g = std::make_shared<const group>(std::move(grp));
  // The group is listed before any key is checked, so a collision leaves the group in the list and
  // the keys before the clashing one in the table.
  reg.groups.push_back(g);
  for (const auto& d : *g) {
    std::string k = key_of_d_(d);
    if (reg.table.count(k) != 0) {
      common::fail("typereg collision in '" + std::string(loc) + "': type def " + pp::quoted_string(d.name) + " in " +
                   pp::quoted_string(d.path) + " is already present.");
    }
    reg.table.emplace(std::move(k), entry{d, g});
  }
}

const entry* find(const t& reg, std::string_view path, std::string_view name) {
  auto it = reg.table.find(key_(path, name));
  return it == reg.table.end() ? nullptr : &it->second;
}

const entry& find_exn(const t& reg, std::string_view path, std::string_view name) {
  const entry* e = find(reg, path, name);
  if (e == nullptr) common::not_found();
  return *e;
}

t& global() {
  static t reg = create();
  return reg;
}

void init() { (void)global(); }

}  // namespace orvanekit::typereg
