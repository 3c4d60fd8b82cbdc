#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
# Usage: scripts/deps.sh run|test|ci
# As root it calls apt-get directly, otherwise through sudo.
set -euo pipefail

build_pkgs=(build-essential cmake pkg-config)
run_pkgs=(wamerican-large)
test_pkgs=(libgtest-dev libgmock-dev)
ci_pkgs=(clang libclang-rt-14-dev)
# The interface kit (cmake -DLXQ_INTERFACE=ON): X11, keyboard, drawing and
# text libraries, the font, and Xvfb/xdotool/xclip for the end-to-end tests.
ui_pkgs=(libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev libcairo2-dev libpango1.0-dev libfontconfig-dev
  fonts-dejavu-core xvfb xdotool xclip)

case "${1:-run}" in
  run) want=("${build_pkgs[@]}" "${run_pkgs[@]}") ;;
  test) want=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  ci) want=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}" "${ci_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|ci" >&2; exit 2 ;;
esac
# Until the interface kit is built by default, its packages come only on request.
if [ "${LXQ_INTERFACE:-0}" = 1 ] && [ "${1:-run}" != run ]; then
  want+=("${ui_pkgs[@]}")
fi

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
