// The registry of type declarations.
//
// Modules whose types travel in braxel declare them at start-up, one group per
// type definition (mutually recursive types are declared together), on the
// process-wide registry with the location text "_none_".  A declaration is
// stored under the key "<path>$<name>"; a key that is already present is a
// start-up failure.  Filled on one thread at start-up, only read afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/typereg/ty_def.hpp"

namespace orvanekit::typereg {

// The declarations registered by one `declare` call.
using group = std::vector<Ty_def::t>;
using group_ptr = std::shared_ptr<const group>;

// A declaration and the group it was declared in.
struct entry {
  Ty_def::t decl;
  group_ptr grp;
};

struct t {
  std::unordered_map<std::string, entry> table;
  // In declaration order; `to_iter` lists them the most recent first.
  std::vector<group_ptr> groups;
};

// An empty registry.
t create();

// Registers a group: the group goes in front of the group list first, then
// each declaration's key is checked and added in list order.  A key already
// present raises Failure("typereg collision in '<loc>': type def \"<name>\" in
// \"<path>\" is already present."), keeping what was added before it.
void declare(t& reg, std::string_view loc, group grp);

// The entry under the key of (path, name), or nullptr.
const entry* find(const t& reg, std::string_view path, std::string_view name);
// As `find`; a missing key raises Not_found.
const entry& find_exn(const t& reg, std::string_view path, std::string_view name);

// Calls `f` on each declared group, the most recent first.
template <class F>
void to_iter(const t& reg, F&& f) {
  for (auto it = reg.groups.rbegin(); it != reg.groups.rend(); ++it) f(**it);
}

// "<path>$<name>"; a '$' inside either is not escaped.
std::string key_(std::string_view path, std::string_view name);
std::string key_of_d_(const Ty_def::t& d);

// The process-wide registry that every start-up registration goes into.
t& global();

// Start-up of the registry module: creates the process-wide registry.
// Idempotent.
void init();

}  // namespace orvanekit::typereg
