#!/usr/bin/env bash
# Installs what is missing, builds the command and runs it on a bundled example.  What the installer and the build
# print goes to standard error, so standard output holds only the command's JSON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target orvanex-codegen >&2
exec build/release/codegen/bin/orvanex-codegen examples/model.json --mode model
