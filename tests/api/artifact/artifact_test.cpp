/*
 * Tests the artifact envelope: the kind table against index, name and lookup, the quoted error for
 * unknown names, the per-kind predicates, show and report artifacts, and the braxel codecs for
 * show text and storage lists. Small buffers are built by hand with `with_trailer` and read
 * through `decode_top`. `decode_top` starts the decoder at the buffer's entry point, and
 * `codec_error` captures a decoding failure's text.
 */
#include "api/artifact/artifact.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/common/exn.hpp"
#include "tests/support/support.hpp"

namespace {

namespace A = orvanex::api::artifact::Artifact;
namespace Decode = orvanekit::braxel::Decode;
namespace Encode = orvanekit::braxel::Encode;
using A::kind;

// Bytes of a braxel buffer whose top value starts at `top`, trailer added.
std::string with_trailer(std::string body, std::size_t top) {
  // The added byte is the distance from the last body byte back to the top value: for "\x42hi"
  // with top 0 the body has 3 bytes, so the byte is 3 - 1 - 0 = 2.
  body.push_back(static_cast<char>(body.size() - 1 - top));
  return body;
}

// Runs `f` on a decoder over the bytes and the top offset.
template <class F>
auto decode_top(const std::string& bytes, F&& f) {
  auto d = Decode::of_string(bytes);
  // `f` gets the decoder and the offset `get_entrypoint` gives for it, and its result is returned
  // unchanged.
  return f(d, Decode::get_entrypoint(d));
}

using orvanex_test::codec_error;

// Listed in kind-index order: the test below takes position i as each kind's index and requires
// the size to equal `num_kinds`, so a new kind belongs at its index here.
const std::vector<std::pair<kind, const char*>> kKinds = {
    {kind::term, "term"},           {kind::type, "ty"},
    {kind::po_task, "po_task"},     {kind::po_res, "po_res"},
    {kind::eval_task, "eval_task"}, {kind::eval_res, "eval_res"},
    {kind::model, "mir.model"},     {kind::show, "show"},
    {kind::fun_decomp, "mir.fun_decomp"}, {kind::decomp_task, "decomp_task"},
    {kind::decomp_res, "decomp_res"},     {kind::report, "report"},
    {kind::decl, "mir.decl"},
};

TEST(ArtifactKind, NamesIndexesAndLookup) {
  ASSERT_EQ(kKinds.size(), A::num_kinds);
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    auto [k, name] = kKinds[i];
    EXPECT_EQ(A::kind_index(k), static_cast<int>(i));
    EXPECT_STREQ(A::kind_to_string(k), name);
    EXPECT_EQ(A::any_kind_to_string(A::any_kind{k}), name);
    auto r = A::kind_of_string(name);
    // Index 0 of the returned variant is the success case, with the kind in `value.k`; index 1
    // holds the error text.
    ASSERT_EQ(r.index(), 0u) << name;
    EXPECT_EQ(std::get<0>(r).value.k, k);
  }
}

TEST(ArtifactKind, UnknownNamesAreQuotedWithEscapes) {
  struct Case {
    std::string name;
    std::string error;
  };
  // Lookup is exact: a case change, surrounding spaces, a prefix or a longer name all fail, and
  // the message quotes the name with escapes, the last case writing control and non-ASCII bytes as
  // three-digit decimal escapes.
  const Case cases[] = {
      {"Term", R"(Unknown artifact kind: "Term")"},
      {" term", R"(Unknown artifact kind: " term")"},
      {"term ", R"(Unknown artifact kind: "term ")"},
      {"mir.model\n", R"(Unknown artifact kind: "mir.model\n")"},
      {"mir.fun_decomposition", R"(Unknown artifact kind: "mir.fun_decomposition")"},
      {"mir.", R"(Unknown artifact kind: "mir.")"},
      {"Mir.Model", R"(Unknown artifact kind: "Mir.Model")"},
      {"", R"(Unknown artifact kind: "")"},
      {"a\"b\\c\t\r\b", R"(Unknown artifact kind: "a\"b\\c\t\r\b")"},
      {std::string("\0\x1f\x7f\xc3\xa9", 5), R"(Unknown artifact kind: "\000\031\127\195\169")"},
  };
  for (const auto& c : cases) {
    auto r = A::kind_of_string(c.name);
    ASSERT_EQ(r.index(), 1u) << c.name;
    EXPECT_EQ(std::get<1>(r).value, c.error);
  }
}

