// The event tape: a recording of JSON writer events, written out later.
//
// A producer records the events of its values (the calls of `json::Writer`)
// and can let go of its source at once; the tape feeds them to a writer once
// the producer is sure it wants them written.  Recording is inline, since it
// sits on the output's hot path; reading the recording back is the template
// `replay_into`, beside it in this file.  The format both follow, a tag byte
// per event and then its operands, is stated once, beside the tags (the enum
// in `Event_tape`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvanekit::json {

class Writer;

namespace detail {
inline std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint32_t load4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Whether the `n` bytes at `a` and at `b` are the same, for n from 1 to 16
// (the longest text a tape's slot holds): two loads from each end,
// overlapping when the text is short, in place of a call to memcmp for every
// key and short string recorded.
inline bool same_short(const char* a, const char* b, std::size_t n) {
  if (n >= 8) return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}
// Its plain twin, which the tests compare it with.
inline bool same_short_plain(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace detail

// A recording of writer events, written out later by `replay`: the writer
// then receives exactly the events recorded, in order.  Held compactly (a
// tag byte per event, then a count, the bytes of a text or the eight bytes of
// a number; a short text that came before is one byte naming it: the format
// beside the tags, below), so that a producer can let go of its source as
// soon as its events are recorded and write them once it is sure it wants
// to.  Nothing is checked while recording; `replay` checks as `Writer` does.
class Event_tape {
 public:
  Event_tape() = default;
  ~Event_tape();
  Event_tape(Event_tape&& other) noexcept;
  Event_tape& operator=(Event_tape&& other) noexcept;
  Event_tape(const Event_tape&) = delete;
  Event_tape& operator=(const Event_tape&) = delete;

  void null() { put(kNull); }
  void bool_(bool b) { put(b ? kTrue : kFalse); }
  void int_(std::int64_t i) { put_bits(kInt, i); }
  void intlit(std::string_view text) { put_text(kIntlit, text); }
  void float_(double d) { put_bits(kFloat, d); }
  void string(std::string_view s) { put_short_or_text(kString, s); }
  void begin_list(std::size_t n) { put_count(kBegin_list, n); }
  void end_list() { put(kEnd_list); }
  void begin_assoc(std::size_t n) { put_count(kBegin_assoc, n); }
  void key(std::string_view k) { put_short_or_text(kKey, k); }
  void end_assoc() { put(kEnd_assoc); }

  // A place in the recording, to go back to with `rewind`.
  struct Mark {
    std::size_t blocks;
    std::size_t used;
  };
  Mark mark() const { return {blocks_.size(), used_}; }
  // Forgets the events recorded after the mark.
  void rewind(const Mark& m);
  // Bytes held (the blocks' room).
  std::size_t bytes() const { return held_; }
  // Feeds the recorded events to `w`, first to last.  Into a compact writer
  // the events go to its state directly (the same steps as the writer's
  // calls, inlined); into a pretty one through its calls.  (Defined with the
  // writer, whose state the compact replay steps through.)
  void replay(Writer& w) const;
  // The plain way, every event through the writer's calls, for either form:
  // the twin the tests compare `replay` with.
  void replay_plain(Writer& w) const;

 private:
  // The format: a tag byte per event, then its operands.  A count or a
  // text's length is a varint (seven bits a byte, least significant first,
  // the high bit set on every byte but the last); a number is its eight
  // bytes as the machine holds them.
  //
  // A string or key of 1 to 16 bytes goes by a slot (a table of `kSlots`
  // short texts, chosen by a hash of the text): "new" records the text, which
  // the slot holds from then on, "again" names the slot that holds it.  A
  // text that its slot keeps out (see `kSlotKeep`), the empty text and longer
  // ones are written in full.  Reading keeps the same table: a slot's text
  // is the one its last "new" gave.
  enum : unsigned char {  // tag  event          operands
    kNull,                //  0   null           -
    kFalse,               //  1   false          -
    kTrue,                //  2   true           -
    kInt,                 //  3   int            8 bytes: the std::int64_t
    kIntlit,              //  4   intlit         varint length, the text
    kFloat,               //  5   float          8 bytes: the double
    kString,              //  6   string         varint length, the text
    kBegin_list,          //  7   begin_list     varint count of elements
    kEnd_list,            //  8   end_list       -
    kBegin_assoc,         //  9   begin_assoc    varint count of members
    kKey,                 // 10   key            varint length, the text
    kEnd_assoc,           // 11   end_assoc      -
    kString_new,          // 12   string, new    slot byte, length byte (1 to 16), the text
    kString_again,        // 13   string, again  slot byte
    kKey_new,             // 14   key, new       slot byte, length byte (1 to 16), the text
    kKey_again,           // 15   key, again     slot byte
  };
  // Texts up to this length go into slots: every key and constructor name
  // of a syntax tree's JSON form (the longest, "decorator_list", has 14).
  static constexpr std::size_t kMaxSlotted = 16;
  // A slot's reference is written as one byte, so there are as many slots as
  // one byte can name.
  static constexpr std::size_t kSlots = 256;
  // A slot that served again keeps its text against this many other texts
  // that fall on it (each written out in full meanwhile), so that names met
  // once do not push out the keys met all the time (the test names of
  // bench/large_artifacts.py's decomposition).
  static constexpr unsigned char kSlotKeep = 3;
  struct Slot {
    unsigned char len = 0;   // 0: empty
    unsigned char keep = 0;  // up to kSlotKeep
    char text[kMaxSlotted];
  };
  struct Block {
    char* data;
    std::size_t size;  // its room
    std::size_t used;  // bytes in use, once it is full (see `used_`)
  };

  // ---- Recording ----

  // Room for `n` more bytes in the current block.
  char* room(std::size_t n) {
    if (room_ - used_ < n) next_block(n);
    return cur_ + used_;
  }
  void next_block(std::size_t n);
  void put(unsigned char tag) { *room(1) = static_cast<char>(tag), ++used_; }
  template <class N>
  void put_bits(unsigned char tag, N v) {
    char* p = room(1 + sizeof v);
    p[0] = static_cast<char>(tag);
    std::memcpy(p + 1, &v, sizeof v);
    used_ += 1 + sizeof v;
  }
  // A count or a length, as a varint.
  static char* put_varint(char* p, std::size_t n) {
    while (n >= 0x80) {
      *p++ = static_cast<char>(n | 0x80);
      n >>= 7;
    }
    *p++ = static_cast<char>(n);
    return p;
  }
  void put_count(unsigned char tag, std::size_t n) {
    char* p = room(11);
    *p = static_cast<char>(tag);
    used_ += static_cast<std::size_t>(put_varint(p + 1, n) - p);
  }
  void put_text(unsigned char tag, std::string_view s) {
    char* p = room(11 + s.size());
    *p = static_cast<char>(tag);
    char* q = put_varint(p + 1, s.size());
    if (!s.empty()) std::memcpy(q, s.data(), s.size());
    used_ += static_cast<std::size_t>(q - p) + s.size();
  }
  static std::size_t slot_of(std::string_view s) {
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::uint32_t h = static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[s.size() - 1]) << 8 |
                            static_cast<std::uint32_t>(u[s.size() / 2]) << 16 |
                            static_cast<std::uint32_t>(s.size()) << 24;
    return (h * 0x9E3779B1u) >> 24;
  }
  // `tag` is kString or kKey; its slotted forms are kString_new and
  // kString_again, or kKey_new and kKey_again.
  void put_short_or_text(unsigned char tag, std::string_view s) {
    if (s.empty() || s.size() > kMaxSlotted) return put_text(tag, s);
    const std::size_t i = slot_of(s);
    Slot& slot = slots_[i];
    const bool again = slot.len == s.size() && detail::same_short(slot.text, s.data(), s.size());
    const unsigned char is_key = tag == kKey ? 1 : 0;
    if (again) {
      if (slot.keep < kSlotKeep) ++slot.keep;
      char* p = room(2);
      p[0] = static_cast<char>(is_key ? kKey_again : kString_again);
      p[1] = static_cast<char>(i);
      used_ += 2;
      return;
    }
    if (slot.keep > 0) {
      --slot.keep;
      return put_text(tag, s);
    }
    slot.len = static_cast<unsigned char>(s.size());
    std::memcpy(slot.text, s.data(), s.size());
    char* p = room(3 + s.size());
    p[0] = static_cast<char>(is_key ? kKey_new : kString_new);
    p[1] = static_cast<char>(i);
    p[2] = static_cast<char>(s.size());
    std::memcpy(p + 3, s.data(), s.size());
    used_ += 3 + s.size();
  }

  // ---- Reading ----

  template <class Slots, class To>
  void replay_into(To& w) const;
  [[noreturn]] static void unknown_event();

  std::vector<Block> blocks_;  // the full ones, then the current one
  char* cur_ = nullptr;        // the current block
  std::size_t used_ = 0;       // bytes of it in use
  std::size_t room_ = 0;       // its size
  std::size_t held_ = 0;
  Slot slots_[kSlots];
};

// The events of the tape, each handed to `w` as the call that records it
// would be, but a slotted text in the writer's quoted form (`quoted_string`,
// `quoted_key`), quoted once each time its slot takes it: `Slots(kSlots)`
// keeps the slots' texts in that form, `set(i, text)` giving slot i its text
// (and returning its quoted form), `get(i)` returning slot i's (either in a
// form that `w`'s `quoted_string` and `quoted_key` take).  `w` is
// either the writer itself (the plain way, for the pretty form) or its
// compact state, whose event steps are then inlined into the loop: both are
// instantiated where the writer is defined.
template <class Slots, class To>
void Event_tape::replay_into(To& w) const {
  Slots slots(kSlots);
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const char* p = blocks_[b].data;
    const char* const end = p + (b + 1 == blocks_.size() ? used_ : blocks_[b].used);
    auto count = [&p] {
      std::size_t n = 0;
      unsigned shift = 0;
      for (;;) {
        auto c = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(c & 0x7f) << shift;
        if (c < 0x80) return n;
        shift += 7;
      }
    };
    auto text = [&p, &count] {
      std::size_t n = count();
      std::string_view s(p, n);
      p += n;
      return s;
    };
    auto slotted_new = [&p, &slots] {
      auto i = static_cast<unsigned char>(p[0]);
      auto n = static_cast<unsigned char>(p[1]);
      auto q = slots.set(i, std::string_view(p + 2, n));
      p += 2 + n;
      return q;
    };
    auto slotted_again = [&p, &slots] { return slots.get(static_cast<unsigned char>(*p++)); };
    while (p < end) {
      auto tag = static_cast<unsigned char>(*p++);
      switch (tag) {
        case kNull: w.null(); break;
        case kFalse: w.bool_(false); break;
        case kTrue: w.bool_(true); break;
        case kInt: {
          std::int64_t i;
          std::memcpy(&i, p, sizeof i);
          p += sizeof i;
          w.int_(i);
          break;
        }
        case kIntlit: w.intlit(text()); break;
        case kFloat: {
          double d;
          std::memcpy(&d, p, sizeof d);
          p += sizeof d;
          w.float_(d);
          break;
        }
        case kString: w.string(text()); break;
        case kBegin_list: w.begin_list(count()); break;
        case kEnd_list: w.end_list(); break;
        case kBegin_assoc: w.begin_assoc(count()); break;
        case kKey: w.key(text()); break;
        case kEnd_assoc: w.end_assoc(); break;
        case kString_new: w.quoted_string(slotted_new()); break;
        case kString_again: w.quoted_string(slotted_again()); break;
        case kKey_new: w.quoted_key(slotted_new()); break;
        case kKey_again: w.quoted_key(slotted_again()); break;
        default: unknown_event();
      }
    }
  }
}

}  // namespace orvanekit::json
