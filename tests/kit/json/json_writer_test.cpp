// Writing from events: the same text as the value tree's writer, checked
// against a plain recursive layout on many random trees, and the refusal of
// events that do not make one value of the announced sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "kit/json/event_tape.hpp"
#include "kit/json/json.hpp"

namespace json = orvanekit::json;
using json::t;

namespace {

// The layout rules written the obvious way: measure the one-line form, then
// write it or break.  Slow and recursive, but plainly right.
struct Reference {
  // All three are in columns: width is the line width, step the indent per level, and max_indent
  // the cap that newline applies.
  Reference(std::size_t w, std::size_t s, std::size_t m) : width(w), step(s), max_indent(m) {}
  std::size_t width, step, max_indent;
  // out is the text so far. line_start is the offset in out where the current line begins, and
  // line_indent is that line's indent; together they give the current column and the children's
  // indent.
  std::string out;
  std::size_t line_start = 0, line_indent = 0;

  // Returns the element or member count; callers pass only lists and objects.
  static std::size_t size(const t& v) { return v.is_list() ? v.get_list().size() : v.get_assoc().size(); }
  // Builds the one-line pretty form recursively: scalars as compact_string writes them, empty
  // containers as [] and {}, and others with "[ ", ", ", ": " and " ]".
  static std::string flat(const t& v) {
    if (!(v.is_list() || v.is_assoc())) return json::compact_string(v);
    if (size(v) == 0) return v.is_list() ? "[]" : "{}";
    std::string s = v.is_list() ? "[ " : "{ ";
    for (std::size_t i = 0; i < size(v); ++i) {
      if (i > 0) s += ", ";
      if (v.is_list()) {
        s += flat(v.get_list()[i]);
      } else {
        std::string k;
        json::append_quoted(k, v.get_assoc()[i].key);
        s += k + ": " + flat(v.get_assoc()[i].value);
      }
    }
    return s + (v.is_list() ? " ]" : " }");
  }
  // Starts a new line at min(indent, max_indent), so deeper levels stop at the cap.
  void newline(std::size_t indent) {
    indent = std::min(indent, max_indent);
    out += '\n';
    line_start = out.size();
    out.append(indent, ' ');
    line_indent = indent;
  }
  // Writes v at the current column, reserving one column when a comma will follow. Scalars, empty
  // containers and anything whose flat form fits the room are written flat; otherwise each child
  // goes on its own line one step in. For example, at width 78 and column 2 with a comma to
  // follow, the room is 75, so a 76-wide list breaks.
  void value(const t& v, bool trailing) {
    std::string f = flat(v);
    std::size_t col = out.size() - line_start;
    std::size_t need = trailing ? 1 : 0;
    // If the column plus the comma already passes the width, the room is 0, so with width 0 every
    // non-empty container breaks.
    std::size_t room = col + need <= width ? width - col - need : 0;
    if (!(v.is_list() || v.is_assoc()) || size(v) == 0 || f.size() <= room) {
      out += f;
      return;
    }
    // Children are indented from the current line's indent, not from the bracket's column.
    std::size_t indent = line_indent;
    out += v.is_list() ? '[' : '{';
    for (std::size_t i = 0; i < size(v); ++i) {
      if (i > 0) out += ',';
      newline(indent + step);
      bool more = i + 1 < size(v);
      if (v.is_list()) {
        value(v.get_list()[i], more);
      } else {
        json::append_quoted(out, v.get_assoc()[i].key);
        out += ": ";
        value(v.get_assoc()[i].value, more);
      }
    }
    // The closing bracket goes back to the indent of the opening line.
    newline(indent);
    out += v.is_list() ? ']' : '}';
  }
};

t random_tree(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  // At depth 0 or below, pick % 5 yields only scalars (cases 0 to 4), which bounds the tree. Above
  // that, three tenths of values are lists and two tenths objects.
  int k = depth <= 0 ? pick(rng) % 5 : pick(rng);
  switch (k) {
    case 0: return json::null();
    case 1: return json::int_(static_cast<std::int64_t>(rng() % 100000) - 500);
    // Each string is a run of one letter, 0 to 39 long.
    case 2: return json::string(std::string(rng() % 40, static_cast<char>('a' + rng() % 26)));
    case 3: return json::bool_(rng() % 2 == 0);
    // These are multiples of 1/8 below 125, exact in a double and with short texts.
    case 4: return json::float_(static_cast<double>(rng() % 1000) / 8.0);
    case 5:
    case 6:
    case 7: {
      json::array a;
      int n = static_cast<int>(rng() % 6);
      for (int i = 0; i < n; ++i) a.push_back(random_tree(rng, depth - 1));
      return json::list(std::move(a));
    }
    default: {
      json::object o;
      int n = static_cast<int>(rng() % 5);
      // Keys are runs of 'k', 1 to 6 long, so duplicates within an object are common.
      for (int i = 0; i < n; ++i) o.push_back({std::string(1 + rng() % 6, 'k'), random_tree(rng, depth - 1)});
      return json::assoc(std::move(o));
    }
  }
}

TEST(JsonWriter, PrettyMatchesThePlainLayoutOnRandomTrees) {
  std::mt19937 rng(20261213);
  struct Setting {
    int width, indent, max_indent;
  };
  // Width 0 breaks every non-empty container; the other settings mix wide and narrow lines, small
  // and large steps, and low and high caps.
  for (Setting s : {Setting{78, 2, 68}, Setting{30, 2, 10}, Setting{12, 4, 6}, Setting{0, 2, 68}}) {
    json::Pretty_options opts;
    opts.width = s.width;
    opts.indent = s.indent;
    opts.max_indent = s.max_indent;
    for (int i = 0; i < 400; ++i) {
      // The depth cycles from 2 to 10, and the pretty writer must match Reference byte for byte.
      t v = random_tree(rng, 2 + i % 9);
      Reference ref(static_cast<std::size_t>(s.width), static_cast<std::size_t>(s.indent),
                    static_cast<std::size_t>(s.max_indent));
      ref.value(v, false);
      ASSERT_EQ(json::pretty_string(v, opts), ref.out) << "width " << s.width << ", tree " << i;
    }
  }
}

// Feeds the events of `v` to a writer.
template <class W>
void feed(W& w, const t& v) {
  // Sends v as events: a scalar as one call, a container as begin with its real size, then the
  // children with a key before each member value, then end. The writer checks its counts against
  // the announced size.
  switch (v.tag()) {
    case json::Tag::Null: w.null(); break;
    case json::Tag::Bool: w.bool_(v.get_bool()); break;
    case json::Tag::Int: w.int_(v.get_int()); break;
    case json::Tag::Intlit: w.intlit(v.get_intlit()); break;
    case json::Tag::Float: w.float_(v.get_float()); break;
    case json::Tag::String: w.string(v.get_string()); break;
    case json::Tag::List:
      w.begin_list(v.get_list().size());
      for (const t& e : v.get_list()) feed(w, e);
      w.end_list();
      break;
    case json::Tag::Assoc:
      w.begin_assoc(v.get_assoc().size());
      for (const json::field& m : v.get_assoc()) {
        w.key(m.key);
        feed(w, m.value);
      }
      w.end_assoc();
      break;
  }
}

TEST(JsonWriter, BuilderMakesTheTreeOfTheEvents) {
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) {
    t v = random_tree(rng, 6);
    json::Value_builder b;
    // Value_builder turns the events back into a tree, and take hands that tree over; it must
    // equal the source.
    feed(b, v);
    EXPECT_TRUE(b.take() == v);
  }
  json::Value_builder b;
  b.begin_list(2);
  // An intlit and a lone 0xff byte pass through the builder unchanged, as the written text shows.
  b.intlit("123456789012345678901234567890");
  b.string("\xff");
  b.end_list();
  EXPECT_EQ(json::compact_string(b.take()), R"([123456789012345678901234567890,"\u00ff"])");
}

