// Conversions on several threads at once, as a long-running program runs
// them: each with its own decoder and states, its memory given back when it
// returns (or kept, as the command keeps it).  Every conversion must give
// exactly what it gives alone on one thread: the same statements, byte for
// byte, or the same failure text.  An executable of its own, so that the
// ThreadSanitizer build runs it too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/artifact/startup.hpp"
#include "api/base/small_limbs.hpp"
#include "codegen/lib/driver.hpp"
#include "codegen/lib/pipeline.hpp"
#include "kit/common/exn.hpp"
#include "kit/common/sanitizers.hpp"
#include "kit/common/stack.hpp"
#include "kit/json/json.hpp"
#include "tests/support/support.hpp"

namespace {

namespace P = orvanex::cli::Parse;
namespace C = orvanekit::common;
namespace J = orvanekit::json;

// One document and how it is converted.
struct Case {
  std::string name;  // where it comes from, for messages
  std::string path;  // the file under the source tree, if it is one (the driver reads it then)
  std::string text;  // the document
  P::input_format format;
  P::mode mode;
  bool as_dict = false;
  // What its one-thread outcome starts with: "ok [" for statements, or the
  // failure's text.  Keeps the table honest about which documents fail.
  std::string expect_prefix;
  // The command's output for it under tests/fixtures/examples, if committed.
  std::string committed = {};
  // Far slower than the others: converted once on one thread, then by two of
  // the threads in their first round, beside the others.
  bool slow = false;
};

// The two ways a program reaches the pipeline: with the text in hand, or
// through the driver, which reads the file named in its configuration.
enum class Route { document, driver };

std::string source_root() {
  const char* root = std::getenv("ORVANEX_SOURCE_DIR");
  return root != nullptr ? root : ORVANEX_SOURCE_DIR;
}

// One conversion as the command's driver runs it: on a large stack, the
// statements written there in their compact form, a failure caught there and
// named once the stack is left.  "ok " and the JSON text, or "failed " and
// the failure's text as the command's last-resort handler writes it.
std::string convert(const Case& c, Route route, P::teardown td) {
  std::string out;
  std::exception_ptr failure;
  C::run_with_large_stack([&] {
    try {
      std::optional<orvanex::codegen::Ast_types::Statement_output> statements;
      if (route == Route::driver) {
        P::config cfg;
        cfg.input = {false, source_root() + "/" + c.path};
        cfg.format = c.format;
        cfg.mode_ = c.mode;
        cfg.as_dict = c.as_dict;
        cfg.teardown_ = td;
        statements.emplace(P::parse_and_convert(cfg, true));
      } else {
        statements.emplace(P::convert_document(c.text, c.format, c.mode, c.as_dict, true, td));
      }
      J::String_sink sink;
      J::Writer w(sink);
      statements->write(w);
      out = "ok " + sink.text;
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (!failure) return out;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return "failed " + C::exn_to_string(e);
  } catch (...) {
    return "failed with an exception of no standard type";
  }
}

Case file_case(const std::string& path, P::mode m, bool as_dict, std::string expect_prefix,
               std::string committed = {}) {
  const bool yaml = path.size() > 5 && path.compare(path.size() - 5, 5, ".yaml") == 0;
  return {path + " " + P::mode_name(m) + (as_dict ? " as dict" : ""),
          path,
          orvanex_test::source_file(path),
          yaml ? P::input_format::Yaml : P::input_format::Json,
          m,
          as_dict,
          std::move(expect_prefix),
          std::move(committed),
          false};
}

// The Base64 text of the "data" member of a one-line-per-member JSON example.
std::string data_member(const std::string& doc) {
  const std::string key = "\"data\": \"";
  const auto at = doc.find(key);
  if (at == std::string::npos) throw std::runtime_error("no data member");
  const auto from = at + key.size();
  return doc.substr(from, doc.find('"', from) - from);
}

// An example's payload cut short: the decoding fails part way, after some of
// its MIR types and terms are made.
Case cut_case(const std::string& example, const char* kind, P::mode m, std::size_t keep_of_8) {
  const std::string bytes = orvanex_test::base64_decode(data_member(orvanex_test::source_file(example)));
  const std::size_t n = bytes.size() * keep_of_8 / 8;
  const std::string doc = std::string("{\"kind\": \"") + kind + "\", \"data\": \"" +
                          orvanex_test::base64_encode(bytes.substr(0, n)) + "\", \"api_version\": \"1.0\"}";
  return {example + " cut to " + std::to_string(n) + " of " + std::to_string(bytes.size()) + " bytes",
          "",
          doc,
          P::input_format::Json,
          m,
          false,
          "failed ",
          {},
          false};
}

std::vector<Case> cases() {
  using P::mode;
  const std::string ok = "ok [";
  std::vector<Case> all = {
      // The examples, in every mode and form.
      file_case("examples/model.json", mode::Model, false, ok, "model.out.json"),
      file_case("examples/model.yaml", mode::Model, false, ok, "model.out.json"),
      file_case("examples/fun_decomp.json", mode::Fun_decomp, false, ok, "fun_decomp.out.json"),
      file_case("examples/fun_decomp.yaml", mode::Fun_decomp, false, ok, "fun_decomp.out.json"),
      file_case("examples/fun_decomp.json", mode::Fun_decomp, true, ok, "fun_decomp.as_dict.out.json"),
      file_case("examples/fun_decomp.yaml", mode::Fun_decomp, true, ok, "fun_decomp.as_dict.out.json"),
      file_case("examples/decl.json", mode::Decl, false, ok, "decl.out.json"),
      file_case("examples/decl.yaml", mode::Decl, false, ok, "decl.out.json"),
      // A map cell read ahead and then found stored, after new symbols were kept.
      file_case("tests/fixtures/examples/model_map_cell_written_twice.json", mode::Model, false, ok,
                "model_map_cell_written_twice.out.json"),
      file_case("tests/fixtures/examples/model_map_cell_written_twice.yaml", mode::Model, false, ok,
                "model_map_cell_written_twice.out.json"),
      // YAML that is not plain `key: value` lines goes through libyaml.
      file_case("fuzz/corpus/intake/model_escaped_break.yaml", mode::Model, false, ok, "model.out.json"),
      file_case("fuzz/corpus/intake/model_quoted.yaml", mode::Model, false, ok, "model.out.json"),
      // Bad Base64 (a folded scalar joins its lines with a blank).
      file_case("fuzz/corpus/intake/model_folded.yaml", mode::Model, false,
                "failed Invalid_argument(\"Malformed input\")"),
      file_case("tests/fixtures/intake/base64_malformed.json", mode::Model, false,
                "failed Invalid_argument(\"Malformed input\")"),
      file_case("tests/fixtures/intake/base64_malformed.yaml", mode::Decl, false,
                "failed Invalid_argument(\"Malformed input\")"),
      // Braxel data that ends too soon.
      file_case("tests/fixtures/intake/string_past_end.json", mode::Fun_decomp, false,
                "failed Orvanekit_braxel__Types.Error("),
      file_case("tests/fixtures/intake/empty_data.json", mode::Model, false, "failed File "),
      // A kind the intake does not know, and one it knows but not the mode's.
      file_case("tests/fixtures/intake/unknown_kind.json", mode::Model, false, "failed Unknown_kind("),
      file_case("tests/fixtures/intake/unknown_kind.yaml", mode::Fun_decomp, false, "failed Unknown_kind("),
      file_case("examples/model.json", mode::Decl, false, "failed Failure(\"Error: artifact is not a model\")"),
      file_case("tests/fixtures/intake/show.yaml", mode::Fun_decomp, false,
                "failed Failure(\"Error: artifact is not a model\")"),
      // Data that decodes, and converters that refuse it.
      file_case("fuzz/corpus/intake/model_two_constants.json", mode::Model, false,
                "failed Failure(\"more than 1 const"),
      file_case("fuzz/corpus/intake/fun_decomp_without_str.json", mode::Fun_decomp, false, "failed Not_found"),
      file_case("fuzz/corpus/intake/decl_fun.json", mode::Decl, false, "failed Failure(\"WIP: Fun\")"),
      // Hostile data: a type that contains itself, a count far past the data.
      file_case("fuzz/corpus/intake/cyclic_type.json", mode::Model, false, "failed Orvanekit_braxel__Types.Error("),
      file_case("fuzz/corpus/intake/huge_count.json", mode::Model, false, "failed Orvanekit_braxel__Types.Error("),
  };
#if !ORVANEKIT_TSAN
  // A decoding that runs out of work far down the large stack.  Not under
  // ThreadSanitizer: it stops the process when it records a call stack more
  // than 65,536 calls deep (as at an allocation down there).
  all.push_back(file_case("fuzz/corpus/intake/deep_failure.json", mode::Fun_decomp, false,
                          "failed Orvanekit_braxel__Types.Error(\"Braxel: decode: work budget exceeded"));
  all.back().slow = true;  // a million steps, down a stack it commits as it goes
#endif
  for (std::size_t keep : {3, 6, 7}) {
    all.push_back(cut_case("examples/model.json", "mir.model", mode::Model, keep));
    all.push_back(cut_case("examples/fun_decomp.json", "mir.fun_decomp", mode::Fun_decomp, keep));
    all.push_back(cut_case("examples/decl.json", "mir.decl", mode::Decl, keep));
  }
  return all;
}

void start() {
  static char name[] = "pipeline_threads_test";
  static char* argv[] = {name, nullptr};
#if !ORVANEKIT_SANITIZED
  // As the command does: a program that owns its process may give GMP the
  // pool, whose slots are per thread.
  static const bool installed = (orvanex::api::Small_limbs::install(), true);
  (void)installed;
#endif
  orvanex::start(1, argv);
}

TEST(PipelineThreads, EveryConversionOnManyThreadsGivesWhatOneThreadGives) {
  start();
  const std::vector<Case> all = cases();

  // One thread first: each document's outcome, the same by either route and
  // whatever becomes of the memory.
  std::vector<std::string> expected;
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    expected.push_back(convert(c, Route::document, P::teardown::given_back));
    EXPECT_EQ(expected.back().rfind(c.expect_prefix, 0), 0u) << expected.back();
    if (c.slow) continue;
    EXPECT_EQ(convert(c, Route::document, P::teardown::kept_until_exit), expected.back());
    if (!c.path.empty()) {
      EXPECT_EQ(convert(c, Route::driver, P::teardown::given_back), expected.back());
    }
    // The examples' statements are the command's (which ends its line).
    if (!c.committed.empty()) {
      EXPECT_EQ(expected.back() + "\n", "ok " + orvanex_test::source_file("tests/fixtures/examples/" + c.committed));
    }
  }
  if (HasFailure()) return;

  // Then every document on every thread, many times, each thread starting at
  // a different place in the list so that different modes, forms and
  // failures run side by side; each round goes one of the two routes, and
  // every fourth keeps its memory instead of giving it back.  (The rounds are
  // fewer in the sanitizer builds, where a conversion costs far more.)
  constexpr int kThreads = 8;
#if ORVANEKIT_SANITIZED
  constexpr int kRounds = 4;
#else
  constexpr int kRounds = 40;
#endif
  // Per thread: how many conversions differed, and the first few of them.
  std::vector<int> differed(kThreads, 0);
  std::vector<std::vector<std::string>> mismatches(kThreads);
  std::latch go(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto& mine = mismatches[static_cast<std::size_t>(t)];
      go.arrive_and_wait();
      for (int r = 0; r < kRounds; ++r) {
        for (std::size_t k = 0; k < all.size(); ++k) {
          const std::size_t i = (k + static_cast<std::size_t>(t * 5 + r)) % all.size();
          const Case& c = all[i];
          if (c.slow && (r > 0 || t >= 2)) continue;
          const Route route = (r + t) % 2 == 1 && !c.path.empty() ? Route::driver : Route::document;
          const P::teardown td = (r + t) % 4 == 3 ? P::teardown::kept_until_exit : P::teardown::given_back;
          std::string got = convert(c, route, td);
          if (got == expected[i]) continue;
          ++differed[static_cast<std::size_t>(t)];
          if (mine.size() < 5)
            mine.push_back(c.name + (route == Route::driver ? " (driver)" : "") + ", round " + std::to_string(r) +
                           ":\n  got      " + got + "\n  expected " + expected[i]);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    const auto i = static_cast<std::size_t>(t);
    EXPECT_EQ(differed[i], 0) << "thread " << t;
    EXPECT_EQ(mismatches[i], std::vector<std::string>{}) << "thread " << t;
  }
}

}  // namespace
