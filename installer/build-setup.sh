#!/bin/sh
# The release build's last step: assembles the program folder as it is installed in
# RELEASE_DIR/dist from RELEASE_DIR/release-files.txt, signs its binaries when a certificate is
# configured (installer/sign.sh), and compiles installer/tarnix.nsi into RELEASE_DIR/setup.exe,
# whose uninstaller and itself are signed the same way.
#   sh installer/build-setup.sh RELEASE_DIR [MAKENSIS]
set -e
BUILD=$(cd "${1:?release build dir}" && pwd)
MAKENSIS=${2:-makensis}
HERE=$(cd "$(dirname "$0")" && pwd)
DIST="$BUILD/dist"
rm -rf "$DIST" "$BUILD/setup.exe" "$BUILD/uninstall.exe"
mkdir -p "$DIST"
while IFS='|' read -r kind src name; do
  [ -n "$kind" ] || continue
  mkdir -p "$DIST/$(dirname "$name")"
  case "$name" in
    # The documents are read in Notepad: Windows line ends.
    LICENSE.txt|README.txt) sed 's/\r*$/\r/' "$src" >"$DIST/$name" ;;
    *) cp "$src" "$DIST/$name" ;;
  esac
  if [ "$kind" = bin ] && [ -n "${TARNIX_SIGN_PKCS12:-}" ]; then
    sh "$HERE/sign.sh" "$DIST/$name"
  fi
done <"$BUILD/release-files.txt"

set -- -V2 -INPUTCHARSET UTF8 "-DTNX_RELEASE_NSH=$BUILD/release.nsh" "-DTNX_OUT=$BUILD/setup.exe"
if [ -n "${TARNIX_SIGN_PKCS12:-}" ]; then
  set -- "$@" "-DTNX_SIGN=sh \"$HERE/sign.sh\"" "-DTNX_UNINSTALLER_COPY=$BUILD/uninstall.exe"
fi
"$MAKENSIS" "$@" "$HERE/tarnix.nsi"
