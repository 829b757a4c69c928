// The fast MIR term reader against its plain twin (`Term::Reference`) on the
// same bytes: the same printed value, the same failure text, the same work
// charged and the same decode cache entries.  Shared by the api tests and the
// MIR reading fuzz target; needs no test framework.
//
// Each input is read three times, each time by a decoder of its own:
//   1. by the reference reader, in a fresh term state;
//   2. by the fast reader, in another fresh state;
//   3. by the reference reader again, in the fast reader's state.
// Runs 1 and 2 must agree on everything, the values compared across their
// states (printed with the generations left out, cached terms by
// `Term::equal`).  Run 3 must find every term that run 2 made, as the very
// same record: the fast reader's terms are stored where `make` finds them.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/mir/term.hpp"
#include "api/mir/term_reference.hpp"
#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"

namespace mir_differential {

namespace D = orvanekit::braxel::Decode;
namespace Tm = orvanex::api::mir::Term;

// A top-level reader: the printed value at the offset.
using Read = std::function<std::string(D::t&, D::offset)>;

struct Entry {
  D::offset off;
  std::uint64_t key;
  bool filled;
  std::optional<Tm::t> term;  // the value, for an entry of the term key
};

struct Outcome {
  std::string printed;  // empty on a failure
  std::string error;    // empty on success
  bool overflow = false;
  std::int64_t work_left = 0;
  std::vector<Entry> cache;  // by offset
};

inline Outcome run(const std::string& bytes, const Tm::state& st, bool reference, const Read& read,
                   const D::Options& opts) {
  Outcome out;
  D::t d = D::of_string(bytes, opts);
  Tm::add_to_dec(d, st);
  try {
    std::optional<Tm::Reference::Scope> scope;
    if (reference) scope.emplace();
    out.printed = read(d, D::deref_rec(d, D::get_entrypoint(d)));
  } catch (const orvanekit::common::Stack_overflow& e) {
    out.error = e.to_string();
    out.overflow = true;
  } catch (const std::exception& e) {
    out.error = orvanekit::common::exn_to_string(e);
  }
  out.work_left = d.work_left();
  const std::uint64_t term_key = Tm::Reference::cache_key_id();
  // Every offset looked up: the entries by offset, whatever order they
  // were added in.
  for (D::offset o = 0; o < d.len(); ++o) {
    const auto* e = d.cache.find(o);
    if (e == nullptr) continue;
    Entry x{o, e->key(), e->value != nullptr, std::nullopt};
    if (x.filled && x.key == term_key) x.term = D::cache_traits<Tm::t>::load(e->value);
    out.cache.push_back(std::move(x));
  }
  return out;
}

// The printed text without its generations and line breaks (whose layout
// the width of a generation changes).
inline std::string without_generations(const std::string& s) {
  std::string out;
  const std::string mark = "generation =";
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, mark.size(), mark) == 0) {
      out += mark;
      i += mark.size();
      while (i < s.size() && (s[i] == ' ' || s[i] == '\n')) ++i;
      if (i < s.size() && s[i] == '-') ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
      continue;
    }
    if (s[i] != ' ' && s[i] != '\n') out += s[i];
    ++i;
  }
  return out;
}

// Terms of two states compared by structure, each pair found equal
// remembered: the entries come inner terms first (by offset), so a long
// chain is compared a cell at a time instead of whole at every cell.
class Matcher {
 public:
  bool operator()(const Tm::t& a, const Tm::t& b) {
    if (auto it = seen_.find(a.get()); it != seen_.end()) return it->second == b.get();
    const bool eq = orvanex::api::mir::Type::equal(a->ty, b->ty) &&
                    Tm::equal_view([this](const Tm::t& x, const Tm::t& y) { return (*this)(x, y); },
                                   [](const auto& x, const auto& y) { return orvanex::api::mir::Type::equal(x, y); },
                                   a->view, b->view) &&
                    a->sub_anchor.has_value() == b->sub_anchor.has_value() &&
                    (!a->sub_anchor || orvanex::api::Sub_anchor::equal(*a->sub_anchor, *b->sub_anchor));
    if (eq) seen_.emplace(a.get(), b.get());
    return eq;
  }

 private:
  std::unordered_map<const void*, const void*> seen_;
};

// What differs between the fast run f and the reference run r (compared as
// run 2 with run 1 when `same_state` is false, as run 2 with run 3 when it
// is true); empty when they agree.  Failures are compared as closely as
// values: the fast readers charge in the reference's order, so the budget
// runs out at the same unit and a damaged input fails at the same fault.
inline std::string difference(const Outcome& r, const Outcome& f, bool same_state) {
  if (r.error != f.error) return "error: reference \"" + r.error + "\", fast \"" + f.error + "\"";
  if (same_state ? r.printed != f.printed : without_generations(r.printed) != without_generations(f.printed))
    return "printed value:\nreference " + r.printed + "\nfast      " + f.printed;
  if (r.work_left != f.work_left)
    return "work left: reference " + std::to_string(r.work_left) + ", fast " + std::to_string(f.work_left) +
           (r.error.empty() ? "" : " (both failed: \"" + r.error + "\")");
  if (r.cache.size() != f.cache.size())
    return "cache entries: reference " + std::to_string(r.cache.size()) + ", fast " + std::to_string(f.cache.size());
  Matcher equal;
  for (std::size_t i = 0; i < r.cache.size(); ++i) {
    const Entry& a = r.cache[i];
    const Entry& b = f.cache[i];
    const std::string at = "cache entry " + std::to_string(i) + " (offset " + std::to_string(a.off) + "): ";
    if (a.off != b.off || a.key != b.key || a.filled != b.filled)
      return at + "reference (" + std::to_string(a.off) + ", key " + std::to_string(a.key) + (a.filled ? "" : ", claimed") +
             "), fast (" + std::to_string(b.off) + ", key " + std::to_string(b.key) + (b.filled ? "" : ", claimed") + ")";
    if (a.term.has_value() != b.term.has_value()) return at + "a term on one side only";
    if (a.term && !(same_state ? a.term->same(*b.term) : equal(*a.term, *b.term)))
      return at + (same_state ? "not the same record" : "unequal terms");
  }
  return {};
}

// Reads the bytes the three ways; empty when the fast reader agrees with the
// reference, else what differs.  An input the reference reader cannot read
// for its depth (it nests a frame per chain cell) is left out.
inline std::string check(const std::string& bytes, const Read& read, const D::Options& opts = {}) {
  const Outcome r1 = run(bytes, Tm::create(), true, read, opts);
  if (r1.overflow) return {};
  const Tm::state st = Tm::create();
  const Outcome f = run(bytes, st, false, read, opts);
  if (std::string diff = difference(r1, f, false); !diff.empty()) return diff;
  const Outcome r3 = run(bytes, st, true, read, opts);
  if (std::string diff = difference(r3, f, true); !diff.empty()) return "in one state: " + diff;
  return {};
}

}  // namespace mir_differential
