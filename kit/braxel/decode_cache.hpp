// The decode cache: from offsets to the values read there, and the protocol
// by which a reader caches.
//
// A decoder owns one (`Decode::t::cache`); the caching reader of decode.hpp
// (`cached_read`, whose two steps `cache_look` and `cache_claim` other
// caching readers take too) and the readers of long chains are built on the
// protocol below, and nothing else reaches into the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kit/braxel/types.hpp"

namespace orvanekit::braxel::Decode {

using offset = Types::offset;

// Decode cache: offset -> (key identity, type-erased value).  The value is
// a node of a hash-consed state, a copy kept by the decoder (`keep`) or a
// value inside such a node (a MIR term's constant); null while it is being
// read.
struct Cache_entry {
  std::uint64_t key;
  const void* value;
};
// A flat table: the entries in one vector, in the order they were added,
// found through an open-addressing array of their positions.  A pointer to
// an entry is valid until the next insertion or erasure.
class Cache {
 public:
  // Offsets and key identities share an entry's first word: a million
  // cached values cost 16 MB, not 24.
  static constexpr int offset_bits = 44;
  static constexpr std::uint64_t max_key = (std::uint64_t{1} << (64 - offset_bits)) - 1;

  // A stored entry: its offset and key, then its value.
  struct Entry {
    std::uint64_t word;
    const void* value;
    std::uint64_t key() const noexcept { return word >> offset_bits; }
    offset off() const noexcept { return static_cast<offset>(word & offset_mask); }
  };

