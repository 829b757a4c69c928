#!/usr/bin/env bash
# Builds one fuzz target with the `fuzz` preset (clang 14, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for the given number of seconds (default 600) over a copy of its seed corpus.  A crash, or a
# disagreement between two ways that must agree, leaves its reproducer in build/fuzz/artifacts.
#   fuzz/run.sh TARGET [seconds] [extra libFuzzer flags...]
# TARGET is one of:
#   intake         a whole run of the command on one document (every library instrumented for coverage), the
#                  output made as the command makes it against the plain way;
#   braxel_decode  the braxel decoder on raw bytes;
#   mir_read       the fast MIR term reader against the reference reader.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target=$1
shift
secs=${1:-600}
shift || true

# Per target: seconds one input may take, the memory limit (MB), the longest input and the seed corpus.  The
# intake target runs a whole conversion (documents of a few kilobytes expand), so it gets more of each.
case "$target" in
  intake)
    timeout=20 rss=4096 max_len=8192 seeds=intake
    export UBSAN_OPTIONS="suppressions=$PWD/fuzz/intake_fuzz.supp:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    ;;
  braxel_decode) timeout=10 rss=2048 max_len=4096 seeds=braxel_decode ;;
  mir_read) timeout=10 rss=2048 max_len=4096 seeds=mir_read ;;
  *)
    echo "fuzz/run.sh: unknown target '$target' (intake, braxel_decode or mir_read)" >&2
    exit 2
    ;;
esac

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzz"
build=build/fuzz
corpus="$build/corpus-${seeds//_/-}"
mkdir -p "$corpus" "$build/artifacts"
cp -n "fuzz/corpus/$seeds"/* "$corpus/" 2>/dev/null || true
exec "$build/fuzz/${target}_fuzz" -max_total_time="$secs" -timeout="$timeout" -rss_limit_mb="$rss" \
  -max_len="$max_len" -artifact_prefix="$build/artifacts/" "$@" "$corpus"
