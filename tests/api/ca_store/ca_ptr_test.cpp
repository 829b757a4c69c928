/*
 * Checks content-addressed pointers. P::store encodes a value with a Ca_codec, keys the bytes as
 * "hash:<codec name>:<slug of their digest>" and hands them to a writer; get, try_get, get_exn and
 * get_l_exn fetch bytes through a reader and decode them. Mem_store counts its calls, so the tests
 * can see that a list is written with one store call and read with one find_l_in_order call.
 * Failures are checked by error kind, message and context frames, and Span_recorder captures the
 * trace spans opened while reading. Each test runs after ca_store::init in SetUp.
 */
#include "api/ca_store/ca_ptr.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/braxel/encode_immediate.hpp"
#include "kit/derive/reg.hpp"
#include "kit/logs/trace.hpp"
#include "kit/log/trace_async.hpp"
#include "tests/api/ca_store/store_support.hpp"

namespace {

using namespace store_support;
namespace P = orvanex::api::ca_store::Ca_ptr;
namespace Ca_codec = orvanex::api::ca_store::Ca_codec;
namespace Key = orvanex::api::ca_store::Key;
namespace W = orvanex::api::ca_store::Writer;
namespace Reader = orvanex::api::ca_store::Reader;
namespace H = orvanex::api::Chash;
namespace Error = orvanekit::error::Error;
namespace Imm = orvanekit::braxel::Immediate;

class Ca_ptr : public ::testing::Test {
 protected:
  void SetUp() override { orvanex::api::ca_store::init(); }
};

// The name becomes the middle part of every key this codec stores under, so a name containing ':'
// makes storing fail. Values are written as one immediate string.
Ca_codec::t<std::string> str_codec(std::string name = "str") {
  return Ca_codec::of_codec(orvanekit::Codec::make<std::string>(
      std::move(name), [](Enc::t&, const std::string& s) { return Imm::string(s); },
      [](Dec::t& d, Dec::offset o) { return Dec::string(d, o); }));
}

// Reads with int_truncate. Applied to bytes written by str_codec, it forces a decoding failure.
Ca_codec::t<std::int64_t> int_codec() {
  return Ca_codec::of_codec(orvanekit::Codec::make<std::int64_t>(
      "int", [](Enc::t&, const std::int64_t& n) { return Imm::int_(n); },
      [](Dec::t& d, Dec::offset o) { return Dec::int_truncate(d, o); }));
}

// Reduces an error to its kind name and its message, the two parts these tests compare.
std::pair<std::string, std::string> error_of(const Error::t& e) { return {e.kind.name, e.msg.msg}; }

TEST_F(Ca_ptr, StoringNamesTheBytesByTheirDigest) {
  auto c = str_codec();
  W::dummy w;
  // W::dummy only serves to compute the pointer. The key depends on the codec and the value alone,
  // which is why it later equals the pointer stored through Mem_store.
  P::t<std::string> p = P::store(w, c, std::string("hello"));
  H::builder b;
  // The digest is taken over the codec's encoding of "hello", not over the five raw characters.
  b.feed(Ca_codec::encode_to_string(c, std::string("hello")));
  EXPECT_EQ(P::key_of_cptr(p), "hash:str:" + H::slugify(b.finalize()));
  // The slug is 44 characters, so the key is the 9 characters of "hash:str:" plus 44, 53 in all.
  EXPECT_EQ(P::key_of_cptr(p).size(), std::string("hash:str:").size() + 44);
  // Same value, same key; another value, another key.
  EXPECT_TRUE(P::equal(P::store(w, c, std::string("hello")), p));
  EXPECT_FALSE(P::equal(P::store(w, c, std::string("hello!")), p));

  Mem_store m;
  P::t<std::string> q = P::store(m, c, std::string("hello"));
  EXPECT_TRUE(P::equal(p, q));
  // A single value goes through store1, not through the batch store.
  EXPECT_EQ(m.store1_calls, 1);
  // The bytes kept under the key are exactly the codec's encoding.
  EXPECT_EQ(Reader::find_opt(m, q.key), Ca_codec::encode_to_string(c, std::string("hello")));
}

TEST_F(Ca_ptr, CodecNameWithColonStoresNothing) {
  auto c = str_codec("a:b");
  Mem_store m;
  // Both the single path and the list path reject the name before calling the writer, so nothing
  // is stored and neither counter moves.
  EXPECT_EQ(invalid_argument([&] { P::store(m, c, std::string("x")); }), "chash key: ty cannot contain ':'");
  EXPECT_EQ(invalid_argument([&] { P::store_l(m, c, {std::string("x")}); }), "chash key: ty cannot contain ':'");
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.store1_calls + m.store_calls, 0);
}

