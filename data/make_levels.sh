#!/bin/sh
# Writes the commonness companion of a dictionary: one line per word of the
# SCOWL word lists, "WORD<TAB>LEVEL", from the most common level (10) up to
# 70, the largest the bundled word list is made from.
# Usage: make_levels.sh SCOWL_FOLDER OUT
set -eu
folder=$1
out=$2
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT
: >"$tmp"
for level in 10 20 35 40 50 55 60 70; do
  for list in english-words american-words english-contractions english-upper american-upper \
              english-proper-names american-proper-names english-abbreviations american-abbreviations; do
    file="$folder/$list.$level"
    [ -f "$file" ] || continue
    awk -v level="$level" 'NF { print $0 "\t" level }' "$file" >>"$tmp"
  done
done
mv "$tmp" "$out"
trap - EXIT
