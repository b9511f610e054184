#!/bin/sh
# The window end to end: a Wine prefix of its own seeded with the demo's junk, scanned by the
# console for the plan, then tarnix.exe driven through a scan, a report with one category and one
# item unchecked, a clean and its final status; the console's scan afterwards and the options
# file tell what was removed and stored.
#   run-e2e.sh SOURCE_DIR BUILD_DIR
# The prefix is BUILD_DIR/e2e (made once, seeded again each run); the screenshots land in
# BUILD_DIR/bin/screenshots/tarnix_e2e with a contact sheet next to them. The same states are then
# gone through once more at 144 and at 192 DPI (150 and 200 %), in English only, with their
# screenshots beside the others ("144dpi_01_home.png" ...), and the option pages shown as well.
set -e
SRC=${1:?source dir}
BUILD=${2:?build dir}
E2E="$BUILD/e2e"
PROG="$E2E/bin"
SHOTS="$BUILD/bin/screenshots/tarnix_e2e"
PROGRAMS="tarnix.exe tarnixc.exe misc.dll lng.dll tnxres.dll delete.bin"
. "$SRC/tests/tarnix/e2e/e2e-prefix.sh"

# The prefix's DPI: Wine 8 reads HKCU\Control Panel\Desktop LogPixels (before the HKLM fonts key)
# in every process it starts. The virtual desktop grows to hold the window at 200 % (about
# 1400 x 1060); it and the value are read when Wine starts, so its server ends first. 96 takes the
# value away, as a run killed half-way may have left it.
at_dpi() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  if [ "$1" = 96 ]; then
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 </dev/null || true
    desk=1024x768
  else
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
    desk=1600x1200
  fi
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d $desk /f >/dev/null 2>&1 </dev/null
  wineserver -w </dev/null >/dev/null 2>&1 || true
}

# A seed, the options, the console's scan and the driver's script from it, the window driven
# through every state with its screenshots in T:\shots ("pages": the option pages too).
run_window() {
  sh "$SRC/scripts/demo-seed.sh" "$E2E" >"$E2E/seed.log" 2>&1 </dev/null || { cat "$E2E/seed.log"; return 1; }
  w options.log 'T:\tarnix_e2e_options.exe' || { cat "$E2E/options.log"; return 1; }
  w before.log 'T:\tarnixc.exe' scan --json 'T:\before.json' || { cat "$E2E/before.log"; return 1; }
  python3 "$SRC/tests/tarnix/e2e/e2e.py" plan "$PROG/before.json" 'T:\tarnix.exe' "$PROG/e2e.tnx" "$E2E/plan.json" ${1:-} \
    || return 1
  rm -rf "$PROG/shots"
  w driver.log 'T:\tnxdrive.exe' --shots 'T:\shots' 'T:\e2e.tnx'
}

at_dpi 96
status=0
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
run_window || status=1
cat "$E2E/driver.log" 2>/dev/null || true
cp -f "$PROG"/shots/*.png "$SHOTS/" 2>/dev/null || true
if [ $status -eq 0 ]; then
  w after.log 'T:\tarnixc.exe' scan --json 'T:\after.json' || { cat "$E2E/after.log"; status=1; }
fi
if [ $status -eq 0 ]; then
  python3 "$SRC/tests/tarnix/e2e/e2e.py" check "$E2E/plan.json" "$PROG/after.json" "$E2E/driver.log" \
    "$PROG/tarnix.xml" "$WINEPREFIX/drive_c" "$(ls -t "$PROG"/traces/tarnix.*.txt | head -n 1)" || status=1
fi
for dpi in 144 192; do
  [ $status -eq 0 ] || break
  at_dpi $dpi
  echo "--- the same states at $dpi DPI"
  run_window pages || status=1
  cat "$E2E/driver.log" 2>/dev/null || true
  for f in "$PROG"/shots/*.png; do [ -f "$f" ] && cp -f "$f" "$SHOTS/${dpi}dpi_$(basename "$f")"; done
done
at_dpi 96
if ls "$SHOTS"/*.png >/dev/null 2>&1 && command -v montage >/dev/null 2>&1; then
  montage "$SHOTS"/*.png -tile 3x -geometry 420x320+6+6 -background '#d0d0d0' "$SHOTS/../tarnix_e2e-contact-sheet.png" \
    || echo "montage failed: no contact sheet"
fi
wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
