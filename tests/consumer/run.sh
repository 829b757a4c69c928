#!/usr/bin/env bash
# Installs a build into a temporary prefix, builds the consumer project against the installed package, and checks
# that it converts every example, and a value nested 50,000 levels deep, exactly as the command does.  The
# consumer's main.cpp is the README's library example: the C++ block after the README's marker comment, taken as it
# stands.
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
# Far deeper than a default thread stack holds: the program converts it only on the large stack, as the command does.
if command -v python3 >/dev/null; then
  python3 "$src/tests/tools/fixture_examples.py" --large deep_tuple --count 50000 --out "$work/deep.json"
  "$work/prefix/bin/orvanex-codegen" "$work/deep.json" --mode model >"$work/deep.want"
  if "$work/build/consumer" "$work/deep.json" model >"$work/deep.got" && cmp -s "$work/deep.want" "$work/deep.got"; then
    echo "same: 50,000 levels deep, model"
  else
    echo "differs: 50,000 levels deep, model"
    status=1
  fi
else
  echo "skipped: 50,000 levels deep (no python3)"
fi
exit $status
