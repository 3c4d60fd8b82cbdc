#!/usr/bin/env bash
# lxq list prints each misspelled word of standard input, once per
# occurrence, as it stands in the text (UTF-8; a text that is not UTF-8 is
# read as Mac Roman), and finds every one in texts longer than one read,
# of more blocks than one run numbers, and in one long line.
# Usage: LxqListTest.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'the\nquick\nfox\njumps\nover\na\nit'"'"'s\ncaf\xC3\xA9\nand\nend\nParis\nLondon\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null

# BOM, capitals, an emoji on both sides of a word, a curly apostrophe, CR LF,
# a proper noun in lower case, a word repeated, an accented word.
printf '\xEF\xBB\xBFTeh quick brwon fox.\r\n\r\nIt\xE2\x80\x99s a caf\xC3\xA9 \xF0\x9F\x98\x80wrold\xF0\x9F\x98\x80 and london, Paris teh\nteh caf\xC3\xA8 end.\n' \
	| "$lxq" list --dict "$dir/tiny.lxqd" >"$dir/out"
expected=$'Teh\nbrwon\nwrold\nlondon\nteh\nteh\ncaf\xC3\xA8'
[ "$(cat "$dir/out")" = "$expected" ] || fail "UTF-8 text: $(cat -A "$dir/out")"

# Not UTF-8: Mac Roman, and the words come out in UTF-8.
printf 'the caf\x8E and b\x8Ed \xFF end\n' | "$lxq" list --dict "$dir/tiny.lxqd" >"$dir/out"
[ "$(cat "$dir/out")" = $'b\xC3\xA9d' ] || fail "Mac Roman text: $(cat -A "$dir/out")"

count() { "$lxq" list --dict "$dir/tiny.lxqd" | grep -c '^teh$' || true; }
# 2.4 MB in lines: more than one read.
n=$(awk 'BEGIN { for (i = 0; i < 100000; i++) print "teh fox over the quick" }' | count)
[ "$n" -eq 100000 ] || fail "lines: $n of 100000"
# 40000 paragraphs: more blocks than one run takes.
n=$(awk 'BEGIN { for (i = 0; i < 40000; i++) print "teh\n" }' | count)
[ "$n" -eq 40000 ] || fail "paragraphs: $n of 40000"
# One line of 100000 words.
n=$(awk 'BEGIN { for (i = 0; i < 100000; i++) printf "teh " }' | count)
[ "$n" -eq 100000 ] || fail "one long line: $n of 100000"

# No input, and an argument it does not take.
[ -z "$(printf '' | "$lxq" list --dict "$dir/tiny.lxqd")" ] || fail "empty input"
status=0
"$lxq" list --dict "$dir/tiny.lxqd" extra </dev/null 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an extra argument gives $status, not 2"
status=0
"$lxq" list --dict "$dir/missing.lxqd" </dev/null 2>/dev/null || status=$?
[ "$status" -ne 0 ] || fail "a missing dictionary succeeds"
echo "ok: lxq list"
