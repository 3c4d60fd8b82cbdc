#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
# Usage: scripts/deps.sh run|test|ci|bench
# As root it calls apt-get directly, otherwise through sudo.
set -euo pipefail

# The compiler and the X11 (with XFixes for the clipboard), keyboard, drawing and text libraries with the font;
# nlohmann's JSON library for lxq's language server.
build_pkgs=(build-essential cmake pkg-config nlohmann-json3-dev libxcb1-dev libxcb-xfixes0-dev libxkbcommon-dev libxkbcommon-x11-dev libcairo2-dev
  libpango1.0-dev libfontconfig-dev fonts-dejavu-core)
# The word lists the dictionaries are made from, and the SCOWL lists of how common words are.
run_pkgs=(wamerican-large wbritish-large wfrench wngerman wspanish scowl)
# GoogleTest, Xvfb, xdotool and xclip for the end-to-end tests (which watch the screen through xcb's DAMAGE), Emacs to drive lxq pipe, Neovim as a
# language server client, and what the install test validates and packages with.
test_pkgs=(libgtest-dev libgmock-dev libxcb-damage0-dev xvfb xdotool xclip emacs-nox neovim desktop-file-utils appstream groff-base file
  libxml2-utils inotify-tools dpkg-dev)
# clang's sanitizer and libFuzzer runtimes for the fuzz build.
ci_pkgs=(clang libclang-rt-14-dev)
# Google Benchmark for bench/ (the clipboard benchmark shares the X11 tests' helpers); Python, time and aspell and hunspell with their American dictionaries for
# bench/suggest_quality, which sets our suggestions beside theirs.
bench_pkgs=(libbenchmark-dev libxcb-damage0-dev codespell time python3 aspell aspell-en hunspell hunspell-en-us)

case "${1:-run}" in
  run) want=("${build_pkgs[@]}" "${run_pkgs[@]}") ;;
  test) want=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  ci) want=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}" "${ci_pkgs[@]}") ;;
  bench) want=("${build_pkgs[@]}" "${run_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|ci|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
