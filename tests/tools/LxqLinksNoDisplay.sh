#!/usr/bin/env bash
# lxq must start on a machine without a display: none of the X11, drawing or
# text-layout libraries may be among the shared libraries it loads.
# Usage: LxqLinksNoDisplay.sh PROGRAM
set -euo pipefail
program=$1
libs=$(ldd "$program")
echo "$libs"
if grep -Ei 'lib(xcb|X11|xkbcommon|cairo|pango|fontconfig|freetype|harfbuzz)' <<<"$libs"; then
  echo "FAIL: $program loads display libraries (above)" >&2
  exit 1
fi
echo "ok: $program loads no display library"
