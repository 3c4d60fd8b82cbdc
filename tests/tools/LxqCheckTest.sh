#!/usr/bin/env bash
# lxq check prints each problem of each file (or of standard input) as
# FILE:LINE:COLUMN: KIND: text (suggestions), columns in characters, or one
# JSON object per problem; exit status 0 for no problem, 1 for problems,
# 2 for an error.
# Usage: LxqCheckTest.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The defaults, whatever the user running the tests has set.
export XDG_CONFIG_HOME="$dir/config"

printf 'the\nquick\nbrown\nfox\nit\nis\na\nan\napple\nand\nworld\ncaf\xC3\xA9\nend\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null
check() { "$lxq" check --dict "$dir/tiny.lxqd" "$@"; }

# CR LF, an emoji and an accented letter before a problem on line 2.
printf 'The quick brwon fox. it is a apple and and the end.\r\n\xF0\x9F\x98\x80 caf\xC3\xA9 wrold\n' >"$dir/text.txt"
status=0
check "$dir/text.txt" >"$dir/out" || status=$?
[ "$status" -eq 1 ] || fail "problems give $status, not 1"
f="$dir/text.txt"
expected="$f:1:11: Spelling error: brwon (brown)
$f:1:22: Capitalize?: it
$f:1:28: A before vowel: a apple (an apple)
$f:1:36: Repeated word: and and
$f:2:8: Spelling error: wrold (world)"
[ "$(cat "$dir/out")" = "$expected" ] || fail "lines: $(cat "$dir/out")"

status=0
check --json --option CheckDup=off --option CheckPCap=off - <"$dir/text.txt" >"$dir/out" || status=$?
[ "$status" -eq 1 ] || fail "json: status $status"
expected='{"file":"<stdin>","line":1,"column":11,"offset":10,"length":5,"kind":"Spelling error","text":"brwon","suggestions":["brown"]}
{"file":"<stdin>","line":1,"column":28,"offset":27,"length":7,"kind":"A before vowel","text":"a apple","suggestions":["an apple"]}
{"file":"<stdin>","line":2,"column":8,"offset":64,"length":5,"kind":"Spelling error","text":"wrold","suggestions":["world"]}'
[ "$(cat "$dir/out")" = "$expected" ] || fail "json: $(cat "$dir/out")"

# No problem: nothing printed, status 0.
printf 'The quick brown fox.\n' >"$dir/clean.txt"
[ -z "$(check "$dir/clean.txt")" ] || fail "a clean file prints"

# Errors: a missing file (the others are still checked), a bad option.
status=0
check "$dir/missing.txt" "$dir/clean.txt" >/dev/null 2>"$dir/err" || status=$?
[ "$status" -eq 2 ] || fail "a missing file gives $status, not 2"
grep -qF "missing.txt" "$dir/err" || fail "missing file not named: $(cat "$dir/err")"
for bad in "--option CheckDup=maybe" "--option NoSuch=on" "--frobnicate"; do
	status=0
	# shellcheck disable=SC2086
	check $bad "$dir/clean.txt" >/dev/null 2>&1 || status=$?
	[ "$status" -eq 2 ] || fail "$bad gives $status, not 2"
done
echo "ok: lxq check"
