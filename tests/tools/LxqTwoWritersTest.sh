#!/usr/bin/env bash
# Two lxq processes adding to one dictionary at once, in large batches and
# in loops of single-word adds: each either adds all its words or is refused
# with "... is being changed by another program (pid N)"; no word reported
# added is lost, and the file verifies.
# Usage: LxqTwoWritersTest.sh LXQ BUNDLED
set -euo pipefail
lxq=$1 bundled=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
dict="$work/d.lxqd"

# Every word of a writer that succeeded is found; a refused one said why.
check() { # words file, exit status, stderr file
  if [ "$2" -eq 0 ]; then
    "$lxq" dict lookup "$dict" <"$1" >"$work/found" || fail "lookup of $(basename "$1") failed"
    [ "$(wc -l <"$work/found")" -eq "$(wc -l <"$1")" ] || fail "lookup of $(basename "$1") answered too few words"
    if grep -q $'\tnot found$' "$work/found"; then
      fail "a word $(basename "$1") reported added is missing"
    fi
  else
    grep -q "is being changed by another program (pid [0-9]*)" "$3" || fail "writer $(basename "$1"): $(cat "$3")"
  fi
}

for trial in 1 2 3; do
  cp "$bundled" "$dict"
  seq -f "a${trial}q%05gx" 1 2000 >"$work/a"
  seq -f "b${trial}q%05gx" 1 2000 >"$work/b"
  "$lxq" dict add "$dict" <"$work/a" 2>"$work/a.err" & first=$!
  "$lxq" dict add "$dict" <"$work/b" 2>"$work/b.err" & second=$!
  a=0; wait "$first" || a=$?
  b=0; wait "$second" || b=$?
  "$lxq" dict verify "$dict" >/dev/null || fail "trial $trial: the file does not verify"
  check "$work/a" "$a" "$work/a.err"
  check "$work/b" "$b" "$work/b.err"
done

cp "$bundled" "$dict"
adds() { # prefix
  for i in $(seq 1 25); do
    if "$lxq" dict add "$dict" "$1q${i}x" 2>>"$work/$1.err"; then echo "$1q${i}x" >>"$work/$1"; fi
  done
}
: >"$work/x"; : >"$work/y"
adds x & first=$!
adds y & second=$!
wait "$first" "$second"
"$lxq" dict verify "$dict" >/dev/null || fail "single adds: the file does not verify"
[ -s "$work/x" ] && [ -s "$work/y" ] || fail "a loop of single adds added nothing"
check "$work/x" 0 /dev/null
check "$work/y" 0 /dev/null
echo "two writers lost nothing"
