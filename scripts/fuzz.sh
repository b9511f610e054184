#!/bin/sh
# Builds the native libFuzzer targets with clang and runs each for a bounded time.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-30}
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
FUZZ_DIR="$BUILD_DIR/fuzz"
cmake -S "$ROOT/fuzz" -B "$FUZZ_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$FUZZ_DIR" >/dev/null
status=0
for target in "$FUZZ_DIR"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$FUZZ_DIR/corpus/$name"
  mkdir -p "$corpus"
  seeds="$ROOT/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  if "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=0 -artifact_prefix="$FUZZ_DIR/$name-" \
       "$corpus" $seeds >"$FUZZ_DIR/$name.log" 2>&1; then
    echo "fuzz $name: no crash in ${SECONDS_EACH}s ($(grep -c . "$FUZZ_DIR/$name.log") log lines)"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$FUZZ_DIR/$name.log"; status=1
  fi
done
exit $status
