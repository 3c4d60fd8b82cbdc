#!/usr/bin/env bash
# Long commands show their progress on a terminal (run here under script(1),
# which gives them one) and say nothing extra when their output is a pipe
# or a file.
# Usage: LxqProgressTest.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
on_terminal() { script -qec "$*" /dev/null </dev/null; }

awk 'BEGIN { for (i = 0; i < 40000; i++) printf "word%d\n", i }' >"$dir/list"
printf 'Teh cat.\n' >"$dir/a.txt"
printf 'The dgo.\n' >"$dir/b.txt"

out=$(on_terminal "'$lxq' dict build '$dir/list' '$dir/d.lxqd'")
[[ $out == *"lxq: reading $dir/list 50%"* && $out == *"lxq: sorting and writing 40000 words"* ]] \
	|| fail "no progress of the build on a terminal: $(printf '%s' "$out" | cat -A | head -c 300)"
[[ $out == *$'\r\033[K'"$dir/d.lxqd: 40000 words"* ]] || fail "the build's last line is not on a clean line"
"$lxq" dict build "$dir/list" "$dir/d.lxqd" >"$dir/out" 2>"$dir/err"
[ ! -s "$dir/err" ] || fail "the build says more on a pipe: $(cat "$dir/err")"
[ "$(cat "$dir/out")" = "$dir/d.lxqd: 40000 words in $(sed -n 's/.* in \([0-9]*\) pages.*/\1/p' "$dir/out") pages (0 left out)" ] \
	|| fail "the build's output on a pipe: $(cat "$dir/out")"

out=$(on_terminal "'$lxq' check --dict '$dir/d.lxqd' '$dir/a.txt' '$dir/b.txt'" || true)
[[ $out == *"lxq: checking $dir/b.txt (2 of 2)"* ]] || fail "no progress of the check: $(printf '%s' "$out" | cat -A)"
[[ $out == *$'\r\033[K'"$dir/a.txt:1:1:"* ]] || fail "a problem line does not start a clean line: $(printf '%s' "$out" | cat -A)"
status=0
"$lxq" check --dict "$dir/d.lxqd" "$dir/a.txt" "$dir/b.txt" >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$dir/err" ] || fail "the check says more on a pipe ($status): $(cat "$dir/err")"
echo "ok: progress on a terminal only"
