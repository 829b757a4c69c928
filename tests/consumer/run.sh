#!/usr/bin/env bash
# Installs a build into a temporary prefix, builds the consumer project against the installed package, and checks
# that it converts every example exactly as the command does.  The consumer's main.cpp is the README's library
# example: the C++ block after the README's marker comment, taken as it stands.
#   tests/consumer/run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/src"
cp "$src/tests/consumer/CMakeLists.txt" "$work/src/"
awk 'inside && /^```/ { exit } inside { print } marked && /^```c\+\+$/ { inside = 1 }
     /^<!-- tests\/consumer builds the program below/ { marked = 1 }' "$src/README.md" >"$work/src/main.cpp"
if ! grep -q 'int main' "$work/src/main.cpp"; then
  echo "README.md: no C++ block after the consumer marker" >&2
  exit 1
fi
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S "$work/src" -B "$work/build" "${gen[@]}" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
status=0
for ex in "model.json model" "model.yaml model" "fun_decomp.json fun-decomp" "fun_decomp.json fun-decomp --as-dict" \
          "decl.json decl" "decl.yaml decl"; do
  set -- $ex
  want=$("$work/prefix/bin/orvanex-codegen" "$src/examples/$1" --mode "${@:2}")
  got=$("$work/build/consumer" "$src/examples/$1" "${@:2}")
  if [ "$want" != "$got" ]; then
    echo "differs: $ex"
    status=1
  else
    echo "same: $ex"
  fi
done
exit $status
