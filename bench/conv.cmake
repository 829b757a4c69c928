# Benchmarks of the converters.
orvanex_bench(conv_bench DEPS Orvanex_codegen Orvanex_api_mir Orvanex_api_common Orvanex_api PkgConfig::YAML)
