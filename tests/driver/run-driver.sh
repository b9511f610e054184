#!/bin/sh
# Runs one driver script of the program folder under Wine and makes the contact sheet of its
# screenshots: run-driver.sh WINE_RUN PROGRAM_DIR NAME
set -e
WINE_RUN=$1
BIN=$2
NAME=$3
SHOTS="$BIN/screenshots/$NAME"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
status=0
"$WINE_RUN" "$BIN/tests/driver/tnxdrive.exe" --shots "T:\\screenshots\\$NAME" "T:\\tests\\driver\\$NAME.tnx" || status=$?
if ls "$SHOTS"/*.png >/dev/null 2>&1 && command -v montage >/dev/null 2>&1; then
  montage "$SHOTS"/*.png -tile 3x -geometry 420x320+6+6 -background '#d0d0d0' "$SHOTS/../$NAME-contact-sheet.png" \
    || echo "montage failed: no contact sheet"
  echo "contact sheet: $SHOTS/../$NAME-contact-sheet.png"
fi
exit $status
