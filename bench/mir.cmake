# MIR decoding: a long list and a large function decomposition.
orvanex_bench(mir_decode_bench DEPS Orvanex_api_mir)
