#!/usr/bin/env bash
# A line longer than 1 MB on the standard input of lxq pipe, suggest and
# dict: it is cut at 1 MB, what follows it up to its line end is read and
# left alone, each command says so on stderr, and the lines after it are
# answered as before.
# Usage: LxqLongLines.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_DATA_HOME="$dir/data"

printf 'the\nbrown\nworld\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null
# 1 MB of "the " and a misspelling after it, on one line.
long() { head -c 1048576 < <(yes 'the' | tr '\n' ' '); printf '%s' "$1"; }

# pipe, terse: the long line is checked as far as its first 1 MB only.
{ printf '!\n'; long 'wrold'; printf '\nbrwon\n'; } >"$dir/in"
"$lxq" pipe --dict "$dir/tiny.lxqd" -p "$dir/personal" <"$dir/in" >"$dir/out" 2>"$dir/err" \
	|| fail "pipe: exit status $?"
expected=$'\n& brwon 1 0: brown'
[ "$(tail -n +2 "$dir/out")" = "$expected" ] || fail "pipe answers: $(tail -n +2 "$dir/out" | cut -c1-80 | cat -A)"
grep -qF 'line 2 is longer than 1 MB; only its first 1 MB is checked' "$dir/err" || fail "pipe message: $(cat "$dir/err")"
echo "ok: pipe checks the first 1 MB of a long line"

# suggest and dict lookup: the long line is no word.
{ printf 'teh\n'; long 'x'; printf '\nbrwon\n'; } >"$dir/in"
status=0
"$lxq" suggest --dict "$dir/tiny.lxqd" <"$dir/in" >"$dir/out" 2>"$dir/err" || status=$?
[ "$(wc -l <"$dir/out")" -eq 3 ] || fail "suggest: $(wc -l <"$dir/out") answers"
[ "$(sed -n 1p "$dir/out")" = $'teh\tthe' ] || fail "suggest: $(sed -n 1p "$dir/out")"
sed -n 2p "$dir/out" | grep -q $'^the the .*\t$' || fail "suggest: the long line's answer"
[ "$(sed -n 3p "$dir/out")" = $'brwon\tbrown' ] || fail "suggest: $(sed -n 3p "$dir/out")"
grep -qF 'line 2 is longer than 1 MB; it cannot be checked' "$dir/err" || fail "suggest message: $(cat "$dir/err")"
[ "$status" -eq 1 ] || fail "suggest: exit status $status, not 1"
status=0
"$lxq" dict lookup "$dir/tiny.lxqd" <"$dir/in" >"$dir/out" 2>"$dir/err" || status=$?
[ "$(cut -f2 "$dir/out" | tr '\n' ' ')" = 'not found not found not found ' ] || fail "lookup: $(cut -f2 "$dir/out")"
grep -qF 'line 2 is longer than 1 MB; it cannot be looked up' "$dir/err" || fail "lookup message: $(cat "$dir/err")"
[ "$status" -eq 1 ] || fail "lookup: exit status $status, not 1"
echo "ok: suggest and dict lookup answer every line and report the long one"

# dict add: the long line is left out, the words around it are added.
{ printf 'zebu\n'; long 'x'; printf '\nquokka\n'; } >"$dir/in"
status=0
"$lxq" dict add "$dir/tiny.lxqd" <"$dir/in" >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" -eq 1 ] || fail "add: exit status $status, not 1"
grep -qF 'line 2 is longer than 1 MB; left out' "$dir/err" || fail "add message: $(cat "$dir/err")"
[ "$("$lxq" dict dump "$dir/tiny.lxqd" | tr '\n' ' ')" = 'brown quokka the world zebu ' ] \
	|| fail "add: $("$lxq" dict dump "$dir/tiny.lxqd" | cut -c1-80)"
echo "ok: dict add leaves the long line out"