// A tree whose texts vary in content and length: short keys and strings that
// repeat and collide in the tape's slots, the empty text, texts just past the
// slotted length, and long ones.
t tape_tree(std::mt19937& rng, int depth) {
  auto text = [&rng] {
    static const std::size_t lengths[] = {0, 1, 2, 5, 14, 16, 17, 40};
    std::string s(lengths[rng() % 8], 'a');
    // A third of the characters are a to d; the rest are a quote, a backslash, a newline, 0xc3 or
    // 0xff, so most texts need escapes. No character in the set can continue 0xc3, so every 0xc3
    // is escaped.
    for (char& c : s) c = static_cast<char>(rng() % 3 == 0 ? 'a' + rng() % 4 : "\"\\\n\xc3\xff"[rng() % 5]);
    return s;
  };
  std::uniform_int_distribution<int> pick(0, 9);
  int k = depth <= 0 ? pick(rng) % 6 : pick(rng);
  switch (k) {
    case 0: return json::null();
    case 1: return json::int_(static_cast<std::int64_t>(rng()) * (rng() % 2 == 0 ? -1 : 1) << (rng() % 32));
    case 2: return json::string(text());
    case 3: return json::bool_(rng() % 2 == 0);
    case 4: return json::float_(static_cast<double>(rng() % 1000) / 8.0);
    // A minus sign, a 32-bit number and 21 zeros make a value far past int64, so it is stored as
    // an intlit.
    case 5: return json::intlit("-" + std::to_string(rng()) + "000000000000000000000");
    case 6:
    case 7: {
      json::array a;
      int n = static_cast<int>(rng() % 6);
      for (int i = 0; i < n; ++i) a.push_back(tape_tree(rng, depth - 1));
      return json::list(std::move(a));
    }
    default: {
      json::object o;
      int n = static_cast<int>(rng() % 5);
      for (int i = 0; i < n; ++i) o.push_back({text(), tape_tree(rng, depth - 1)});
      return json::assoc(std::move(o));
    }
  }
}

