#!/usr/bin/env bash
# Installs what is missing, builds the command and runs it on a bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target orvanex-codegen
if [ ! -x build/release/codegen/bin/orvanex-codegen ]; then
  echo "orvanex-codegen is not built yet: only the libraries beneath it exist so far." >&2
  exit 1
fi
exec build/release/codegen/bin/orvanex-codegen examples/model.json --mode model
