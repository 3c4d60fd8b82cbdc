#!/usr/bin/env bash
# `cmake --install` of the build into a fresh prefix, moved elsewhere
# afterwards (nothing may depend on where it was installed): the layout,
# the installed lxq with the installed dictionary, the installed program
# started offscreen and ended, the desktop entry, metadata, manual pages
# and icons validated.
# With --package, the Debian package is made from the build and unpacked
# into the fresh folder instead; its dependencies are checked too.
# Usage: InstallTest.sh BUILD_DIR [--package]
set -euo pipefail
build=$1
package=${2:-}
dir=$(mktemp -d)
watcher=
cleanup() {
	[ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
	rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$package" = --package ]; then
	rm -f "$build"/lexiquette_*.deb
	(cd "$build" && cpack -G DEB >/dev/null)
	deb=$(echo "$build"/lexiquette_*_*.deb)
	[ -f "$deb" ] || fail "no package was made"
	depends=$(dpkg-deb -f "$deb" Depends)
	[[ $depends == *"libc6 (>="* && $depends == *"libstdc++6"* ]] || fail "package dependencies: $depends"
	if dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/\|^\./$'; then
		fail "the package has files outside /usr"
	fi
	dpkg-deb -x "$deb" "$dir/unpacked"
	mv "$dir/unpacked/usr" "$dir/installed"
else
	cmake --install "$build" --prefix "$dir/installed" >/dev/null
fi
mv "$dir/installed" "$dir/moved"
prefix=$dir/moved
for file in bin/lxq bin/lexiquette lib/lexiquette/lxq lib/lexiquette/lexiquette \
	"lib/lexiquette/English (American).lxqd" share/man/man1/lxq.1.gz share/man/man1/lexiquette.1.gz \
	share/bash-completion/completions/lxq share/applications/lexiquette.desktop \
	share/metainfo/io.github.lexiquette.Lexiquette.metainfo.xml share/icons/hicolor/scalable/apps/lexiquette.svg; do
	[ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$prefix/bin/lxq")" = ../lib/lexiquette/lxq ] || fail "bin/lxq is not a relative link"

# A roster of its own: a Lexiquette running elsewhere would take the launch.
export HOME=$dir/home XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config XDG_RUNTIME_DIR=$dir/run
mkdir -p "$HOME"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf 'Teh cat sat.\n' >"$dir/text.txt"
status=0
out=$("$prefix/bin/lxq" check "$dir/text.txt") || status=$?
[ "$status" -eq 1 ] || fail "installed lxq check: exit status $status"
[[ $out == "$dir/text.txt:1:1: Spelling error: Teh ("*"The"* ]] || fail "installed lxq check: $out"
out=$(printf 'helo\n' | "$prefix/bin/lxq" -a | sed -n 2p)
[[ $out == "& helo "*" 0: "*"hello"* ]] || fail "installed lxq -a: $out"
for dictionary in "$prefix"/lib/lexiquette/*.lxqd; do
	"$prefix/bin/lxq" dict verify "$dictionary" >/dev/null || fail "$dictionary does not verify"
done

# The installed program, offscreen: it is up once it has made its settings
# folder (seen through inotify), and a signal ends it in order.
mkdir -p "$XDG_CONFIG_HOME"
coproc WATCH { exec inotifywait -m -e create --format '%f' "$XDG_CONFIG_HOME" 2>&1; }
watcher=$WATCH_PID
while read -r line <&"${WATCH[0]}"; do
	[ "$line" = "Watches established." ] && break
done
KIT_DISPLAY=offscreen DISPLAY= "$prefix/bin/lexiquette" &
program=$!
while read -r line <&"${WATCH[0]}"; do
	[ "$line" = "_LP_x-vnd.pellory-LXQE" ] && break
done
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the installed program exits with $status"

desktop-file-validate "$prefix/share/applications/lexiquette.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.lexiquette.Lexiquette.metainfo.xml" >/dev/null \
	|| fail "AppStream metadata: $(appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml)"
for page in "$prefix"/share/man/man1/*.1.gz; do
	out=$(zcat "$page" | groff -ww -man -z 2>&1) && [ -z "$out" ] || fail "$page: $out"
done
for size in 16 32 48 64 128 256; do
	icon=$prefix/share/icons/hicolor/${size}x${size}/apps/lexiquette.png
	[[ $(file -b "$icon") == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "$icon: $(file -b "$icon")"
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/lexiquette.svg" || fail "the SVG icon"
echo "ok: installed under a moved prefix"
