#!/usr/bin/env bash
# Makes docs/spelling-dialog.png, the README's picture: the spelling dialog
# showing a problem, as the offscreen display draws it in the dialog's test;
# and docs/options-dialog.png, the options dialog as its test opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build-test -DLXQ_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)" --target dialog_tests
LXQ_BINARY_DIR="$PWD/build-test" build-test/tests/dialog_tests \
  --gtest_filter='SpellingDialogTest.EveryDecisionFromTheMenuToTheWrittenBackClipboard' >/dev/null
LXQ_BINARY_DIR="$PWD/build-test" build-test/tests/dialog_tests \
  --gtest_filter='ProgramWindowsTest.OptionsOkStoresAndSavesTheCheckBoxesAndCancelChangesNothing' >/dev/null
mkdir -p docs
cp build-test/spelling-dialog.png docs/spelling-dialog.png
cp build-test/options-dialog.png docs/options-dialog.png
echo "docs/spelling-dialog.png docs/options-dialog.png"
