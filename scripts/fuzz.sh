#!/bin/sh
# Builds the native libFuzzer targets with clang and runs each for a bounded time, side by side
# (as many at once as there are cores; FUZZ_JOBS sets another number).
#   sh scripts/fuzz.sh [SECONDS]        build and run every target
#   sh scripts/fuzz.sh --one TARGET     run one built target (what the side-by-side jobs call)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
FUZZ_DIR="$BUILD_DIR/fuzz"

if [ "$1" = "--one" ]; then
  # One target: its verdict on one line in FUZZ_DIR/<name>.verdict, its log beside it.
  name=$(basename "$2")
  corpus="$FUZZ_DIR/corpus/$name"
  mkdir -p "$corpus"
  seeds="$ROOT/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  if "$2" -max_total_time="$SECONDS_EACH" -print_final_stats=0 -artifact_prefix="$FUZZ_DIR/$name-" \
       "$corpus" $seeds >"$FUZZ_DIR/$name.log" 2>&1; then
    echo "fuzz $name: no crash in ${SECONDS_EACH}s ($(grep -c . "$FUZZ_DIR/$name.log") log lines)" >"$FUZZ_DIR/$name.verdict"
  else
    echo "fuzz $name: FAILED" >"$FUZZ_DIR/$name.verdict"
  fi
  exit 0
fi

export SECONDS_EACH=${1:-30} BUILD_DIR
cmake -S "$ROOT/fuzz" -B "$FUZZ_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$FUZZ_DIR" >/dev/null
rm -f "$FUZZ_DIR"/*.verdict
targets=""
for t in "$FUZZ_DIR"/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] && targets="$targets $t"
done
printf '%s\n' $targets | xargs -P "${FUZZ_JOBS:-$(nproc)}" -n 1 sh "$ROOT/scripts/fuzz.sh" --one
status=0
for t in $targets; do
  name=$(basename "$t")
  cat "$FUZZ_DIR/$name.verdict"
  if grep -q FAILED "$FUZZ_DIR/$name.verdict"; then tail -n 40 "$FUZZ_DIR/$name.log"; status=1; fi
done
exit $status