TEST_F(Ca_ptr, RoundTripThroughAStore) {
  auto c = str_codec();
  Mem_store m;
  // Three values, one a duplicate. The writer gets one batch call carrying all three keys in input
  // order, with the duplicate key appearing twice.
  std::vector<P::t<std::string>> ps = P::store_l(m, c, {std::string("b"), std::string("a"), std::string("b")});
  EXPECT_EQ(m.store_calls, 1);
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(m.stored_order, (std::vector<std::string>{ps[0].key, ps[1].key, ps[2].key}));
  EXPECT_TRUE(P::equal(ps[0], ps[2]));
  // An empty list returns empty without calling the writer, so store_calls stays at 1.
  EXPECT_TRUE(P::store_l(m, c, {}).empty());
  EXPECT_EQ(m.store_calls, 1);

  EXPECT_EQ(P::get_exn(m, c, {}, ps[1]), "a");
  // get answers a variant: index 0 holds the decoded value and index 1 holds the error.
  auto r = P::get(m, c, {}, ps[0]);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(std::get<0>(r).value, "b");
  // try_get wraps the same variant in an optional.
  auto t = P::try_get(m, c, {}, ps[1]);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(std::get<0>(*t).value, "a");
  // The list read returns values in pointer order, duplicates included, through a single
  // find_l_in_order call.
  EXPECT_EQ(P::get_l_exn(m, c, {}, ps), (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_EQ(m.find_l_in_order_calls, 1);
}

// Records the spans opened, with their flavour and data, and the async parents.
class Span_recorder final : public orvanekit::log::Trace::Collector {
 public:
  // One line per span entry, span exit, and async parent push or pop, in the order they happen.
  std::vector<std::string> log;
  // Id handed to the next span entered. It starts at 1 and only grows, so ids keep counting after
  // the log is cleared.
  std::uint64_t next = 1;
  // Installs this recorder as the global collector for its lifetime. The destructor leaves no
  // collector installed.
  Span_recorder() { orvanekit::log::Trace::setup_collector(this); }
  ~Span_recorder() override { orvanekit::log::Trace::setup_collector(nullptr); }

  orvanekit::log::Trace::explicit_span enter_manual_span(std::optional<orvanekit::log::Trace::explicit_span>, bool async,
                                                         orvanekit::log::Trace::level, const char*, const char*, int,
                                                         const orvanekit::log::Trace::data& d,
                                                         std::string_view name) override {
    // Builds "enter <name>", adds " async" for async spans, then " key=value" for each datum,
    // printing int64 values and "?" for any other kind.
    std::string line = "enter " + std::string(name) + (async ? " async" : "");
    for (const auto& [k, v] : d) {
      line += " " + k + "=";
      if (const auto* n = std::get_if<std::int64_t>(&v)) line += std::to_string(*n);
      else line += "?";
    }
    log.push_back(line);
    // Returns the current id, then advances it.
    return {next++};
  }
  void exit_manual_span(orvanekit::log::Trace::explicit_span s) override { log.push_back("exit #" + std::to_string(s.id)); }
  // Data added later and plain messages are ignored, so the log holds only spans and async
  // parents.
  void add_data_to_manual_span(orvanekit::log::Trace::explicit_span, const orvanekit::log::Trace::data&) override {}
  void message(orvanekit::log::Trace::level, std::string_view, const std::function<orvanekit::log::Trace::data()>&) override {}
  void extension(const orvanekit::log::Trace::extension_event& ev) override {
    namespace TA = orvanekit::log::Trace_async;
    // Push and pop events are told apart by dynamic_cast; any other extension event is ignored.
    if (const auto* p = dynamic_cast<const TA::Ev_push_async_parent*>(&ev)) log.push_back("push #" + std::to_string(p->span.id));
    if (const auto* p = dynamic_cast<const TA::Ev_pop_async_parent*>(&ev)) log.push_back("pop #" + std::to_string(p->span.id));
  }
};

// The spans of reading: names, the length of the bytes decoded, and the
// asynchronous span around a list of pointers.
TEST_F(Ca_ptr, TraceSpans) {
  auto c = str_codec();
  Mem_store m;
  std::vector<P::t<std::string>> ps = P::store_l(m, c, {std::string("ab"), std::string("xyz")});
  // The expected strlen is the byte length of the codec's encoding of that value, not the length
  // of the string itself.
  const auto len = [&](std::size_t i) { return std::to_string(Ca_codec::encode_to_string(c, i == 0 ? std::string("ab") : std::string("xyz")).size()); };
  // Created after store_l, so only the reads below are recorded.
  Span_recorder rec;
  EXPECT_EQ(P::get_exn(m, c, {}, ps[0]), "ab");
  // The decode-value span (#1) encloses decode-string (#2), so #2 exits first.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"enter cptr.decode-value", "enter ca-codec.decode-string strlen=" + len(0),
                                                "exit #2", "exit #1"}));
  // Clearing the log does not reset the ids, so the next span is #3.
  rec.log.clear();
  EXPECT_EQ(P::get_l_exn(m, c, {}, ps), (std::vector<std::string>{"ab", "xyz"}));
  // get-l opens async span #3 and pushes it as the parent of both decodes (#4/#5, then #6/#7). It
  // pops #3 before #3 exits.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"enter cptr.get-l async", "push #3",
                                                "enter cptr.decode-value", "enter ca-codec.decode-string strlen=" + len(0),
                                                "exit #5", "exit #4",
                                                "enter cptr.decode-value", "enter ca-codec.decode-string strlen=" + len(1),
                                                "exit #7", "exit #6", "pop #3", "exit #3"}));
}

