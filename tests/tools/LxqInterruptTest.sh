#!/usr/bin/env bash
# lxq dict add of 30,000 words on a copy of the bundled dictionary, stopped
# by a signal after a chosen number of its progress lines ("saved after N
# of M words"): the file still verifies, keeps every word it had, and holds
# every word lxq reported saved. SIGTERM, SIGINT and SIGHUP end lxq with
# 128 + the signal after a last save; SIGKILL at whatever it was doing.
# Usage: LxqInterruptTest.sh LXQ BUNDLED
set -euo pipefail
lxq=$1 bundled=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$lxq" dict dump "$bundled" | awk 'NR % 5 == 1 && n < 30000 { print $0 "qx"; n++ }' >"$work/words"
[ "$(wc -l <"$work/words")" -eq 30000 ] || fail "the bundled dictionary has too few words"
before=$("$lxq" dict verify "$bundled" | sed -n 's/.*ok (\([0-9]*\) words.*/\1/p')

stop_after() { # signal, progress lines to wait for
  local signal=$1 lines=$2 dict="$work/d.lxqd" status=0
  cp "$bundled" "$dict"
  # lxq's messages come through a pipe, read as they come: the signal goes
  # right after the chosen line, and the reading goes on to the end.
  rm -f "$work/pipe"
  mkfifo "$work/pipe"
  "$lxq" dict add "$dict" <"$work/words" 2>"$work/pipe" &
  pid=$!
  local line seen=0 signalled= said=0
  : >"$work/err"
  exec {messages}<"$work/pipe"
  while :; do
    IFS= read -r -t 60 line <&"$messages" || said=$?
    [ "$said" -le 1 ] || { kill -KILL "$pid"; fail "SIG$signal: lxq said nothing for 60 seconds"; }
    [ "$said" -eq 1 ] && [ -z "$line" ] && break
    printf '%s\n' "$line" >>"$work/err"
    [[ $line == *"saved after"* ]] && seen=$((seen + 1))
    if [ -z "$signalled" ] && [ "$seen" -ge "$lines" ]; then
      kill -"$signal" "$pid" 2>/dev/null || true
      signalled=1
    fi
    [ "$said" -eq 0 ] || break
  done
  exec {messages}<&-
  wait "$pid" || status=$?
  pid=

  local number
  number=$(kill -l "$signal")
  number=$((128 + ${number:-0}))
  [ "$signal" = KILL ] && number=137
  if [ "$status" -eq "$number" ]; then
    # A signal that lands after the last word was saved ends lxq at once,
    # with nothing left to report.
    if [ "$signal" != KILL ] && ! grep -q "saved after 30000 of 30000 words" "$work/err"; then
      grep -q "interrupted by SIG$signal after [0-9]* of 30000 words, which are saved" "$work/err" \
        || fail "SIG$signal: no report of the interruption: $(tail -n 1 "$work/err")"
    fi
  elif [ "$status" -ne 0 ]; then
    fail "SIG$signal after $lines lines: exit status $status: $(tail -n 2 "$work/err")"
  fi
  local saved
  saved=$(grep -o 'after [0-9]* of 30000 words' "$work/err" | tail -n 1 | awk '{ print $2 }')
  [ -n "$saved" ] || saved=0
  "$lxq" dict verify "$dict" >"$work/verify" 2>&1 || fail "SIG$signal after $lines lines: $(cat "$work/verify")"
  local now
  now=$(sed -n 's/.*ok (\([0-9]*\) words.*/\1/p' "$work/verify")
  [ "$now" -ge $((before + saved)) ] || fail "SIG$signal: $now words, fewer than $before + $saved saved"
  head -n "$saved" "$work/words" >"$work/saved"
  "$lxq" dict lookup "$dict" <"$work/saved" >"$work/found" || fail "SIG$signal: the lookup failed"
  [ "$(wc -l <"$work/found")" -eq "$saved" ] || fail "SIG$signal: the lookup answered too few words"
  if grep -q $'\tnot found$' "$work/found"; then
    fail "SIG$signal after $lines lines: a word reported saved is missing"
  fi
}

for run in "KILL 1" "KILL 6" "TERM 2" "INT 5" "HUP 8" "KILL 11" "TERM 13" "INT 14"; do
  stop_after $run
done
echo "interrupted adds kept every saved word"
