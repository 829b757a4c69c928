#!/usr/bin/env bash
# Compares two builds of orvanex-codegen byte for byte: standard output,
# standard error and exit status of every input document in every mode
# (compact output to standard output, with and without --as-dict), and the
# file each one writes (pretty output to a file).
#
#   bench/compare_outputs.sh BEFORE AFTER [FILE|DIR ...]
#
# Without FILE or DIR arguments the inputs are the repository's documents:
# examples/, tests/fixtures/examples/, tests/fixtures/intake/ and
# fuzz/corpus/intake/.  A DIR adds every *.json, *.yaml and *.yml file in it
# (large generated artifacts, for instance).  Exit status 0 when everything
# matches; the differences are listed otherwise.
set -u

if [ $# -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

inputs=()
add_dir() {
  local f
  for f in "$1"/*.json "$1"/*.yaml "$1"/*.yml; do
    [ -f "$f" ] || continue
    case "$f" in *.out.json | *.pretty.json) continue ;; esac
    inputs+=("$f")
  done
}
if [ $# -eq 0 ]; then
  for d in examples tests/fixtures/examples tests/fixtures/intake fuzz/corpus/intake; do add_dir "$root/$d"; done
else
  for a in "$@"; do
    if [ -d "$a" ]; then add_dir "$(realpath "$a")"; else inputs+=("$(realpath "$a")"); fi
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanex-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
fails=0
runs=0

# run BIN TAG ARGS...: leaves TAG.out, TAG.err, TAG.status in the work folder.
run() {
  local bin=$1 tag=$2
  shift 2
  (cd "$work" && "$bin" "$@" >"$tag.out" 2>"$tag.err")
  echo $? >"$work/$tag.status"
}

check() {
  local what=$1 f
  runs=$((runs + 1))
  for f in out err status file; do
    if [ -e "$work/b.$f" ] || [ -e "$work/a.$f" ]; then
      if ! cmp -s "$work/b.$f" "$work/a.$f"; then
        echo "DIFFERS ($f): $what"
        fails=$((fails + 1))
        return
      fi
    fi
  done
}

for input in "${inputs[@]}"; do
  for mode in model fun-decomp decl; do
    for extra in "" "--as-dict"; do
      [ -n "$extra" ] && [ "$mode" != fun-decomp ] && continue
      rm -f "$work"/[ab].*
      run "$before" b "$input" - --mode "$mode" $extra
      run "$after" a "$input" - --mode "$mode" $extra
      check "$input --mode $mode $extra (stdout)"
      # File output: the same path for both, moved aside in between.
      rm -f "$work"/[ab].* "$work/result.json"
      run "$before" b "$input" result.json --mode "$mode" $extra
      [ -e "$work/result.json" ] && mv "$work/result.json" "$work/b.file"
      run "$after" a "$input" result.json --mode "$mode" $extra
      [ -e "$work/result.json" ] && mv "$work/result.json" "$work/a.file"
      check "$input --mode $mode $extra (file)"
    done
  done
  # Standard input (read as JSON).
  case "$input" in
    *.json)
      rm -f "$work"/[ab].*
      (cd "$work" && "$before" - --mode model <"$input" >b.out 2>b.err; echo $? >b.status)
      (cd "$work" && "$after" - --mode model <"$input" >a.out 2>a.err; echo $? >a.status)
      check "stdin < $input --mode model"
      ;;
  esac
done

echo "$runs comparisons over ${#inputs[@]} inputs, $fails differing"
[ "$fails" -eq 0 ]
