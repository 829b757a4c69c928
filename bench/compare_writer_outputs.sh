#!/usr/bin/env bash
# Compares the outputs of two builds of orvanex-codegen, byte for byte, on the
# example documents, the example fixtures and any further documents given.
#
#   bench/compare_writer_outputs.sh OLD_BIN NEW_BIN [DOC...]
#
# For every document and every mode (model, fun-decomp, fun-decomp --as-dict,
# decl): standard output, standard error and exit status of the compact form
# to standard output must be identical; the pretty form written to a file must
# be identical too, unless the old one indents a line past column 68 (the new
# writer stops there), in which case the new one must indent no line past 68
# and hold the same text as the compact form once its blanks are taken out.
# Documents over 1 MB are not written pretty by the old build (its pretty
# form of a deep tree can take gigabytes); the new one's is checked alone.
# Prints one line per run that differs and exits 1 if any did.
set -u
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

docs=("$root"/examples/*.json "$root"/examples/*.yaml "$root"/tests/fixtures/examples/*.json "$@")
fail=0
runs=0

# The pretty file indents no line past 68 and, without its blanks outside
# strings, is the compact text (which ends with a newline).
same_value() {  # pretty file, compact file
  python3 - "$1" "$2" <<'PY'
import re, sys
pretty = open(sys.argv[1], 'rb').read()
compact = open(sys.argv[2], 'rb').read()
deepest = max(len(l) - len(l.lstrip(b' ')) for l in pretty.split(b'\n'))
bare = re.sub(rb'("(?:[^"\\]|\\.)*")|[ \n]+', lambda m: m.group(1) or b'', pretty)
sys.exit(0 if deepest <= 68 and bare + b'\n' == compact else 1)
PY
}

for doc in "${docs[@]}"; do
  case "$doc" in */fixtures/examples/*.out.json | */fixtures/examples/*.pretty.json) continue ;; esac
  for mode in model fun-decomp "fun-decomp --as-dict" decl; do
    runs=$((runs + 1))
    # shellcheck disable=SC2086
    "$old" "$doc" - --mode $mode >"$work/o.out" 2>"$work/o.err"; so=$?
    # shellcheck disable=SC2086
    "$new" "$doc" - --mode $mode >"$work/n.out" 2>"$work/n.err"; sn=$?
    if [ $so != $sn ] || ! cmp -s "$work/o.out" "$work/n.out" || ! cmp -s "$work/o.err" "$work/n.err"; then
      echo "DIFFERS (standard output): $doc --mode $mode (status $so / $sn)"
      fail=1
      continue
    fi
    [ $so = 0 ] || continue
    rm -f "$work/o.json" "$work/n.json"
    # shellcheck disable=SC2086
    (cd "$work" && "$new" "$doc" n.json --mode $mode >/dev/null 2>&1)
    if [ "$(stat -c %s "$doc")" -gt 1000000 ]; then
      same_value "$work/n.json" "$work/n.out" || { echo "DIFFERS (pretty file, by value): $doc --mode $mode"; fail=1; }
      continue
    fi
    # shellcheck disable=SC2086
    (cd "$work" && "$old" "$doc" o.json --mode $mode >/dev/null 2>&1)
    if ! cmp -s "$work/o.json" "$work/n.json"; then
      if awk '{ match($0, /^ */); if (RLENGTH > 68) { found = 1; exit } } END { exit !found }' "$work/o.json" &&
        same_value "$work/n.json" "$work/n.out"; then
        echo "pretty differs past column 68 only (same value, no line past 68): $doc --mode $mode"
      else
        echo "DIFFERS (pretty file): $doc --mode $mode"
        fail=1
      fi
    fi
  done
done
echo "$runs runs compared; $([ $fail = 0 ] && echo "no difference" || echo "differences found")"
exit $fail
