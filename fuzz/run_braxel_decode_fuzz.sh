#!/usr/bin/env bash
# Builds the braxel decoder fuzz target with the `fuzz` preset (clang 14, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds (default 600) over a copy of the seed
# corpus.  A crash leaves its reproducer in the build folder.
#   fuzz/run_braxel_decode_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target braxel_decode_fuzz
build=build/fuzz
mkdir -p "$build/corpus-braxel-decode" "$build/artifacts"
cp -n fuzz/corpus/braxel_decode/* "$build/corpus-braxel-decode/" 2>/dev/null || true
exec "$build/fuzz/braxel_decode_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -artifact_prefix="$build/artifacts/" "$@" "$build/corpus-braxel-decode"
