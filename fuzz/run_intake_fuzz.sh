#!/usr/bin/env bash
# Builds the intake fuzz target with the `fuzz` preset (clang 14, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer; every library instrumented for coverage) and runs it for the given number of seconds
# (default 600) over a copy of the seed corpus.  A crash leaves its reproducer in the build folder.
#   fuzz/run_intake_fuzz.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target intake_fuzz
build=build/fuzz
mkdir -p "$build/corpus-intake" "$build/artifacts"
cp -n fuzz/corpus/intake/* "$build/corpus-intake/" 2>/dev/null || true
export UBSAN_OPTIONS="suppressions=$PWD/fuzz/intake_fuzz.supp:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$build/fuzz/intake_fuzz" -max_total_time="$secs" -timeout=20 -rss_limit_mb=4096 \
  -max_len=8192 -artifact_prefix="$build/artifacts/" "$@" "$build/corpus-intake"
