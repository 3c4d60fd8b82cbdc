#!/usr/bin/env bash
# The program, asked to end by a signal (logout, Ctrl+C, a closed terminal),
# quits in order: it exits with 0 and has written its settings.
# Usage: QuitOnSignal.sh LEXIQUETTE
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for signal in TERM INT HUP; do
  rm -rf "$home/config"
  # A roster of its own: a Lexiquette running elsewhere would take the launch.
  mkdir -p -m 700 "$home/run"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run KIT_DISPLAY=offscreen "$program" &
  pid=$!
  # The program has made its settings folder once it takes the signals.
  for _ in $(seq 1 100); do
    [ -d "$home/config/_LP_x-vnd.pellory-LXQE" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program did not start"
    sleep 0.1
  done
  [ -d "$home/config/_LP_x-vnd.pellory-LXQE" ] || fail "the program did not open its settings within 10 seconds"
  kill -"$signal" "$pid"
  status=0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "SIG$signal did not end the program within 10 seconds"
  fi
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
  [ -s "$home/config/_LP_x-vnd.pellory-LXQE/settings" ] || fail "SIG$signal: the settings were not saved"
done
echo "quit in order on SIGTERM, SIGINT and SIGHUP"
