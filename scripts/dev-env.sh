#!/bin/sh
# For development: prepares the Wine prefix of a build tree and leaves a persistent wineserver
# running with Wine's services started, so that `ctest --test-dir BUILD -R name` is quick.
#   sh scripts/dev-env.sh build-mine        (stop it later with: WINEPREFIX=build-mine/wineprefix wineserver -k)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(cd "${1:-$ROOT/build}" && pwd)
"$ROOT/scripts/wine-prefix.sh" "$BUILD_DIR"
export WINEPREFIX="$BUILD_DIR/wineprefix" WINEDEBUG=-all HOME="$BUILD_DIR/winehome"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
wineserver -p
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
echo "Wine prefix ready: $WINEPREFIX"
