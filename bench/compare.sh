#!/usr/bin/env bash
# lxq side by side with aspell and hunspell, in one run on this machine.
#
# The text: about 5 MB of English-like text made without network by
# bench/make_text.py from the bundled dictionary's word list (Zipf word
# frequencies, the commonest English words first, about 2% typing slips and
# real misspellings, some numbers; the same bytes on every run).
#
# Printed, each the best of $RUNS runs (wall clock, and the peak resident
# memory of that run from /usr/bin/time):
#   list      `lxq list` against `aspell list` and `hunspell -l` on the text
#             (hunspell runs once: it is far the slowest)
#   check     `lxq check` on the same text (every check, with suggestions;
#             no peer does the same work, so no ratio)
#   build     `lxq dict build` against `aspell create master` from the same
#             word list (hunspell has no builder: its .dic is the word list)
#   start-up  a one-word text through each list mode (hyperfine, mean)
# A ratio above 1 means lxq is faster (or, for memory, smaller).
#
# usage: bench/compare.sh [BUILD_DIR]   (default build-bench, configured
# with -DCMAKE_BUILD_TYPE=Release when it does not exist)
# Environment: RUNS (default 3), TEXT_BYTES (default 5000000).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-3}
bytes=${TEXT_BYTES:-5000000}
list=/usr/share/dict/american-english-large

missing=()
command -v aspell >/dev/null || missing+=(aspell)
command -v hunspell >/dev/null || missing+=(hunspell)
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
[ -e /usr/share/hunspell/en_US.dic ] || missing+=(hunspell-en-us)
aspell dump dicts 2>/dev/null | grep -qx en_US || missing+=(aspell-en)
[ -e "$list" ] || missing+=(wamerican-large)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  apt-get install -y "${missing[@]}" >/dev/null
fi

if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DLXQ_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target lxq bundled_dictionary >/dev/null
lxq="$build/bin/lxq"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text="$work/text.txt"
python3 bench/make_text.py "$list" bench/data/misspellings.txt "$text" "$bytes"
words=$(wc -w <"$text")
echo "text: $(wc -c <"$text") bytes, $words words"
echo

# best COUNT COMMAND...: runs the command COUNT times with the text on
# standard input and stores the best time (s) and its peak memory (KB) in
# best_time and best_memory.
best() {
  local count=$1
  shift
  best_time=""
  best_memory=""
  for _ in $(seq "$count"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" <"$text" >"$work/out" 2>/dev/null || true
    # A command that failed leaves a note before the figures.
    t=$(tail -n 1 "$work/time" | cut -d' ' -f1)
    m=$(tail -n 1 "$work/time" | cut -d' ' -f2)
    if [ -z "$best_time" ] || awk -v a="$t" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then
      best_time=$t
      best_memory=$m
    fi
  done
}

row() { # name time memory
  awk -v n="$1" -v t="$2" -v m="$3" -v w="$words" \
    'BEGIN { printf "%-26s %8.3f s %12.0f words/s %8.1f MB\n", n, t, (t > 0 ? w / t : 0), m / 1024 }'
}

ratio() { # what lxq-figure peer-figure
  awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "  %-40s %6.2fx\n", n, (a > 0 ? b / a : 0) }'
}

echo "== list mode"
best "$runs" "$lxq" list
lxq_time=$best_time lxq_memory=$best_memory
row "lxq list" "$lxq_time" "$lxq_memory"
best "$runs" aspell list -d en_US
aspell_time=$best_time aspell_memory=$best_memory
row "aspell list" "$aspell_time" "$aspell_memory"
best 1 hunspell -d en_US -l
hunspell_time=$best_time hunspell_memory=$best_memory
row "hunspell -l" "$hunspell_time" "$hunspell_memory"
ratio "speed against aspell list" "$lxq_time" "$aspell_time"
ratio "speed against hunspell -l" "$lxq_time" "$hunspell_time"
ratio "memory against aspell list" "$lxq_memory" "$aspell_memory"
ratio "memory against hunspell -l" "$lxq_memory" "$hunspell_memory"
echo

echo "== check"
best "$runs" "$lxq" check
row "lxq check" "$best_time" "$best_memory"
echo

echo "== dictionary build from $list"
/usr/bin/time -f "%e %M" -o "$work/time" "$lxq" dict build "$list" "$work/d.lxqd" >/dev/null 2>&1
read -r build_time build_memory <"$work/time"
/usr/bin/time -f "%e %M" -o "$work/time" aspell --lang=en --encoding=utf-8 create master "$work/d.rws" <"$list" >/dev/null 2>&1
read -r peer_time peer_memory <"$work/time"
awk -v t="$build_time" -v m="$build_memory" 'BEGIN { printf "%-26s %8.3f s %8.1f MB\n", "lxq dict build", t, m / 1024 }'
awk -v t="$peer_time" -v m="$peer_memory" 'BEGIN { printf "%-26s %8.3f s %8.1f MB\n", "aspell create master", t, m / 1024 }'
ratio "build speed against aspell" "$build_time" "$peer_time"
ratio "build memory against aspell" "$build_memory" "$peer_memory"
echo

echo "== start-up to first answer (one word through the list mode)"
echo "speling" >"$work/one.txt"
# hyperfine takes the time of starting the shell off each figure.
one="$work/one.txt"
hyperfine --shell=bash --warmup 5 --runs "${STARTUP_RUNS:-100}" --export-json "$work/start.json" \
  "$lxq list <$one" "aspell list -d en_US <$one" "hunspell -d en_US -l <$one" >/dev/null 2>&1
python3 - "$work/start.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
for r in results:
    print("%-26s %8.2f ms" % (r["command"].split(" <")[0].split("/")[-1], r["mean"] * 1000))
lxq = results[0]["mean"]
for r in results[1:]:
    print("  %-40s %6.2fx" % ("start-up against " + r["command"].split()[0].split("/")[-1], r["mean"] / lxq))
EOF
