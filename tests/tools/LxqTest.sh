#!/usr/bin/env bash
# lxq over the bundled dictionary, as a user runs it: build the word list into
# a dictionary, verify it, find every word, add and delete thousands of words
# across reopenings, and list suggestions.
# Usage: LxqTest.sh LXQ WORDLIST BUNDLED
set -euo pipefail
lxq=$1 list=$2 bundled=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dict="$work/English.lxqd"
"$lxq" dict build "$list" "$dict" 2>"$work/build.err" || fail "build: $(cat "$work/build.err")"
"$lxq" dict verify "$dict" >/dev/null || fail "verify after build"

# Every stored word is found (the words the build left out are on its stderr).
"$lxq" dict dump "$dict" >"$work/words"
[ "$(wc -l <"$work/words")" -gt 100000 ] || fail "dump lists too few words"
"$lxq" dict lookup "$dict" <"$work/words" >"$work/found"
if grep -q $'\tnot found$' "$work/found"; then
  fail "stored words not found: $(grep $'\tnot found$' "$work/found" | head -3 | tr '\n' ' ')"
fi

# Thousands of new words, added and then half deleted, each step reopened.
seq -f 'zq%05gx' 1 4000 >"$work/new"
"$lxq" dict add "$dict" <"$work/new" 2>/dev/null
"$lxq" dict verify "$dict" >/dev/null || fail "verify after adding"
"$lxq" dict lookup "$dict" <"$work/new" | grep -q $'\tnot found$' && fail "an added word is missing"
awk 'NR % 2 == 0' "$work/new" >"$work/gone"
"$lxq" dict delete "$dict" <"$work/gone" 2>/dev/null
"$lxq" dict verify "$dict" >/dev/null || fail "verify after deleting"
"$lxq" dict lookup "$dict" <"$work/gone" | grep -q $'\tfound$' && fail "a deleted word is still there"
awk 'NR % 2 == 1' "$work/new" | "$lxq" dict lookup "$dict" | grep -q $'\tnot found$' && fail "a kept word went missing"

# Errors are one line on standard error and a non-zero exit.
if "$lxq" dict info "$work/missing.lxqd" 2>"$work/err"; then fail "a missing file was accepted"; fi
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a missing file gave more than one line"

# Suggestions on the bundled dictionary.
expect() { # word, candidate that must (or with !, must not) be listed
  local line
  line=$("$lxq" suggest --dict "$bundled" "$1")
  case "$2" in
    !*) [[ ", ${line#*$'\t'}, " != *", ${2#!}, "* ]] || fail "suggest $1 lists ${2#!}: $line" ;;
    *) [[ ", ${line#*$'\t'}, " == *", $2, "* ]] || fail "suggest $1 misses $2: $line" ;;
  esac
}
expect teh the
expect fone phone
expect numonia pneumonia
expect thedog "the dog"
expect THEDOG "the dog"
expect wprd word
expect qord '!word'
[ "$("$lxq" suggest --dict "$bundled" Paris)" = $'Paris\t*' ] || fail "Paris is not accepted"
echo "lxq: all checks passed"
