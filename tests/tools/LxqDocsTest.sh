#!/usr/bin/env bash
# The manual pages render without a warning, and they and the bash
# completion know every command that lxq help lists.
# Usage: LxqDocsTest.sh LXQ SOURCE_DIR
set -euo pipefail
lxq=$1
source_dir=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

for page in "$source_dir"/data/man/*.1; do
	out=$(groff -ww -man -z "$page" 2>&1) || fail "$page: groff exits with $?"
	[ -z "$out" ] || fail "$page: $out"
done

commands=$("$lxq" help | sed -n 's/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "lxq help lists no commands"
# The completion, with the part of bash-completion it uses stood in for.
_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
_filedir() { COMPREPLY=(FILE); }
source "$source_dir/data/completion/lxq"
complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _lxq; echo "${COMPREPLY[*]}"; }
for command in $commands; do
	grep -q "^\.B $command\b\|^\.BR $command\b\|^\.B dict $command\b" "$source_dir/data/man/lxq.1" || fail "lxq.1 lacks $command"
	[[ " $(complete_words lxq "${command:0:2}") " == *" $command "* ]] || fail "completion lacks $command"
done
for command in $("$lxq" dict help | sed -n 's/^  \([a-z]\+\) .*/\1/p'); do
	grep -q "^\.B dict $command\b" "$source_dir/data/man/lxq.1" || fail "lxq.1 lacks dict $command"
	[[ " $(complete_words lxq dict "$command") " == *" $command "* ]] || fail "completion lacks dict $command"
done
[ "$(complete_words lxq check --op)" = "--option" ] || fail "check options"
[ "$(complete_words lxq check --option CheckDup=o)" = "CheckDup=on CheckDup=off" ] || fail "option values"
[ "$(complete_words lxq pipe --dict x)" = "FILE" ] || fail "files after --dict"
echo "ok: manual pages and completion"
