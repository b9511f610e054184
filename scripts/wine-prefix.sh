#!/bin/sh
# Creates (once) the hermetic Wine prefix of a build tree: no Z: drive, real user folders,
# HOME and the XDG folders inside the build tree so the Recycle Bin is the prefix's own.
#   sh scripts/wine-prefix.sh DIR [PROGRAM_DIR]    DIR/wineprefix and DIR/winehome; drive T: is
#                                                  PROGRAM_DIR (default DIR/bin)
set -e
# Both paths are made absolute: Wine wants an absolute prefix, and the T: link must not
# depend on the folder this script was started from.
mkdir -p "${1:?build dir}"
BUILD_DIR=$(cd "$1" && pwd)
PROGRAM_DIR=${2:-$BUILD_DIR/bin}
case "$PROGRAM_DIR" in /*) ;; *) PROGRAM_DIR="$(pwd)/$PROGRAM_DIR" ;; esac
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
# Wine does not look into fonts-wine's folder by itself: Marlett draws the caption buttons, and
# Tahoma (with its bold face) is the font the windows are laid out for.
for f in marlett.ttf tahoma.ttf tahomabd.ttf; do
  if [ -f "/usr/share/wine/fonts/$f" ] && [ ! -f "$PREFIX/drive_c/windows/Fonts/$f" ]; then
    mkdir -p "$PREFIX/drive_c/windows/Fonts"
    cp "/usr/share/wine/fonts/$f" "$PREFIX/drive_c/windows/Fonts/"
  fi
done
# Device names ("AUX.tmp", "COM2.log") lead to the host's serial and parallel ports in a prefix:
# each points at a decoy file of the prefix instead, before any test opens such a name, so that a
# name that reaches the device reaches a file that a test can check byte for byte. Wine's mount
# manager puts the links of the serial ports it finds back at every start unless the registry's
# Ports key names them.
DECOYS="$(cd "$PREFIX" && pwd)/decoys"
mkdir -p "$DECOYS"
for d in aux prn lpt1 lpt2 lpt3 com1 com2 com3 com4; do
  [ -f "$DECOYS/$d" ] || printf 'decoy %s\n' "$d" >"$DECOYS/$d"
  ln -sfn "$DECOYS/$d" "$PREFIX/dosdevices/$d"
done
if [ ! -f "$PREFIX/.tarnix-decoys" ]; then
  ok=1
  for d in COM1 COM2 COM3 COM4 LPT1 LPT2 LPT3; do
    l=$(echo "$d" | tr 'A-Z' 'a-z')
    WINEPREFIX="${DECOYS%/decoys}" wine reg add 'HKLM\Software\Wine\Ports' /v "$d" /d "$DECOYS/$l" /f \
      >/dev/null 2>&1 || ok=
  done
  WINEPREFIX="${DECOYS%/decoys}" wineserver -w
  [ -z "$ok" ] || touch "$PREFIX/.tarnix-decoys"
fi
# The program folder of the build is drive T: (Wine reports it as a fixed drive).
ln -sfn "$PROGRAM_DIR" "$PREFIX/dosdevices/t:"
