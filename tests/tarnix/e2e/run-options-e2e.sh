#!/bin/sh
# The option pages of tarnix.exe end to end, in a Wine prefix and program folder of their own:
# one start changes an option on each page and saves, the options file and the application
# script are checked on disk, a second start reads the changes back and goes through every page
# in each language, ending in English; the files are checked again after it ended.
#   run-options-e2e.sh SOURCE_DIR BUILD_DIR
# The prefix is BUILD_DIR/options-e2e (made once); the screenshots land in
# BUILD_DIR/bin/screenshots/tarnix_options_e2e with a contact sheet per language next to them.
set -e
SRC=${1:?source dir}
BUILD=${2:?build dir}
E2E="$BUILD/options-e2e"
PROG="$E2E/bin"
NAME=tarnix_options_e2e
SHOTS="$BUILD/bin/screenshots/$NAME"
PROGRAMS="tarnix.exe misc.dll lng.dll tnxres.dll delete.bin"
. "$SRC/tests/tarnix/e2e/e2e-prefix.sh"
SHIPPED="$BUILD/bin/defines/applications.script"
drive() {
  status=0
  w "$1.log" 'T:\tnxdrive.exe' --shots 'T:\shots' "T:\\$1.tnx" || status=1
  echo "== $1"
  cat "$E2E/$1.log"
  return $status
}
status=0
w options.log 'T:\tarnix_e2e_options.exe' || { cat "$E2E/options.log"; exit 1; }
rm -f "$PROG/tarnix_e2e_options.exe"
python3 "$SRC/tests/tarnix/e2e/options_e2e.py" scripts "$PROG/languages" "$PROG" 'T:\tarnix.exe' "$SHIPPED"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
check() { python3 "$SRC/tests/tarnix/e2e/options_e2e.py" check "$1" "$PROG/tarnix.xml" "$PROG/defines/applications.script" "$SHIPPED"; }
drive change && check changed && drive verify && check final || status=1
cp -f "$PROG"/shots/*.png "$SHOTS/" 2>/dev/null || true
if command -v montage >/dev/null 2>&1; then
  for lang in english dutch italian portbr spanish; do
    ls "$SHOTS/${lang}_"*.png >/dev/null 2>&1 || continue
    montage "$SHOTS/${lang}_"*.png -tile 4x -geometry 420x320+6+6 -background '#d0d0d0' \
      "$SHOTS/../$NAME-$lang-contact-sheet.png" || echo "montage failed: no contact sheet for $lang"
  done
fi
wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