TEST(ArtifactKind, IsTestsExactlyOneName) {
  using Is = bool (*)(std::string_view) noexcept;
  // Same order as `kKinds`, so `tests[i]` must accept only the name at position i.
  const Is tests[] = {A::is_term,        A::is_type,        A::is_po_task,    A::is_po_res,
                      A::is_eval_task,   A::is_eval_res,    A::is_model,      A::is_show,
                      A::is_fun_decomp,  A::is_decomp_task, A::is_decomp_res, A::is_report,
                      A::is_decl};
  for (std::size_t i = 0; i < A::num_kinds; ++i)
    for (std::size_t j = 0; j < A::num_kinds; ++j)
      EXPECT_EQ(tests[i](kKinds[j].second), i == j) << i << " on " << kKinds[j].second;
  // The suffix is not the name.
  for (const char* not_a_name : {"type", "model", "fun_decomp", "decl", "TERM", "ty "})
    for (auto* is : tests) EXPECT_FALSE(is(not_a_name)) << not_a_name;
}

TEST(Artifact, MakeAndAs) {
  // A freshly made show artifact carries no storage, while the report made with one storage pair
  // keeps it, as `storage_of` shows.
  A::t s = A::make_show("hello");
  EXPECT_EQ(s.kind_of(), kind::show);
  EXPECT_TRUE(s.storage.empty());
  EXPECT_EQ(A::as_show(s), "hello");
  EXPECT_FALSE(A::as_model(s).has_value());
  EXPECT_FALSE(A::as_decl(s).has_value());

  A::t rep = A::make_report({}, {{"hash:x:y", "bytes"}});
  EXPECT_EQ(rep.kind_of(), kind::report);
  EXPECT_FALSE(A::as_model(rep).has_value());
  EXPECT_TRUE(A::as_report(rep).has_value());
  EXPECT_FALSE(A::as_po_task(rep).has_value());
  EXPECT_EQ(A::storage_of(rep).size(), 1u);
  EXPECT_FALSE(A::as_decl(A::make_report({})).has_value());
}

TEST(ArtifactShow, ReadInPlaceOrBehindPointers) {
  // "hi" as a string at offset 0 ...
  const std::string in_place = with_trailer("\x42hi", 0);
  // ... behind one pointer (offset 3 -> 0) and behind two (4 -> 3 -> 0).
  const std::string one_ptr = with_trailer("\x42hi\xF2", 3);
  // The top offset names the outermost pointer, so all three buffers must read as the same text
  // whichever depth the string sits behind.
  const std::string two_ptrs = with_trailer("\x42hi\xF2\xF0", 4);
  for (const auto& bytes : {in_place, one_ptr, two_ptrs}) {
    EXPECT_EQ(decode_top(bytes, A::show_of_braxel), "hi");
    // Goes through the generic reader for the show kind, picks the payload out of its variant by
    // the kind's index and wraps it with empty storage.
    A::t a = decode_top(bytes, [](Decode::t& d, Decode::offset o) {
      return A::make<kind::show>({}, std::get<A::kind_index(kind::show)>(A::of_braxel(kind::show)(d, o)));
    });
    EXPECT_EQ(A::as_show(a), "hi");
  }
  // Anything but a string fails in the string reader.
  EXPECT_EQ(codec_error([] { decode_top(with_trailer("\x61\x02", 0), A::show_of_braxel); }),
            "Braxel: decode: expected string at offset=0x0");
}

TEST(ArtifactShow, WriteThenReadAndPrint) {
  // The explicit length 13 keeps the embedded NUL and the bytes after it, which the C-string
  // constructor would drop.
  const std::string text = std::string("say \"hi\"\n\0end", 13);
  A::t a = A::make_show(text);
  Encode::t e = Encode::create();
  std::string bytes = Encode::finalize_copy(e, A::to_braxel(e, a));
  auto payload = decode_top(bytes, A::of_braxel(A::any_kind{kind::show}));
  EXPECT_EQ(std::get<A::kind_index(kind::show)>(payload), text);
  // The printer puts the text between quotes as it is.
  EXPECT_EQ(A::show(A::make_show("say \"hi\"")), "\"say \"hi\"\"");
}

