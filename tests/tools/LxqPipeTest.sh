#!/usr/bin/env bash
# lxq pipe (lxq -a) answers an editor's requests in the ispell -a protocol:
# a table of requests and the exact answers, the personal word list saved
# and merged, dictionaries chosen by name, ispell's flags.
# Usage: LxqPipeTest.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_DATA_HOME="$dir/data"

printf 'the\nquick\nbrown\nfox\na\ncaf\xC3\xA9\nParis\nhello\nworld\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null
banner='@(#) International Ispell Version 3.1.20 (but really Lexiquette '

# Each request and its answer lines (the empty line after a checked line
# included); commands answer nothing. Offsets count characters, and the
# "^" of a line that has one.
requests=(
	'Teh quick brwon fox'
	$'\xC3\xA9t\xC3\xA9 wrold caf\xC3\xA9 12'
	'^*helo'
	'!'
	'helo world'
	'%'
	'Paris paris'
	'*brwon'
	'&Qwertz'
	'@Zzyx'
	'brwon Brwon qwertz QWERTZ Zzyx zzyx'
	'+'
	'~tex'
	'-'
	''
	$'caf\xE9 wrld'
)
answers=(
	'& Teh 1 0: The' '*' '& brwon 1 10: brown' '*' ''
	$'# \xC3\xA9t\xC3\xA9 0' '& wrold 1 4: world' '*' ''
	'& helo 1 2: hello' ''
	'& helo 1 0: hello' ''
	'*' '& paris 1 6: Paris' ''
	'*' '*' '*' '*' '*' '# zzyx 31' ''
	''
	'*' '& wrld 1 5: world' ''
)
printf '%s\n' "${requests[@]}" | "$lxq" pipe --dict "$dir/tiny.lxqd" -p "$dir/personal" >"$dir/out"
{ head -n1 "$dir/out" | grep -q -F "$banner"; } || fail "banner: $(head -n1 "$dir/out")"
tail -n +2 "$dir/out" >"$dir/got"
printf '%s\n' "${answers[@]}" >"$dir/want"
diff "$dir/want" "$dir/got" >&2 || fail "answers differ (above: expected, got)"
# The ISO 8859-1 line is answered in ISO 8859-1.
grep -q -a $'^& wrld 1 5: world$' "$dir/out" || fail "latin-1 answer"

# The words added are saved at the end even without "#"; a second session
# adds its own and keeps the first one's, and accepts them.
[ "$(cat "$dir/personal")" = $'brwon\nqwertz' ] || fail "personal list: $(cat -A "$dir/personal")"
printf '*zebu\n#\nbrwon zebu\n' | "$lxq" -a -m -B --encoding=utf-8 --dict "$dir/tiny.lxqd" -p"$dir/personal" >"$dir/out"
[ "$(tail -n +2 "$dir/out")" = $'*\n*' ] || fail "second session: $(cat -A "$dir/out")"
[ "$(cat "$dir/personal")" = $'brwon\nqwertz\nzebu' ] || fail "merged list: $(cat -A "$dir/personal")"

# -d NAME: an installed dictionary by its name or its language; the
# default personal list lies in the user's dictionary folder.
folder="$XDG_DATA_HOME/lexiquette/dictionaries"
mkdir -p "$folder"
printf 'ein\nHund\n' >"$dir/german"
"$lxq" dict build "$dir/german" "$folder/German.lxqd" >/dev/null
for name in German deutsch de de_DE; do
	out=$(printf 'ein Hund Katze\n' | "$lxq" -a -d "$name" | tail -n +2)
	[ "$out" = $'*\n*\n# Katze 9' ] || fail "-d $name: $out"
done
printf '*Katze\n' | "$lxq" -a -d de >/dev/null
[ "$(cat "$folder/German.words")" = "Katze" ] || fail "default personal list"
status=0
"$lxq" -a -d klingon </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "an unknown dictionary gives $status"
status=0
"$lxq" pipe --frobnicate </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gives $status"
"$lxq" -vv | grep -q -F "$banner" || fail "-vv"
echo "ok: lxq pipe"
