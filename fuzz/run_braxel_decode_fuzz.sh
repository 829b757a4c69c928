#!/usr/bin/env bash
# Builds the braxel decoder fuzz target with clang 14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# (default 600) over a copy of the seed corpus.
#   fuzz/run_braxel_decode_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
out=${FUZZ_OUT:-build/fuzz-braxel-decode}
mkdir -p "$out/corpus"
cp -n fuzz/corpus/braxel_decode/* "$out/corpus/" 2>/dev/null || true
srcs=(
  fuzz/braxel_decode_fuzz.cpp
  kit/pp/pp.cpp kit/common/exn.cpp kit/common/stack.cpp
  kit/bytes/byte_slice.cpp kit/bytes/byte_buf.cpp
  kit/leb128/leb128.cpp
  kit/braxel/types.cpp kit/braxel/decode.cpp kit/braxel/decode_channel.cpp
)
clang++-14 -std=c++20 -g -O1 -I. -Wall -Wextra -Werror \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  "${srcs[@]}" -lpthread -o "$out/braxel_decode_fuzz"
exec "$out/braxel_decode_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 "$@" "$out/corpus"
