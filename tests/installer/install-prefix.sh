#!/bin/sh
# Prepares (once) the Wine prefix in which the installer tests install the release for real,
# apart from the prefix of the other tests: Wine's menu builder off (it would write desktop
# entries of its own for the Start-menu shortcuts), a virtual desktop so that windows get their
# captions, drive T: the build's program folder and R: the build tree with its release folders.
#   sh tests/installer/install-prefix.sh BUILD_DIR
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=${1:?build dir}
DIR="$BUILD_DIR/installtest"
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
if [ ! -f "$DIR/wineprefix/.tarnix-install-ready" ]; then
  mkdir -p "$DIR"
  rm -f "$DIR/wineprefix/.tarnix-ready"
  sh "$ROOT/scripts/wine-prefix.sh" "$DIR" "$BUILD_DIR/bin"
  export WINEPREFIX="$DIR/wineprefix" WINEDEBUG=-all HOME="$DIR/winehome"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  cp -f /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -w
  touch "$WINEPREFIX/.tarnix-install-ready"
fi
ln -sfn "$BUILD_DIR/bin" "$DIR/wineprefix/dosdevices/t:"
ln -sfn "$BUILD_DIR" "$DIR/wineprefix/dosdevices/r:"
