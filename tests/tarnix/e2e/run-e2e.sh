#!/bin/sh
# The window end to end: a Wine prefix of its own seeded with the demo's junk, scanned by the
# console for the plan, then tarnix.exe driven through a scan, a report with one category and one
# item unchecked, a clean and its final status; the console's scan afterwards and the options
# file tell what was removed and stored.
#   run-e2e.sh SOURCE_DIR BUILD_DIR
# The prefix is BUILD_DIR/e2e (made once, seeded again each run); the screenshots land in
# BUILD_DIR/bin/screenshots/tarnix_e2e with a contact sheet next to them.
set -e
SRC=${1:?source dir}
BUILD=${2:?build dir}
E2E="$BUILD/e2e"
PROG="$E2E/bin"
SHOTS="$BUILD/bin/screenshots/tarnix_e2e"
PROGRAMS="tarnix.exe tarnixc.exe misc.dll lng.dll tnxres.dll delete.bin"
. "$SRC/tests/tarnix/e2e/e2e-prefix.sh"
sh "$SRC/scripts/demo-seed.sh" "$E2E" >"$E2E/seed.log" 2>&1 </dev/null || { cat "$E2E/seed.log"; exit 1; }
status=0
w options.log 'T:\tarnix_e2e_options.exe' || { cat "$E2E/options.log"; exit 1; }
w before.log 'T:\tarnixc.exe' scan --json 'T:\before.json' || { cat "$E2E/before.log"; exit 1; }
python3 "$SRC/tests/tarnix/e2e/e2e.py" plan "$PROG/before.json" 'T:\tarnix.exe' "$PROG/e2e.tnx" "$E2E/plan.json"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
w driver.log 'T:\tnxdrive.exe' --shots 'T:\shots' 'T:\e2e.tnx' || status=1
cat "$E2E/driver.log"
cp -f "$PROG"/shots/*.png "$SHOTS/" 2>/dev/null || true
if [ $status -eq 0 ]; then
  w after.log 'T:\tarnixc.exe' scan --json 'T:\after.json' || { cat "$E2E/after.log"; status=1; }
fi
if [ $status -eq 0 ]; then
  python3 "$SRC/tests/tarnix/e2e/e2e.py" check "$E2E/plan.json" "$PROG/after.json" "$E2E/driver.log" \
    "$PROG/tarnix.xml" "$WINEPREFIX/drive_c" "$(ls -t "$PROG"/traces/tarnix.*.txt | head -n 1)" || status=1
fi
if ls "$SHOTS"/*.png >/dev/null 2>&1 && command -v montage >/dev/null 2>&1; then
  montage "$SHOTS"/*.png -tile 3x -geometry 420x320+6+6 -background '#d0d0d0' "$SHOTS/../tarnix_e2e-contact-sheet.png" \
    || echo "montage failed: no contact sheet"
fi
wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
