#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
# - the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) runs every test;
# - the release build (the optimised command and the benchmarks) runs the end-to-end suite against the optimised
#   command, the memory tests and builds a program against the installed package;
# - the ThreadSanitizer build runs the threaded tests (the kit's, and conversions on several threads at once) and
#   the memory tests.
# Each build's ctest prints its own closing line; a failure stops the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

step() { printf '=== %s (%s) ===\n' "$1" "$(date -u +%H:%M:%S)"; }

step "asan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
step "asan tests"
ctest --preset asan -j "$((jobs * 2))"

step "release build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
step "release: end-to-end suite and installed package"
ctest --preset release -j "$jobs"

step "tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target orvanex_kit_threads_test --target orvanex_codegen_threads_test \
  --target orvanex_memory_test --target orvanex_cons_table_room_test
step "tsan tests"
ctest --preset tsan -j "$jobs"
step "done"
