// The event tape's blocks: taken from the heap as the recording grows, given
// back on a rewind and when the tape goes.  (Recording is inline in the
// header; replaying into a writer is defined with the writer.)
#include "kit/json/event_tape.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

#include "kit/common/exn.hpp"

namespace orvanekit::json {

Event_tape::~Event_tape() {
  for (const Block& b : blocks_) std::free(b.data);
}

Event_tape::Event_tape(Event_tape&& other) noexcept { *this = std::move(other); }

Event_tape& Event_tape::operator=(Event_tape&& other) noexcept {
  if (this != &other) {
    for (const Block& b : blocks_) std::free(b.data);
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    cur_ = std::exchange(other.cur_, nullptr);
    used_ = std::exchange(other.used_, 0);
    room_ = std::exchange(other.room_, 0);
    held_ = std::exchange(other.held_, 0);
    std::copy(std::begin(other.slots_), std::end(other.slots_), std::begin(slots_));
  }
  return *this;
}

// Blocks of this size come from the heap below the size that malloc maps
// afresh, so a recording takes the room its producer has just let go (the
// 100,000-region decomposition of bench/large_artifacts.py: a larger block
// left that room unused and raised the peak).
constexpr std::size_t kTapeBlock = std::size_t{1} << 16;

void Event_tape::next_block(std::size_t n) {
  if (cur_ != nullptr) blocks_.back().used = used_;
  const std::size_t size = std::max(n, kTapeBlock);
  blocks_.reserve(blocks_.size() + 1);
  char* p = static_cast<char*>(std::malloc(size));
  if (p == nullptr) throw std::bad_alloc();
  blocks_.push_back({p, size, 0});
  held_ += size;
  cur_ = p;
  used_ = 0;
  room_ = size;
}

void Event_tape::rewind(const Mark& m) {
  while (blocks_.size() > m.blocks) {
    held_ -= blocks_.back().size;
    std::free(blocks_.back().data);
    blocks_.pop_back();
    cur_ = blocks_.empty() ? nullptr : blocks_.back().data;
    room_ = blocks_.empty() ? 0 : blocks_.back().size;
  }
  used_ = m.used;
  // A slot may name a text whose recording is gone: start them afresh.
  for (Slot& s : slots_) s.len = s.keep = 0;
}

void Event_tape::unknown_event() { throw common::Invalid_argument("JSON event tape: unknown event"); }

}  // namespace orvanekit::json
