// Converts one artifact as `orvanex-codegen INPUT --mode MODE [--as-dict]` does, through the installed libraries.
//   consumer INPUT MODE [--as-dict]
#include <cstdio>
#include <cstring>
#include <exception>

#include "api/artifact/startup.hpp"
#include "codegen/lib/driver.hpp"

int main(int argc, char** argv) {
  namespace P = orvanex::cli::Parse;
  // With fewer than two arguments after the program name, it prints usage and exits with status 2
  // before anything is started.
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s INPUT model|fun-decomp|decl [--as-dict]\n", argv[0]);
    return 2;
  }
  orvanex::start(argc, argv);
  P::config cfg;
  cfg.input = {false, argv[1]};
  cfg.format = P::determine_format(argv[1], false);
  const char* m = argv[2];
  // Any mode word other than "decl" or "fun-decomp" falls back to Model, so a misspelt mode
  // converts as a model instead of failing.
  cfg.mode_ = std::strcmp(m, "decl") == 0 ? P::mode::Decl
              : std::strcmp(m, "fun-decomp") == 0 ? P::mode::Fun_decomp
                                                   : P::mode::Model;
  // --as-dict counts only as the third argument; other text there is ignored.
  cfg.as_dict = argc > 3 && std::strcmp(argv[3], "--as-dict") == 0;
  try {
    auto statements = P::parse_and_convert(cfg, true);
    P::write_output(cfg.output, statements);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 1;
  }
  return 0;
}
