#!/bin/sh
# Installs what is needed, builds every binary and runs the program's main job.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
echo "Built every binary into $BUILD_DIR/bin. The cleaner itself is not runnable yet."
