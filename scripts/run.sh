#!/bin/sh
# Installs what is needed, builds every binary and shows the cleaner's main job: a demo Wine
# prefix of its own (in $BUILD_DIR/demo), seeded with realistic junk, scanned by the cleaner.
#   sh scripts/run.sh                 scan the demo and list what was found
#   sh scripts/run.sh clean --yes     any other arguments go to tarnixc instead
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"

# The demo: its own prefix, home and program folder (drive T:), apart from the tests' prefix.
DEMO="$BUILD_DIR/demo"
mkdir -p "$DEMO/bin"
echo "Preparing the demo Wine prefix in $DEMO (the first time takes about a minute)..."
"$ROOT/scripts/wine-prefix.sh" "$DEMO"
export WINEPREFIX="$DEMO/wineprefix" WINEDEBUG=-all HOME="$DEMO/winehome"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export WINEDLLOVERRIDES="mscoree,mshtml="

# The program folder as an installation holds it; the demo's own tarnix.xml and traces stay.
for f in tarnixc.exe tarnix.exe update.exe misc.dll lng.dll tnxres.dll delete.bin; do
  [ -f "$BUILD_DIR/bin/$f" ] && cp -f "$BUILD_DIR/bin/$f" "$DEMO/bin/"
done
for d in defines languages; do
  [ -d "$BUILD_DIR/bin/$d" ] && { rm -rf "$DEMO/bin/$d"; cp -R "$BUILD_DIR/bin/$d" "$DEMO/bin/$d"; }
done

sh "$ROOT/scripts/demo-seed.sh" "$DEMO"

cd "$DEMO/bin"
# Where a display is available and the window exists, the demo is the window itself.
if [ $# -eq 0 ] && [ -f tarnix.exe ] && [ -n "${DISPLAY:-}" ]; then
  echo "Starting the cleaner's window on $DISPLAY..."
  exec wine 'T:\tarnix.exe'
fi
if [ $# -eq 0 ]; then
  # The Full scan preset (for this run only) also looks at update folders and Flock.
  set -- scan --list --preset full
fi
echo "Running: tarnixc $*"
echo
exec wine 'T:\tarnixc.exe' "$@"
