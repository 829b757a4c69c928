#!/usr/bin/env bash
# Builds the intake fuzz target with clang 14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer; every library instrumented for coverage) and runs
# it for the given number of seconds (default 600) over a copy of the seed
# corpus.  A crash leaves its reproducer in the build folder.
#   fuzz/run_intake_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
build=${FUZZ_BUILD:-build/fuzz-intake}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=pointer-overflow -fno-omit-frame-pointer" \
  -DORVANEX_BUILD_TESTS=OFF -DORVANEX_BUILD_FUZZ=ON >/dev/null
ninja -C "$build" intake_fuzz
mkdir -p "$build/corpus" "$build/artifacts"
cp -n fuzz/corpus/intake/* "$build/corpus/" 2>/dev/null || true
export UBSAN_OPTIONS="suppressions=$PWD/fuzz/intake_fuzz.supp:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$build/fuzz/intake_fuzz" -max_total_time="$secs" -timeout=20 -rss_limit_mb=4096 \
  -max_len=8192 -artifact_prefix="$build/artifacts/" "$@" "$build/corpus"
