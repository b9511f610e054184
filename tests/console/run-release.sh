#!/bin/sh
# The console tests once more against the shipped binaries of the release (optimised at link
# time and stripped), as scripts/release.sh leaves them in the build's release folder: the test
# program in a folder of its own beside the release's tarnixc.exe, misc.dll and delete.bin.
# Skipped (77) when no release has been built; the test command always builds one first.
#   run-release.sh <wine-run> <build dir> <program folder>
set -e
WINE_RUN=$1
DIST=$2/release/dist
PROGRAM_DIR=$3
if [ ! -f "$DIST/tarnixc.exe" ]; then
  echo "No release in $DIST (scripts/release.sh builds it)"
  exit 77
fi
DIR=$PROGRAM_DIR/tests/tarnixc_release_test
mkdir -p "$DIR"
cp "$PROGRAM_DIR/tests/tarnixc_test/tarnixc_test.exe" "$DIR/"
for f in tarnixc.exe misc.dll delete.bin; do cp "$DIST/$f" "$DIR/"; done
exec "$WINE_RUN" "$DIR/tarnixc_test.exe" --gtest_color=no
