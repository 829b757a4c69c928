orvanex_bench(derive_bench DEPS Orvanex_api)