// A tape written out gives the text of its events written at once, in both
// forms; what was recorded after a mark and rewound leaves no trace.
TEST(JsonWriter, TapeReplaysItsEvents) {
  std::mt19937 rng(20261214);
  // Each round records 1 to 4 values on a fresh tape and keeps the same values in kept, so the
  // tape's replay can be checked against the tree writer.
  for (int i = 0; i < 300; ++i) {
    json::array kept;
    json::Event_tape tape;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < n; ++k) {
      t v = tape_tree(rng, 1 + i % 7);
      // Sometimes a value is recorded, then undone.
      if (rng() % 3 == 0) {
        // A mark is taken before a throwaway value, which is sometimes followed by a string over
        // 70000 bytes. rewind must drop all of it, including the large text.
        json::Event_tape::Mark m = tape.mark();
        feed(tape, tape_tree(rng, 4));
        if (rng() % 2 == 0) feed(tape, json::string(std::string(70000 + rng() % 1000, 'r')));
        tape.rewind(m);
      }
      feed(tape, v);
      kept.push_back(std::move(v));
    }
    // A text longer than a block of the tape.
    if (i % 50 == 0) {
      // Every 50th round adds a string of 200000 bytes ending in a control byte that must be
      // escaped.
      kept.push_back(json::string(std::string(200000, 'L') + "\x01"));
      feed(tape, kept.back());
    }
    t whole = json::list(std::move(kept));
    for (bool pretty : {false, true}) {
      json::String_sink sink;
      std::unique_ptr<json::Writer> w =
          pretty ? std::make_unique<json::Writer>(sink, json::Pretty_options{}) : std::make_unique<json::Writer>(sink);
      // The tape holds only the elements. The outer list is opened with the kept count so that the
      // events form one value.
      w->begin_list(whole.get_list().size());
      tape.replay(*w);
      w->end_list();
      // finish closes the document; any misuse not yet reported surfaces here, as the refusal
      // tests below show.
      w->finish();
      ASSERT_EQ(sink.text, pretty ? json::pretty_string(whole) : json::compact_string(whole)) << "tape " << i;
      // The plain replay, every event through the writer's calls, writes the same.
      json::String_sink plain_sink;
      std::unique_ptr<json::Writer> pw = pretty ? std::make_unique<json::Writer>(plain_sink, json::Pretty_options{})
                                                : std::make_unique<json::Writer>(plain_sink);
      pw->begin_list(whole.get_list().size());
      // replay_plain goes through the writer's public calls one event at a time, and its text must
      // match replay's.
      tape.replay_plain(*pw);
      pw->end_list();
      pw->finish();
      ASSERT_EQ(plain_sink.text, sink.text) << "tape " << i;
    }
  }
}

