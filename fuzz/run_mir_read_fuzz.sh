#!/usr/bin/env bash
# Builds the MIR reading fuzz target (the fast term reader against the reference reader) with the `fuzz` preset
# (clang 14, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# (default 600) over a copy of the seed corpus.  A crash or a disagreement leaves its reproducer in the build folder.
#   fuzz/run_mir_read_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target mir_read_fuzz
build=build/fuzz
mkdir -p "$build/corpus-mir-read" "$build/artifacts"
cp -n fuzz/corpus/mir_read/* "$build/corpus-mir-read/" 2>/dev/null || true
exec "$build/fuzz/mir_read_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -artifact_prefix="$build/artifacts/" "$@" "$build/corpus-mir-read"
