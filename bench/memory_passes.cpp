// The resident set of a long-running program that converts artifact after
// artifact: converts the same files again and again in one process, as a
// program using the library would, drops the statements, and after each pass
// over the files prints the resident set and its peak.  If a conversion gives
// back what it made, the resident set levels off after the first passes;
// if it keeps anything, the set grows pass after pass.
//
//   memory_passes PASSES MODE FILE [--as-dict] [MODE FILE [--as-dict] ...]
//
// MODE is model, fun-decomp or decl; the format comes from the file's ending
// (.json, .yaml).  Prints a line before the first pass (pass 0) and one after
// each pass:
//   pass N rss-kb R peak-kb P statements S
// (VmRSS and VmHWM of /proc/self/status; S is the number of statements the
// pass made, the same every pass).  bench/memory_passes.py runs it on the
// large artifacts.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "api/artifact/startup.hpp"
#include "codegen/lib/driver.hpp"
#include "kit/common/stack.hpp"

namespace {

namespace P = orvanex::cli::Parse;

// One kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"), or -1.
long status_kb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = field + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

void report(int pass, std::size_t statements) {
  std::printf("pass %d rss-kb %ld peak-kb %ld statements %zu\n", pass, status_kb("VmRSS"), status_kb("VmHWM"),
              statements);
  std::fflush(stdout);
}

[[noreturn]] void usage(const char* program) {
  std::fprintf(stderr, "usage: %s PASSES MODE FILE [--as-dict] [MODE FILE [--as-dict] ...]\n", program);
  std::fputs("  MODE: model, fun-decomp or decl\n", stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage(argv[0]);
  char* end = nullptr;
  const long passes = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || passes < 1) usage(argv[0]);

  // The conversions, each read the way the command reads its arguments.
  std::vector<P::config> jobs;
  for (int i = 2; i < argc;) {
    const std::string mode = argv[i];
    if (i + 1 >= argc) usage(argv[0]);
    P::config cfg;  // output: standard output, never written
    if (mode == "model") {
      cfg.mode_ = P::mode::Model;
    } else if (mode == "fun-decomp") {
      cfg.mode_ = P::mode::Fun_decomp;
    } else if (mode == "decl") {
      cfg.mode_ = P::mode::Decl;
    } else {
      usage(argv[0]);
    }
    cfg.input = {false, argv[i + 1]};
    i += 2;
    if (i < argc && std::string(argv[i]) == "--as-dict") {
      cfg.as_dict = true;
      ++i;
    }
    jobs.push_back(cfg);
  }

  orvanex::start(argc, argv);
  try {
    for (auto& cfg : jobs) cfg.format = P::determine_format(cfg.input.path, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "memory_passes: %s\n", e.what());
    return 1;
  }

  report(0, 0);
  for (long pass = 1; pass <= passes; ++pass) {
    std::size_t statements = 0;
    for (const auto& cfg : jobs) {
      // On a large stack, as the command runs its conversion; the statements
      // are dropped before the next conversion starts.
      std::exception_ptr failure;
      orvanekit::common::run_with_large_stack([&] {
        try {
          statements += P::parse_and_convert(cfg, true).size();
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "memory_passes: %s: %s\n", cfg.input.path.c_str(), e.what());
        } catch (...) {
          std::fprintf(stderr, "memory_passes: %s: conversion failed\n", cfg.input.path.c_str());
        }
        return 1;
      }
    }
    report(static_cast<int>(pass), statements);
  }
  return 0;
}