// The tape's comparison of short texts answers as a byte-by-byte comparison
// for every length it is used for, with a difference at every position and
// texts that agree only at the ends or only in the middle.
TEST(JsonWriter, TapeShortTextComparisonAgreesWithPlainTwin) {
  std::mt19937 rng(20261215);
  for (std::size_t n = 1; n <= 16; ++n) {
    for (int round = 0; round < 200; ++round) {
      char a[16], b[16];
      // The letters come from an alphabet of three, so equal texts are common.
      for (std::size_t k = 0; k < n; ++k) a[k] = b[k] = static_cast<char>('a' + rng() % 3);
      // In three rounds of four, one byte is changed by a nonzero xor, so a and b differ there;
      // the other rounds leave them equal.
      if (round % 4 != 0) b[rng() % n] ^= static_cast<char>(1 + rng() % 255);
      // Every seventh round with n > 2 also makes the middle byte differ by 0x20 alone.
      if (round % 7 == 0 && n > 2) b[n / 2] = static_cast<char>(a[n / 2] ^ 0x20);
      ASSERT_EQ(json::detail::same_short(a, b, n), json::detail::same_short_plain(a, b, n)) << "length " << n;
    }
    // A single difference at each position must be caught, and a text must compare equal to
    // itself.
    for (std::size_t at = 0; at < n; ++at) {
      char a[16], b[16];
      for (std::size_t k = 0; k < n; ++k) a[k] = b[k] = 'x';
      b[at] = 'y';
      EXPECT_FALSE(json::detail::same_short(a, b, n)) << "length " << n << ", difference at " << at;
      EXPECT_TRUE(json::detail::same_short(a, a, n));
    }
  }
}

// Strings passed to the writer need to live only for their call.
TEST(JsonWriter, KeepsNoReferenceToTheCallersText) {
  json::String_sink sink;
  {
    // Under the default options this short object stays on one line, and that is decided only at
    // end_assoc. The key and text must therefore already be copied when they are overwritten with
    // '#'.
    json::Writer w(sink, json::Pretty_options{});
    w.begin_assoc(2);
    for (const char* k : {"first", "second"}) {
      std::string key = k, text(10, k[0]);
      w.key(key);
      w.string(text);
      key.assign(key.size(), '#');
      text.assign(text.size(), '#');
    }
    w.end_assoc();
    w.finish();
  }
  EXPECT_EQ(sink.text, R"({ "first": "ffffffffff", "second": "ssssssssss" })");
}

TEST(JsonWriter, RefusesEventsThatAreNotOneValue) {
  struct Case {
    const char* what;
    std::function<void(json::Writer&)> events;
  };
  // Each case stops short of, or goes beyond, exactly one value with the announced counts. The
  // refusal may come from an event call or from finish. The lambdas use the comma operator to make
  // their calls in order.
  const std::vector<Case> cases = {
      {"nothing", [](json::Writer&) {}},
      {"two values", [](json::Writer& w) { w.null(), w.null(); }},
      {"too few elements", [](json::Writer& w) { w.begin_list(2), w.null(), w.end_list(); }},
      {"too many elements", [](json::Writer& w) { w.begin_list(1), w.null(), w.null(); }},
      {"an element of an empty array", [](json::Writer& w) { w.begin_list(0), w.null(); }},
      {"a value without a key", [](json::Writer& w) { w.begin_assoc(1), w.null(); }},
      {"a key without a value", [](json::Writer& w) { w.begin_assoc(1), w.key("k"), w.end_assoc(); }},
      {"a key in an array", [](json::Writer& w) { w.begin_list(1), w.key("k"); }},
      {"two keys", [](json::Writer& w) { w.begin_assoc(2), w.key("a"), w.key("b"); }},
      {"a mismatched end", [](json::Writer& w) { w.begin_list(0), w.end_assoc(); }},
      {"an open array", [](json::Writer& w) { w.begin_list(1), w.int_(1); }},
  };
  for (const Case& c : cases) {
    for (bool pretty : {false, true}) {
      json::String_sink sink;
      bool refused = false;
      try {
        std::unique_ptr<json::Writer> w =
            pretty ? std::make_unique<json::Writer>(sink, json::Pretty_options{}) : std::make_unique<json::Writer>(sink);
        c.events(*w);
        w->finish();
      } catch (const orvanekit::common::Invalid_argument&) {
        refused = true;
      }
      EXPECT_TRUE(refused) << c.what << (pretty ? " (pretty)" : " (compact)");
    }
  }
}

