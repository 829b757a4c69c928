// Reading the document and turning its payload into statements.
#include "codegen/bin/driver.hpp"
#include "kit/src/common/exn.hpp"

namespace orvanex::cli::Parse {

namespace json = orvanekit::json;

json::t parse_and_convert(const config& cfg, bool quiet) {
  log(quiet, cfg.format == input_format::Yaml ? "Parsing YAML file...\n" : "Parsing JSON file...\n");
  std::string text = read_content(cfg.input);
  validate_content(text);
  if (cfg.format == input_format::Json) {
    json::t doc = json::from_string(text);
    (void)doc;
  }
  // The artifact decoder and the converters are not part of this build yet.
  throw orvanekit::common::Failure("WIP: artifact decoding is not available in this build");
}

}  // namespace orvanex::cli::Parse
