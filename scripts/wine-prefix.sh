#!/bin/sh
# Creates (once) the hermetic Wine prefix of a build tree: no Z: drive, real user folders,
# HOME and the XDG folders inside the build tree so the Recycle Bin is the prefix's own.
#   sh scripts/wine-prefix.sh DIR [PROGRAM_DIR]    DIR/wineprefix and DIR/winehome; drive T: is
#                                                  PROGRAM_DIR (default DIR/bin)
set -e
BUILD_DIR=${1:?build dir}
PROGRAM_DIR=${2:-$BUILD_DIR/bin}
PREFIX="$BUILD_DIR/wineprefix"
WHOME="$BUILD_DIR/winehome"
export WINEPREFIX="$PREFIX" WINEDEBUG=-all HOME="$WHOME" XDG_DATA_HOME="$WHOME/.local/share"
export XDG_CONFIG_HOME="$WHOME/.config" XDG_CACHE_HOME="$WHOME/.cache"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WHOME/.local/share/Trash"
if [ ! -f "$PREFIX/.tarnix-ready" ]; then
  rm -rf "$PREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  rm -f "$PREFIX/dosdevices/z:"
  # Wine links the user's shell folders to the Linux home; make them real folders of the prefix.
  for d in "$PREFIX"/drive_c/users/*/*; do
    if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
  done
  touch "$PREFIX/.tarnix-ready"
fi
# Windows on screen: one Wine virtual desktop for every program of the prefix, so that captions
# and frames are drawn under Xvfb without a window manager; Marlett draws the caption buttons.
if [ ! -f "$PREFIX/.tarnix-desktop" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  wineserver -w
  touch "$PREFIX/.tarnix-desktop"
fi
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$PREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  mkdir -p "$PREFIX/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/marlett.ttf "$PREFIX/drive_c/windows/Fonts/"
fi
# The program folder of the build is drive T: (Wine reports it as a fixed drive).
ln -sfn "$PROGRAM_DIR" "$PREFIX/dosdevices/t:"
