#!/usr/bin/env bash
# One Lexiquette at a time on a display: `lexiquette --check-clipboard` with none running
# starts the program; later launches (--check-clipboard, a file) hand their
# request to it, are answered and end, and leave no second one running; a
# launch for another display starts one of its own.
# --help, --version and wrong arguments answer at once; with no display a
# launch says so and ends.
# Usage: SingleInstanceTest.sh LEXIQUETTE
set -euo pipefail
program=$1
dir=$(mktemp -d)
watcher=
first=
cleanup() {
	[ -z "$first" ] || kill -KILL "$first" 2>/dev/null || true
	[ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
	rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME=$dir XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data KIT_DISPLAY=offscreen
# Dictionaries of their own: the bundled one beside the program is shared
# with the other tests that start it, and a dictionary held by another
# program means an alert that waits for a press. The one on another display
# has a data folder of its own for the same reason.
bundled="$(dirname "$program")/English (American).lxqd"
for data in "$XDG_DATA_HOME" "$dir/other-data"; do
	mkdir -p "$data/lexiquette/dictionaries"
	[ ! -f "$bundled" ] || cp "$bundled" "$data/lexiquette/dictionaries/"
done
unset DISPLAY
# The roster lives in the runtime folder only when that folder exists and is
# private; otherwise every launch here would look in the user's shared roster
# and could meet a Lexiquette another test started.
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$program" --help | grep -q -- --check-clipboard || fail "--help"
[ "$("$program" --version)" = "Lexiquette 1.0.0" ] || fail "--version: $("$program" --version)"
status=0
"$program" --frobnicate 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gives $status"
status=0
"$program" "$dir/missing.txt" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a missing file gives $status"
# With no display to show the dialog on, a launch says so and ends.
status=0
err=$(KIT_DISPLAY= timeout 30 "$program" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "a launch without a display gives $status"
[[ $err == *"DISPLAY is not set"* ]] || fail "a launch without a display says: $err"

roster=$XDG_RUNTIME_DIR/lexiquette-kit
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$roster"
coproc WATCH { exec inotifywait -m -e moved_to -e create --format '%f' "$roster" 2>&1; }
watcher=$WATCH_PID
while read -r line <&"${WATCH[0]}"; do
	[ "$line" = "Watches established." ] && break
done
"$program" --check-clipboard &
first=$!
# It is running once its roster entry is in place.
while read -r line <&"${WATCH[0]}"; do
	[ "$line" = "$first.app" ] && break
done

timeout 30 "$program" --check-clipboard || fail "a second --check-clipboard exits with $?"
printf 'Teh text\n' >"$dir/text.txt"
timeout 30 "$program" "$dir/text.txt" || fail "a second launch with a file exits with $?"
timeout 30 "$program" || fail "a plain second launch exits with $?"
entries=$(cd "$roster" && echo *.app)
[ "$entries" = "$first.app" ] || fail "the roster holds $entries"

# On another display a launch is a program of its own.
DISPLAY=:4242 XDG_DATA_HOME=$dir/other-data "$program" --check-clipboard &
other=$!
while read -r line <&"${WATCH[0]}"; do
	[ "$line" = "$other.app" ] && break
done
kill -TERM "$other"
wait "$other" || fail "the one on another display exits with $?"

kill -TERM "$first"
wait "$first" || fail "the first one exits with $?"

# Two launches at once: one starts the program, the other hands over to it
# (were both to start one, neither would end, and the test's bound would
# fail it).
"$program" --check-clipboard &
one=$!
"$program" --check-clipboard &
two=$!
status=0
wait -n "$one" "$two" || status=$?
[ "$status" -eq 0 ] || fail "of two launches at once neither handed over ($status)"
first=$one
kill -0 "$one" 2>/dev/null || first=$two
kill -TERM "$first"
status=0
wait "$first" || status=$?
first=
[ "$status" -eq 0 ] || fail "the one running exits with $status"
echo "ok: one Lexiquette at a time"
