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

# lookup WORDS STATUS WHAT: every word of the file WORDS is looked up and
# each one is reported with STATUS ("found" or "not found").
lookup() {
  local words=$1 status=$2 what=$3 out="$work/lookup" total matching
  "$lxq" dict lookup "$dict" <"$words" >"$out" 2>"$work/lookup.err" || fail "$what: lookup failed: $(cat "$work/lookup.err")"
  total=$(wc -l <"$words")
  matching=$(awk -F'\t' -v status="$status" '$NF == status' "$out" | wc -l)
  [ "$total" -gt 0 ] && [ "$matching" -eq "$total" ] \
    || fail "$what: $((total - matching)) of $total words, such as $(awk -F'\t' -v status="$status" '$NF != status' "$out" | head -3 | tr '\n' ' ')"
}

# Every stored word is found.
"$lxq" dict dump "$dict" >"$work/words" || fail "dump"
[ "$(wc -l <"$work/words")" -gt 100000 ] || fail "dump lists too few words"
# Every distinct word of the list is kept.
[ "$(wc -l <"$work/words")" -eq "$(LC_ALL=C sort -u "$list" | grep -c .)" ] ||
  fail "the build left words out: $(head -3 "$work/build.err" | tr '\n' ' ')"
lookup "$work/words" found "stored words not found"

# Thousands of new words, added and then half deleted, each step reopened.
seq -f 'zq%05gx' 1 4000 >"$work/new"
lookup "$work/new" "not found" "new words already there"
"$lxq" dict add "$dict" <"$work/new" 2>"$work/add.err" || fail "add: $(cat "$work/add.err")"
"$lxq" dict verify "$dict" >/dev/null || fail "verify after adding"
lookup "$work/new" found "added words missing"
awk 'NR % 2 == 0' "$work/new" >"$work/gone"
awk 'NR % 2 == 1' "$work/new" >"$work/kept"
"$lxq" dict delete "$dict" <"$work/gone" 2>"$work/delete.err" || fail "delete: $(cat "$work/delete.err")"
"$lxq" dict verify "$dict" >/dev/null || fail "verify after deleting"
lookup "$work/gone" "not found" "deleted words still there"
lookup "$work/kept" found "kept words gone missing"

# A damaged file fails verification with one line on standard error: cut
# short, and with two pages swapped (their words are out of order).
head -c 100000 "$dict" >"$work/short.lxqd"
cp "$dict" "$work/swapped.lxqd"
dd if="$dict" of="$work/swapped.lxqd" bs=512 skip=11 seek=12 count=1 conv=notrunc status=none
dd if="$dict" of="$work/swapped.lxqd" bs=512 skip=12 seek=11 count=1 conv=notrunc status=none
# A language this program has no tables for.
cp "$dict" "$work/language.lxqd"
printf '\x12\x34' | dd of="$work/language.lxqd" bs=1 seek=4 conv=notrunc status=none
for damaged in short swapped language; do
  if "$lxq" dict verify "$work/$damaged.lxqd" >/dev/null 2>"$work/err"; then fail "verify passed the $damaged file"; fi
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "verify of the $damaged file did not give one line: $(cat "$work/err")"
done
# Adding to or deleting from a damaged file fails and leaves it as it was.
cp "$work/language.lxqd" "$work/before.lxqd"
for change in add delete; do
  if echo zqzq | "$lxq" dict $change "$work/language.lxqd" 2>"$work/err"; then fail "$change wrote to a damaged file"; fi
  grep -q "is damaged (language 4660" "$work/err" || fail "$change did not say the file is damaged: $(cat "$work/err")"
  cmp -s "$work/language.lxqd" "$work/before.lxqd" || fail "$change changed a damaged file"
done

# Errors are one line on standard error and a non-zero exit.
if "$lxq" dict info "$work/missing.lxqd" 2>"$work/err"; then fail "a missing file was accepted"; fi
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a missing file gave more than one line"

# Suggestions on the bundled dictionary.
expect() { # word, candidate that must (or with !, must not) be listed, options
  local line
  line=$("$lxq" suggest --dict "$bundled" ${3:+--option "$3"} "$1") || fail "suggest $1 failed"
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
# The plain list never replaces the first letter; the ranked one does.
expect qord '!word' ExtGuess=off
expect qord word
expect teh the ExtGuess=off
paris=$("$lxq" suggest --dict "$bundled" Paris) || fail "suggest Paris failed"
[ "$paris" = $'Paris\t*' ] || fail "Paris is not accepted: $paris"

# answered_as_asked WHAT CMD...: a reader that sends one word at a time gets
# each answer before it sends the next, its input kept open.
answered_as_asked() {
  local what=$1 word answer
  shift
  coproc ASKED { "$@" 2>/dev/null; }
  for word in hello qzxv world; do
    echo "$word" >&"${ASKED[1]}"
    read -r -t 60 answer <&"${ASKED[0]}" || fail "$what: no answer to $word while its input stays open"
    [[ "$answer" == "$word"$'\t'* ]] || fail "$what: answer to $word: $answer"
  done
  eval "exec ${ASKED[1]}>&-"
  wait "$ASKED_PID" || true
}
answered_as_asked "dict lookup" "$lxq" dict lookup "$dict"
answered_as_asked "suggest" "$lxq" suggest --dict "$bundled"
echo "lxq: all checks passed"
