#!/usr/bin/env bash
# A language's dictionary: built from its word list with its language code,
# it is the file the build made, it verifies, and every word of the list is
# found except those the build reported as left out. The French one also
# reads and suggests elided words (l', d', s').
# Usage: LxqLanguageTest.sh LXQ LANGUAGE LIST BUILT_DICTIONARY
set -euo pipefail
lxq=$1
language=$2
list=$3
built=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$lxq" dict build --language "$language" "$list" "$dir/dict.lxqd" >"$dir/build.out" 2>"$dir/build.err"
left_out=$(sed -n 's/.*(\([0-9]*\) left out)$/\1/p' "$dir/build.out")
[ -n "$left_out" ] || fail "build: $(cat "$dir/build.out")"
[ "$(grep -c 'left out$' "$dir/build.err" || true)" -eq "$left_out" ] || fail "the words left out are not all reported"
echo "$(basename "$list"): $(cat "$dir/build.out"); left out: $(sed 's/^lxq: //; s/ cannot be stored.*//' "$dir/build.err" | tr '\n' ' ')"
cmp -s "$dir/dict.lxqd" "$built" || fail "$built differs from a build of $list"
"$lxq" dict info "$built" | grep -q "^language: $language$" || fail "$built: $("$lxq" dict info "$built" | grep language)"
"$lxq" dict verify "$built" >/dev/null || fail "$built does not verify"
not_found=$("$lxq" dict lookup "$built" <"$list" | grep -c $'\tnot found$' || true)
[ "$not_found" -eq "$left_out" ] || fail "$not_found words of the list are not found, $left_out were left out"

if [ "$language" -eq 2 ]; then
	out=$(printf "L'homme d'accord s'il l'homee\n" | "$lxq" list --dict "$built")
	[ "$out" = "l'homee" ] || fail "elided words: $out"
	out=$("$lxq" suggest --dict "$built" "l'homee")
	[[ $out == *"l'homme"* ]] || fail "elided suggestions: $out"
fi
echo "ok: language $language"