// Which text each misuse gets, on each of the writer's three paths: compact,
// pretty while a container's fate is open (held: the default width), and
// pretty once it broke (written directly: width 0 breaks every container at
// its first element, so the later events of each case go directly).
TEST(JsonWriter, NamesEachMisuseOnEachPath) {
  struct Case {
    const char* what;
    std::function<void(json::Writer&)> events;
    const char* compact;
    const char* held;
    const char* direct;
  };
  // Every message must follow the prefix "JSON writer: ", which is added at the comparison.
  const char* const kSecond = "a second value";
  const char* const kMoreElements = "more elements than announced";
  const char* const kMoreMembers = "more members than announced";
  const char* const kNoKey = "a member value without a key";
  const char* const kKeyOutside = "a key outside an object";
  const char* const kUnbalanced = "unbalanced end";
  const char* const kFewer = "fewer elements than announced";
  const char* const kIncomplete = "incomplete value";
  // The text can depend on the path. A value in a top-level empty object gets kNoKey in compact
  // but kMoreElements on both pretty paths, while nested in a list the held path still gives
  // kNoKey.
  const std::vector<Case> cases = {
      {"nothing", [](json::Writer&) {}, kIncomplete, kIncomplete, kIncomplete},
      {"two values", [](json::Writer& w) { w.null(), w.null(); }, kSecond, kSecond, kSecond},
      {"a key at the top", [](json::Writer& w) { w.key("k"); }, kKeyOutside, kKeyOutside, kKeyOutside},
      {"an end at the top", [](json::Writer& w) { w.null(), w.end_list(); }, kUnbalanced, kUnbalanced, kUnbalanced},
      {"too few elements", [](json::Writer& w) { w.begin_list(2), w.null(), w.end_list(); }, kFewer, kFewer, kFewer},
      {"too many elements", [](json::Writer& w) { w.begin_list(2), w.null(), w.null(), w.null(); }, kMoreElements,
       kMoreElements, kMoreElements},
      {"an element of an empty array", [](json::Writer& w) { w.begin_list(0), w.null(); }, kMoreElements,
       kMoreElements, kMoreElements},
      {"a value in an empty object", [](json::Writer& w) { w.begin_assoc(0), w.null(); }, kNoKey, kMoreElements,
       kMoreElements},
      {"a value in a nested empty object", [](json::Writer& w) { w.begin_list(1), w.begin_assoc(0), w.null(); },
       kNoKey, kNoKey, kMoreElements},
      {"a key in an empty object", [](json::Writer& w) { w.begin_assoc(0), w.key("k"); }, kMoreMembers,
       kKeyOutside, kKeyOutside},
      {"a key in a nested empty object", [](json::Writer& w) { w.begin_list(1), w.begin_assoc(0), w.key("k"); },
       kMoreMembers, kMoreMembers, kKeyOutside},
      {"a value without a key", [](json::Writer& w) { w.begin_assoc(2), w.key("a"), w.null(), w.null(); }, kNoKey,
       kNoKey, kNoKey},
      {"a key without a value", [](json::Writer& w) { w.begin_assoc(2), w.key("a"), w.null(), w.key("b"), w.end_assoc(); },
       kFewer, kFewer, kFewer},
      {"a key in an array", [](json::Writer& w) { w.begin_list(2), w.null(), w.key("k"); }, kKeyOutside, kKeyOutside,
       kKeyOutside},
      {"two keys", [](json::Writer& w) { w.begin_assoc(2), w.key("a"), w.null(), w.key("b"), w.key("c"); },
       kKeyOutside, kKeyOutside, kKeyOutside},
      {"too many members", [](json::Writer& w) { w.begin_assoc(1), w.key("a"), w.null(), w.key("b"); }, kMoreMembers,
       kMoreMembers, kMoreMembers},
      {"a mismatched end", [](json::Writer& w) { w.begin_list(1), w.null(), w.end_assoc(); }, kUnbalanced,
       kUnbalanced, kUnbalanced},
      {"a mismatched end of an empty array", [](json::Writer& w) { w.begin_list(0), w.end_assoc(); }, kUnbalanced,
       kUnbalanced, kUnbalanced},
      {"an open array", [](json::Writer& w) { w.begin_list(2), w.int_(1); }, kIncomplete, kIncomplete, kIncomplete},
  };
  enum Path { kCompact, kHeld, kDirect };
  for (const Case& c : cases) {
    for (Path path : {kCompact, kHeld, kDirect}) {
      json::String_sink sink;
      json::Pretty_options narrow;
      // At width 0 every container breaks at its first element, so the later events go straight to
      // the sink.
      narrow.width = 0;
      // This stays "(none)" if nothing throws, so a missing refusal fails the comparison.
      std::string message = "(none)";
      try {
        std::unique_ptr<json::Writer> w = path == kCompact ? std::make_unique<json::Writer>(sink)
                                          : path == kHeld  ? std::make_unique<json::Writer>(sink, json::Pretty_options{})
                                                           : std::make_unique<json::Writer>(sink, narrow);
        c.events(*w);
        w->finish();
      } catch (const orvanekit::common::Invalid_argument& e) {
        message = e.message();
      }
      const char* expected = path == kCompact ? c.compact : path == kHeld ? c.held : c.direct;
      EXPECT_EQ(message, std::string("JSON writer: ") + expected)
          << c.what << (path == kCompact ? " (compact)" : path == kHeld ? " (pretty, held)" : " (pretty, direct)");
    }
  }
}

