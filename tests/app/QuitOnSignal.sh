#!/usr/bin/env bash
# The program, asked to end by a signal (logout, Ctrl+C, a closed terminal),
# quits in order: it exits with 0 and has written its settings.
# Usage: QuitOnSignal.sh LEXIQUETTE
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

folder=_LP_x-vnd.pellory-LXQE
# A dictionary of its own, in the user's folder where the program looks
# first: the bundled one beside the program is shared with the other tests
# that start it, and finding it held by one of them means an alert that
# waits for a press.
mkdir -p "$home/.local/share/lexiquette/dictionaries"
cp "$(dirname "$program")/English (American).lxqd" "$home/.local/share/lexiquette/dictionaries/"
for signal in TERM INT HUP; do
  rm -rf "$home/config"
  # A roster of its own: a Lexiquette running elsewhere would take the launch.
  mkdir -p -m 700 "$home/run" "$home/config"
  # The program has made its settings folder once it takes the signals:
  # inotify tells when it is there.
  coproc WATCH { exec inotifywait -m -e create -e moved_to --format '%f' "$home/config" 2>&1; }
  watcher=$WATCH_PID
  while read -r -t 10 line <&"${WATCH[0]}"; do
    [ "$line" = "Watches established." ] && break
  done
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run KIT_DISPLAY=offscreen "$program" &
  pid=$!
  made=
  while read -r -t 10 line <&"${WATCH[0]}"; do
    [ "$line" = "$folder" ] && made=1 && break
  done
  kill "$watcher"
  wait "$watcher" 2>/dev/null || true
  if [ -z "$made" ]; then
    kill -0 "$pid" 2>/dev/null || fail "the program did not start"
    kill -KILL "$pid"
    fail "the program did not open its settings within 10 seconds"
  fi
  kill -"$signal" "$pid"
  status=0
  # Whichever ends first: the program, or the 10 seconds it is given.
  sleep 10 &
  bound=$!
  ended=
  wait -n -p ended "$pid" "$bound" || status=$?
  if [ "$ended" != "$pid" ]; then
    kill -KILL "$pid"
    fail "SIG$signal did not end the program within 10 seconds"
  fi
  kill "$bound"
  wait "$bound" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
  [ -s "$home/config/$folder/settings" ] || fail "SIG$signal: the settings were not saved"
done
echo "quit in order on SIGTERM, SIGINT and SIGHUP"
