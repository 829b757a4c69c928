#!/usr/bin/env bash
# Installs a build into a temporary prefix, builds the consumer project against the installed package, and checks
# that it converts every example, and a value nested 50,000 levels deep, exactly as the command does, and that
# decoding the examples pass after pass, each pass under a MIR memory owner of its own, gives back all the memory
# each pass held; and that a program built with AddressSanitizer fails to link against it, naming the build it
# needs.  The two programs are the README's: each is the C++ block after its marker comment there, taken
# as it stands.
#   tests/consumer/run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/src"
cp "$src/tests/consumer/CMakeLists.txt" "$work/src/"
# The README's C++ block after the first line that starts with the marker $1, into the file $2.
readme_program() {
  awk -v marker="$1" 'inside && /^```/ { exit } inside { print } marked && /^```c\+\+$/ { inside = 1 }
       index($0, marker) == 1 { marked = 1 }' "$src/README.md" >"$2"
  if ! grep -q 'int main' "$2"; then
    echo "README.md: no complete C++ program after the marker \"$1\"" >&2
    exit 1
  fi
}
readme_program '<!-- tests/consumer builds the program below' "$work/src/main.cpp"
readme_program '<!-- tests/consumer builds the second program below' "$work/src/decode_passes.cpp"
cat >"$work/src/asan_mismatch.cpp" <<'EOF'
#include "kit/common/stack.hpp"
int main() { orvanekit::common::run_with_large_stack([] {}); }
EOF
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
# Every example, and the deep value when there is one, decoded in each pass on the large stack.
inputs=("$src"/examples/*.json "$src"/examples/*.yaml)
[ -f "$work/deep.json" ] && inputs+=("$work/deep.json")
passes=3
if "$work/build/decode_passes" "$passes" "${inputs[@]}" >"$work/passes.out"; then
  echo "same: MIR memory held before and after each of $passes passes over ${#inputs[@]} documents"
else
  cat "$work/passes.out"
  echo "differs: MIR memory held before and after each of $passes passes over ${#inputs[@]} documents"
  status=1
fi
# Built with AddressSanitizer against this build, which has none, a program fails to link and the linker names the
# build it needs.
if cmake --build "$work/build" --target asan_mismatch >"$work/mismatch.out" 2>&1; then
  echo "differs: a program built with AddressSanitizer linked against a build without it"
  status=1
elif grep -q 'this_program_needs_the_kit_built_with_AddressSanitizer' "$work/mismatch.out"; then
  echo "same: a program built with AddressSanitizer fails to link, naming the build it needs"
else
  cat "$work/mismatch.out"
  echo "differs: a program built with AddressSanitizer failed to link, but not naming the build it needs"
  status=1
fi
exit $status