  // The table itself, for tests and for the protocol below.
  Entry* find(offset o) noexcept {
    if (slots_.empty()) return nullptr;
    std::size_t steps = 0;
    for (std::size_t i = home(o);; i = next(i)) {
      std::uint32_t s = slots_[i];
      if (s == 0) return nullptr;
      if (entries_[s - 1].off() == o) return &entries_[s - 1];
      if (++steps == crowded && span_ != 0) {
        spread();
        return find(o);
      }
    }
  }
  std::size_t count(offset o) noexcept { return find(o) != nullptr ? 1 : 0; }
  // Whether anything (a value or a claim, of any key) is at o.
  bool contains(offset o) noexcept { return find(o) != nullptr; }
  // Starts bringing the slot where o is looked for into the processor's
  // cache, ahead of a `find` or `emplace`.
  void prefetch(offset o) const noexcept {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(o)]);
  }
  // The entry at o, added as e when there is none; whether it was added.
  std::pair<Entry*, bool> emplace(offset o, Cache_entry e) {
    if (Entry* found = find(o)) return {found, false};
    if (full(entries_.size() + 1, slots_.size())) grow();
    entries_.push_back(Entry{pack(o, e.key), e.value});
    place(o, static_cast<std::uint32_t>(entries_.size()));
    return {&entries_.back(), true};
  }
  void erase(offset o);
  // Room for n entries; offsets below span (the buffer's length) get their
  // slots in the order of the offsets (see `home`).
  void reserve(std::size_t n, std::uint64_t span = 0);
  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }


  // ---- The protocol of a reader that caches ----
  //
  // A reader caching under a key looks first (`look_up`).  Where nothing is
  // cached it claims the offset (`Claim`: an entry with no value, so that a
  // value reached again from inside itself fails at once instead of
  // recursing until the stack or the work budget runs out), reads, and fills
  // the claim with the value; a claim neither filled nor handed over is
  // undone when it goes, so a failure leaves no trace.  A value made apart
  // from its reading enters at once (`enter`).

  // What a reader caching under `key` finds at o: nothing, a value of
  // another key (read without the cache: the first key to store a value at
  // an offset owns it) or its own value.  Its own key's claim with no value
  // yet fails: the value at o contains itself.
  struct Found {
    enum Kind : std::uint8_t { absent, foreign, own };
    Kind kind;
    const void* value;  // for `own`
  };
  Found look_up(offset o, std::uint64_t key) {
    const Entry* e = find(o);
    if (e == nullptr) return Found{Found::absent, nullptr};
    if (e->key() != key) return Found{Found::foreign, nullptr};
    if (e->value == nullptr) [[unlikely]]
      cycle(o);
    return Found{Found::own, e->value};
  }
  // Fails for a value at o reached again while it is being read.
  [[noreturn]] static void cycle(offset o);

  // A value made for o (where nothing is cached) enters under key.
  void enter(offset o, std::uint64_t key, const void* value) { emplace(o, Cache_entry{key, value}); }

  // An offset claimed under a key while its value is read (nothing may be
  // cached there yet).  `fill` gives the claim its value; a claim still
  // open when it goes is erased.
  class Claim {
   public:
    Claim(Cache& c, offset o, std::uint64_t key) : cache_(&c), off_(o), pos_(c.claim(o, key)) {}
    Claim(Claim&& other) noexcept
        : cache_(std::exchange(other.cache_, nullptr)), off_(other.off_), pos_(other.pos_) {}
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    Claim& operator=(Claim&&) = delete;
    ~Claim() {
      if (cache_ != nullptr) cache_->erase(off_);
    }
    void fill(const void* value) {
      cache_->fill_at(off_, pos_, value);
      cache_ = nullptr;
    }
    offset off() const noexcept { return off_; }

   private:
    Cache* cache_;
    offset off_;
    std::uint32_t pos_;
  };

  // The claims of a reader that claims many offsets before it fills them,
  // last claimed first filled (a chain read in a loop: each inner cell is
  // claimed on the way down, filled on the way up).  Kept small, since a
  // chain may have millions of cells; whatever is still claimed when they
  // go is erased, first claimed first.
  class Claims {
   public:
    explicit Claims(Cache& c) noexcept : cache_(c) {}
    Claims(const Claims&) = delete;
    Claims& operator=(const Claims&) = delete;
    ~Claims() {
      for (offset o : offs_) cache_.erase(o);
    }
    void push(offset o, std::uint64_t key) {
      offs_.push_back(o);
      pos_.push_back(cache_.claim(o, key));
    }
    // The last claim gets its value and is done with.
    void fill_last(const void* value) {
      cache_.fill_at(offs_.back(), pos_.back(), value);
      offs_.pop_back();
      pos_.pop_back();
    }
    std::size_t size() const noexcept { return offs_.size(); }
    // The offset of the i-th claim, and of the last (there is one).
    offset off(std::size_t i) const noexcept { return offs_[i]; }
    offset last() const noexcept { return offs_.back(); }
    // Starts bringing the i-th claim's entry into the processor's cache,
    // ahead of its `fill_last`.
    void prefetch(std::size_t i) const noexcept { cache_.prefetch_position(pos_[i]); }

   private:
    Cache& cache_;
    std::vector<offset> offs_;
    std::vector<std::uint32_t> pos_;
  };

 private:
  // Where an entry lies among the entries.  An erasure may move another
  // entry there, so `find_at` checks before it trusts a position.
  std::uint32_t position(const Entry* e) const noexcept {
    return static_cast<std::uint32_t>(e - entries_.data());
  }
  // The entry at o, looked for first at position p (where it was added).
  Entry* find_at(offset o, std::uint32_t p) noexcept {
    if (p < entries_.size() && entries_[p].off() == o) return &entries_[p];
    return find(o);
  }
  // Starts bringing the entry at position p into the processor's cache.
  void prefetch_position(std::uint32_t p) const noexcept {
    if (p < entries_.size()) __builtin_prefetch(&entries_[p]);
  }
  // An entry with no value for o (where there is none), and its position.
  std::uint32_t claim(offset o, std::uint64_t key) { return position(emplace(o, Cache_entry{key, nullptr}).first); }
  // The claimed entry at o, added at position p, gets its value.
  void fill_at(offset o, std::uint32_t p, const void* value) noexcept { find_at(o, p)->value = value; }
  static constexpr std::uint64_t offset_mask = (std::uint64_t{1} << offset_bits) - 1;
  static std::uint64_t pack(offset o, std::uint64_t key);
  // At most three slots in four hold an entry.
  static bool full(std::size_t entries, std::size_t slots) noexcept { return entries * 4 > slots * 3; }
  // Values close together in the buffer are read close together in time,
  // so their slots are kept close too.  At first the slots follow the
  // buffer: an offset's home lies as far into the table as the offset into
  // the buffer, so a walk through the buffer walks through the table, one
  // cache line after the other.  Data denser than the table crowds that
  // layout: once a search has gone `crowded` slots past its home, the
  // table is laid out again by the second rule for good.  By that rule,
  // each 64-byte stretch of the buffer has a run of 16 slots (one cache
  // line) at a hashed place, and an offset's home is in its stretch's run.
  // A stretch holds at most 64 values, so crowding stays local whatever
  // the data.  The table holds a whole number of runs, not necessarily a
  // power of two of them.
  static constexpr std::size_t crowded = 64;
  std::size_t home(offset o) const noexcept {
    auto u = static_cast<std::uint64_t>(o);
    if (u < span_) return static_cast<std::size_t>((static_cast<unsigned __int128>(u) * scale_) >> 64);
    std::uint64_t h = (u >> 6) * 0x9e3779b97f4a7c15ULL;
    auto run = static_cast<std::size_t>((static_cast<unsigned __int128>(h) * (slots_.size() >> 4)) >> 64);
    return (run << 4) + static_cast<std::size_t>((u >> 2) & 15);
  }
  std::size_t next(std::size_t i) const noexcept { return i + 1 == slots_.size() ? 0 : i + 1; }
  // Stores index in o's first free slot; how far past o's home that is.
  std::size_t put(offset o, std::uint32_t index) noexcept {
    std::size_t i = home(o);
    std::size_t steps = 0;
    while (slots_[i] != 0) {
      i = next(i);
      ++steps;
    }
    slots_[i] = index;
    return steps;
  }
  void place(offset o, std::uint32_t index) noexcept {
    if (put(o, index) >= crowded && span_ != 0) spread();
  }
  void grow();
  // The slots laid out again (in place), after a change of size or rule.
  void rehash() noexcept;
  // The second rule from now on.
  void spread() noexcept {
    span_ = 0;
    rehash();
  }
  // The first rule's span and scale (slots per byte, in 1/2^64ths), for the
  // present number of slots; the second rule alone when there are as many
  // slots as bytes.
  void set_span(std::uint64_t span) noexcept;

  std::vector<std::uint32_t> slots_;  // entry position + 1; 0: empty
  std::vector<Entry> entries_;
  std::uint64_t span_ = 0;  // offsets below this follow the first rule
  std::uint64_t scale_ = 0;
};

}  // namespace orvanekit::braxel::Decode
