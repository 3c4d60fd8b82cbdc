#!/usr/bin/env bash
# Makes docs/spelling-dialog.png, the README's picture: the spelling dialog
# showing a problem, as the offscreen display draws it in the dialog's test;
# docs/options-dialog.png, the options dialog as its test opens it; and
# docs/about-window.png, the About window on an X server (Xvfb) as its
# test opens it from the Info menu.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake -S . -B build-test -DLXQ_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)" --target dialog_tests
LXQ_BINARY_DIR="$PWD/build-test" build-test/tests/dialog_tests \
  --gtest_filter='SpellingDialogTest.EveryDecisionFromTheMenuToTheWrittenBackClipboard' >/dev/null
LXQ_BINARY_DIR="$PWD/build-test" build-test/tests/dialog_tests \
  --gtest_filter='ProgramWindowsTest.OptionsOkStoresAndSavesTheCheckBoxesAndCancelChangesNothing' >/dev/null
LXQ_BINARY_DIR="$PWD/build-test" build-test/tests/dialog_tests \
  --gtest_filter='SpellingDialogX11Test.SplashGoesByItselfAndAboutFromTheInfoMenuStaysUntilOK' >/dev/null
mkdir -p docs
cp build-test/spelling-dialog.png docs/spelling-dialog.png
cp build-test/options-dialog.png docs/options-dialog.png
cp build-test/about-window.png docs/about-window.png
echo "docs/spelling-dialog.png docs/options-dialog.png docs/about-window.png"
