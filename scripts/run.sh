#!/usr/bin/env bash
# Builds Lexiquette with its bundled dictionary and starts it.
# Installs the Debian packages the build needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build -DLXQ_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lexiquette lxq bundled_dictionary
exec build/bin/lexiquette "$@"