TEST(ArtifactRows, TaskResultAndReportKindsRefuseBytesOfAnotherShape) {
  // Two constructor bytes are no task, result or report: each reader fails
  // with the codec error, MIR states attached or not.
  const std::string garbage = with_trailer("\x90\x90", 0);
  for (kind k : {kind::po_task, kind::po_res, kind::eval_task, kind::eval_res, kind::decomp_task, kind::decomp_res,
                 kind::report}) {
    // Only a term state is attached, and the check only requires `codec_error` to return something
    // other than its no-error text.
    auto d = Decode::of_string(garbage);
    orvanex::api::mir::Term::add_to_dec(d, orvanex::api::mir::Term::create());
    EXPECT_NE(codec_error([&] { A::of_braxel(k)(d, Decode::get_entrypoint(d)); }), "<no error>")
        << A::kind_to_string(k);
  }
}

TEST(ArtifactStorage, EmptyListRoundTrip) {
  Encode::t e = Encode::create();
  std::string bytes = Encode::finalize_copy(e, A::storage_to_braxel(e, {}));
  EXPECT_EQ(bytes.substr(0, 1), "\x60");  // an empty array
  EXPECT_TRUE(decode_top(bytes, A::storage_of_braxel).empty());
}

TEST(ArtifactStorage, RoundTripWritesEachKeyOnce) {
  // The repeated key with a different value must come back as a separate pair, while the encoded
  // bytes hold the key string only once.
  const A::storage s = {{"hash:Decl:AAAA", std::string("\x00\x01\xff", 3)},
                        {"hash:Model:BBBB", ""},
                        {"hash:Decl:AAAA", "again"}};
  Encode::t e = Encode::create();
  std::string bytes = Encode::finalize_copy(e, A::storage_to_braxel(e, s));
  EXPECT_EQ(decode_top(bytes, A::storage_of_braxel), s);
  std::size_t first = bytes.find("hash:Decl:AAAA");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(bytes.find("hash:Decl:AAAA", first + 1), std::string::npos);
}

TEST(ArtifactStorage, HandWrittenLayoutAndRefusals) {
  // tag 7 "k" at 0; the pair [ptr 0; blob "ab"] at 3; the list [ptr 3] at 8.
  const std::string good = with_trailer(std::string("\x87\x41k" "\x62\xF3\x52" "ab" "\x61\xF5", 10), 8);
  EXPECT_EQ(decode_top(good, A::storage_of_braxel), (A::storage{{"k", "ab"}}));

  struct Case {
    std::string bytes;
    std::string error;
  };
  // Each case alters the good buffer in one place, and the expected text shows which check fires:
  // the pair's arity, the key's tag number, the kind of value at an offset, or the outer shape.
  const Case cases[] = {
      // A pair of three items, and of one.
      {with_trailer(std::string("\x87\x41k" "\x63\xF3\x52" "ab\x02" "\x61\xF6", 11), 9), "expected 2-tuple"},
      {with_trailer(std::string("\x87\x41k" "\x61\xF3" "\x61\xF2", 7), 5), "expected 2-tuple"},
      // A key under another tag number, or not a tag at all.
      {with_trailer(std::string("\x86\x41k" "\x62\xF3\x52" "ab" "\x61\xF5", 10), 8),
       "expected a `tag(7, \xE2\x80\xA6)`"},
      {with_trailer(std::string("\x41k" "\x62\xF2\x52" "ab" "\x61\xF5", 9), 7),
       "Braxel: decode: expected tag at offset=0x0"},
      // Bytes that are a string instead of a blob.
      {with_trailer(std::string("\x87\x41k" "\x62\xF3\x42" "ab" "\x61\xF5", 10), 8),
       "Braxel: decode: expected blob at offset=0x5"},
      // An item that is not an array; a list that is not an array.
      {with_trailer(std::string("\x61\x02", 2), 0), "Braxel: decode: expected array at offset=0x1"},
      {with_trailer(std::string("\x02", 1), 0), "Braxel: decode: expected array at offset=0x0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(codec_error([&] { decode_top(c.bytes, A::storage_of_braxel); }), c.error);
}

}  // namespace
