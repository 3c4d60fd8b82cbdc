#!/usr/bin/env bash
# lxq suggest answers every line of its input, one answer a line: a line
# with a NUL byte is answered with the NUL shown as \0 and no suggestions,
# reported on stderr, and the exit status says a line was not checked.
# Usage: LxqSuggestNul.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'the\ncat\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null

status=0
printf 'teh\nca\0t\nthe\n' | "$lxq" suggest --dict "$dir/tiny.lxqd" >"$dir/out" 2>"$dir/err" || status=$?
expected=$'teh\tthe\nca\\0t\t\nthe\t*'
[ "$(cat "$dir/out")" = "$expected" ] || fail "answers: $(cat -A "$dir/out")"
grep -qF '"ca\0t" cannot be checked (it holds a NUL byte)' "$dir/err" || fail "message: $(cat "$dir/err")"
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
echo "ok: a NUL byte is shown and reported"
