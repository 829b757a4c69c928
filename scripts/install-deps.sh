#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need; does nothing when all are present.
set -euo pipefail
packages=(build-essential g++ cmake ninja-build pkg-config ccache
          libgmp-dev libyaml-dev libsodium-dev rapidjson-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
