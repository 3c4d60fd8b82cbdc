#!/usr/bin/env bash
# Emacs (batch mode, no display) checks a buffer through lxq as its
# ispell program. Usage: EmacsPipeTest.sh EMACS LXQ
set -euo pipefail
emacs=$1
lxq=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
printf 'this\nis\na\ntest\nof\nspelling\nin\nbuffer\nbuffers\nwords\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null
HOME="$dir" XDG_DATA_HOME="$dir/data" LXQ="$lxq" DICT="$dir/tiny.lxqd" PERSONAL="$dir/personal" \
	"$emacs" -Q --batch -l "$(dirname "$0")/EmacsPipe.el" </dev/null || fail "emacs exited with $?"
[ "$(cat "$dir/personal")" = "wrods" ] || fail "personal list: $(cat -A "$dir/personal" 2>&1)"
echo "ok: Emacs through lxq pipe"