TEST_F(Ca_ptr, MissingValues) {
  auto c = str_codec();
  Reader::dummy r;
  // of_key_ builds a pointer from a key without storing anything.
  P::t<std::string> p = P::of_key_(Key::custom("ns", "x"));
  auto res = P::get(r, c, {}, p);
  // The message names the key in its shown form, "(cstore.key custom:ns:x)".
  ASSERT_EQ(res.index(), 1u);
  EXPECT_EQ(error_of(std::get<1>(res).value),
            std::make_pair(std::string("CptrNotFoundInStorage"),
                           std::string("Cptr: no stored value for (cstore.key custom:ns:x).")));
  // For a missing value, try_get answers nullopt instead of an error.
  EXPECT_FALSE(P::try_get(r, c, {}, p).has_value());
  EXPECT_EQ(structured_error([&] { P::get_exn(r, c, {}, p); }),
            std::make_pair(std::string("CptrNotFoundInStorage"),
                           std::string("Cptr: no stored value for (cstore.key custom:ns:x).")));
  // A list fails on its first pointer.
  P::t<std::string> q = P::of_key_(Key::custom("ns", "y"));
  // Both keys are missing; the error names the first one, x, not y.
  EXPECT_EQ(structured_error([&] { P::get_l_exn(r, c, {}, {p, q}); }).second,
            "Cptr: no stored value for (cstore.key custom:ns:x).");
  // The empty list never reaches the reader.
  Mem_store m;
  EXPECT_TRUE(P::get_l_exn(m, c, {}, {}).empty());
  // The empty list returns before any reader call, so the counter stays at 0.
  EXPECT_EQ(m.find_l_in_order_calls, 0);
  // In a list with a stored and a missing value, the missing one is reported.
  P::t<std::string> kept = P::store(m, c, std::string("v"));
  // The stored value is found, and the error names the missing key y.
  EXPECT_EQ(structured_error([&] { P::get_l_exn(m, c, {}, {kept, q}); }).second,
            "Cptr: no stored value for (cstore.key custom:ns:y).");
}

TEST_F(Ca_ptr, UndecodableValues) {
  Mem_store m;
  // The bytes of a string read as an integer: any other failure becomes
  // "CptrGetOtherErr" with the pointer as context.
  P::t<std::string> p = P::store(m, str_codec(), std::string("text"));
  // The bytes of the string "text" are decoded with the integer codec.
  auto res = P::get(m, int_codec(), {}, p);
  ASSERT_EQ(res.index(), 1u);
  const Error::t& e = std::get<1>(res).value;
  EXPECT_EQ(e.kind.name, "CptrGetOtherErr");
  EXPECT_NE(e.msg.msg.find("expected integer"), std::string::npos) << e.msg.msg;
  // This failure is wrapped with exactly one context frame, which names the pointer's key.
  ASSERT_EQ(e.stack.size(), 1u);
  EXPECT_EQ(e.stack[0].msg, "In Cptr.get (cstore.key " + p.key + ")");
  // Bytes that are no braxel document at all.
  P::t<std::string> junk = P::of_key_(Key::custom("ns", "junk"));
  // Empty bytes under a key are not a braxel document. This also ends as CptrGetOtherErr, from get
  // and from get_exn alike.
  m.put(junk.key, "");
  auto res2 = P::get(m, str_codec(), {}, junk);
  ASSERT_EQ(res2.index(), 1u);
  EXPECT_EQ(std::get<1>(res2).value.kind.name, "CptrGetOtherErr");
  EXPECT_EQ(structured_error([&] { P::get_exn(m, str_codec(), {}, junk); }).first, "CptrGetOtherErr");

  // A structured error of the reader passes through without context.
  auto failing = Ca_codec::of_codec(orvanekit::Codec::make<std::string>(
      "str", [](Enc::t&, const std::string& s) { return Imm::string(s); },
      [](Dec::t&, Dec::offset) -> std::string {
        // Raises instead of returning, so the declared std::string result is never produced.
        Error::fail(orvanex::api::Error_kinds::DeserializationError, "mine");
      }));
  auto res3 = P::get(m, failing, {}, p);
  ASSERT_EQ(res3.index(), 1u);
  EXPECT_EQ(error_of(std::get<1>(res3).value), std::make_pair(std::string("DeserializationError"), std::string("mine")));
  // Unlike the failures above, this error carries no context frame.
  EXPECT_TRUE(std::get<1>(res3).value.stack.empty());
}

