#!/bin/sh
# Configures and builds every Windows binary of the project into $BUILD_DIR (default: build).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-}
elif [ -n "${CMAKE_ARGS:-}" ]; then
  # A build folder made by another command keeps its cache: settings asked for now still apply
  # (the test command's warnings-as-errors in a folder the run command configured first).
  cmake -B "$BUILD_DIR" ${CMAKE_ARGS} >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