// A tape whose events are not one value is refused by `replay` with the text
// the writer's own calls give (`replay_plain`), in both forms.
TEST(JsonWriter, TapeReplayRefusesAsTheWritersCallsDo) {
  struct Case {
    const char* what;
    void (*events)(json::Event_tape&);
  };
  // Recording these events on the tape throws nothing, since c.events runs outside any try;
  // refusal comes only on replay. The cases include a 40-byte key as well as short ones.
  const std::vector<Case> cases = {
      {"two values", [](json::Event_tape& t) { t.null(), t.null(); }},
      {"a key at the top", [](json::Event_tape& t) { t.key("k"); }},
      {"an end at the top", [](json::Event_tape& t) { t.null(), t.end_list(); }},
      {"too few elements", [](json::Event_tape& t) { t.begin_list(2), t.null(), t.end_list(); }},
      {"too many elements", [](json::Event_tape& t) { t.begin_list(1), t.int_(1), t.string("s"); }},
      {"a value without a key", [](json::Event_tape& t) { t.begin_assoc(1), t.float_(0.5); }},
      {"a key in an array", [](json::Event_tape& t) { t.begin_list(2), t.bool_(true), t.key("k"); }},
      {"a long key in an array", [](json::Event_tape& t) { t.begin_list(2), t.null(), t.key(std::string(40, 'k')); }},
      {"too many members", [](json::Event_tape& t) { t.begin_assoc(1), t.key("a"), t.null(), t.key("a"); }},
      {"a mismatched end", [](json::Event_tape& t) { t.begin_list(1), t.intlit("7"), t.end_assoc(); }},
      {"an open object", [](json::Event_tape& t) { t.begin_assoc(1), t.key("a"); }},
  };
  // Replays through replay or replay_plain and returns the refusal text, or "(none)" if there is
  // none.
  auto message = [](const json::Event_tape& tape, bool pretty, bool plain) {
    json::String_sink sink;
    try {
      std::unique_ptr<json::Writer> w =
          pretty ? std::make_unique<json::Writer>(sink, json::Pretty_options{}) : std::make_unique<json::Writer>(sink);
      plain ? tape.replay_plain(*w) : tape.replay(*w);
      w->finish();
    } catch (const orvanekit::common::Invalid_argument& e) {
      return e.message();
    }
    return std::string("(none)");
  };
  for (const Case& c : cases) {
    json::Event_tape tape;
    c.events(tape);
    for (bool pretty : {false, true}) {
      const std::string plain = message(tape, pretty, true);
      // replay_plain must refuse, and replay must give the same text, in both forms.
      EXPECT_NE(plain, "(none)") << c.what;
      EXPECT_EQ(message(tape, pretty, false), plain) << c.what << (pretty ? " (pretty)" : " (compact)");
    }
  }
}

// A container wider than any line breaks at once, however deep, and a long
// string in it is written once, whole.
TEST(JsonWriter, LongTextInsideDeepNesting) {
  std::string long_text(100000, 'q');
  t v = json::string(long_text);
  // Fifty lists wrap a 100000-byte string, so every level is wider than a line and breaks.
  // Indentation stops at 68, and the string is written whole. The text must match Reference and
  // read back equal.
  for (int i = 0; i < 50; ++i) v = json::list_of(std::move(v));
  std::string p = json::pretty_string(v);
  Reference ref(78, 2, 68);
  ref.value(v, false);
  EXPECT_EQ(p, ref.out);
  EXPECT_TRUE(json::from_string(p) == v);
}

}  // namespace