TEST_F(Ca_ptr, BrokenReaderIsAnAssertionFailure) {
  auto c = str_codec();
  Mem_store m;
  auto ps = P::store_l(m, c, {std::string("a"), std::string("b")});
  // find_l_in_order now returns one answer fewer than the keys asked for. get_l_exn raises
  // Assert_failure for this, not a missing-value error.
  m.drop_last = true;
  EXPECT_THROW(P::get_l_exn(m, c, {}, ps), orvanekit::common::Assert_failure);
}

TEST_F(Ca_ptr, RawPointers) {
  // A raw pointer wraps only a key, and every printer shows the key's text.
  P::Raw::t p{Key::custom("a", "b")};
  EXPECT_EQ(P::Raw::show(p), "(cstore.key custom:a:b)");
  EXPECT_EQ(P::show(p), "(cstore.key custom:a:b)");
  EXPECT_EQ(orvanekit::pp::show(P::pp, p), "(cstore.key custom:a:b)");
  // to_string and slugify give the bare key text. unslugify_exn parses it back and throws
  // Error_core::E on text that is not a key.
  EXPECT_EQ(P::Raw::to_string(p), "custom:a:b");
  EXPECT_EQ(P::Raw::slugify(p), "custom:a:b");
  EXPECT_EQ(P::Raw::unslugify_exn("custom:a:b").key, "custom:a:b");
  EXPECT_THROW(P::Raw::unslugify_exn("oops"), orvanekit::error::Error_core::E);
  // Ordering follows the keys, so custom:a:b comes before custom:a:c.
  EXPECT_EQ(P::compare(p, P::Raw::t{Key::custom("a", "c")}), -1);
  // map leaves the key unchanged; x + 1 has no effect on what the pointer holds.
  EXPECT_EQ(P::map([](int x) { return x + 1; }, p).key, p.key);
  // Braxel: the key's own form, through the key's cells; the pointed type's
  // codec is ignored.
  std::string raw = Enc::encode_to_string(P::to_braxel_, p);
  EXPECT_EQ(raw, Enc::encode_to_string(Key::to_braxel, p.key));
  std::string typed = Enc::encode_to_string(
      [](Enc::t& e, const P::Raw::t& x) { return P::to_braxel(nullptr, e, x); }, p);
  EXPECT_EQ(typed, raw);
  // Any tag-7 string decodes, key or not.
  std::string odd = Enc::encode_to_string(Key::to_braxel, Key::of_string("no key"));
  // The reader accepts the text without parsing it as a key.
  EXPECT_EQ(Dec::decode_string(P::of_braxel_, odd).key, "no key");
  EXPECT_EQ(Dec::decode_string([](Dec::t& d, Dec::offset o) { return P::of_braxel(nullptr, d, o); }, odd).key,
            "no key");
}

TEST_F(Ca_ptr, Registration) {
  std::string all = orvanekit::derive::dump_declared();
  // Raw.t is an unboxed record holding one key, and t is a one-parameter alias of Raw.t, so the
  // pointed type leaves no trace in the representation. The dump is read after SetUp's
  // ca_store::init.
  EXPECT_NE(all.find("Orvanex_api_ca_store__Ca_ptr.Raw.t = { key : Key.t } [unboxed]\n"
                     "Orvanex_api_ca_store__Ca_ptr.('_tyreg_poly_a) t = Raw.t\n"),
            std::string::npos)
      << all;
}

}  // namespace
