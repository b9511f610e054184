#!/bin/sh
# Builds the release in a build folder of its own: the shipped binaries optimised for size and
# stripped, the program folder as it is installed (RELEASE_DIR/dist), signed when a certificate
# is configured, the installer RELEASE_DIR/setup.exe and the Windows Installer package
# RELEASE_DIR/tarnix.msi; prints every shipped file's size.
#   sh scripts/release.sh                 release of the product version into build/release
#   sh scripts/release.sh --previous      the same sources numbered as the build before, into
#                                         build/release-previous (the upgrade test installs it)
# Signing (Authenticode, with osslsigncode): set TARNIX_SIGN_PKCS12 to the certificate's PKCS#12
# file and TARNIX_SIGN_PASSWORD to its password (both stay outside the repository); optionally
# TARNIX_SIGN_TIMESTAMP to a time-stamping server and TARNIX_SIGN_CAFILE to the CA bundle that
# the signatures are checked against afterwards (default: the system's).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}
RELEASE_DIR=${RELEASE_DIR:-$BUILD_DIR/release}
PREVIOUS=OFF
if [ "${1:-}" = "--previous" ]; then
  PREVIOUS=ON
  RELEASE_DIR=$BUILD_DIR/release-previous
fi

"$ROOT/scripts/deps.sh"
# Settings are given at every run: a certificate set or removed since the last one counts.
cmake -S "$ROOT" -B "$RELEASE_DIR" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=MinSizeRel -DTARNIX_RELEASE=ON -DTARNIX_WERROR=ON \
      -DTARNIX_AS_PREVIOUS_BUILD=$PREVIOUS \
      "-DTARNIX_SIGN_PKCS12=${TARNIX_SIGN_PKCS12:-}" "-DTARNIX_SIGN_TIMESTAMP=${TARNIX_SIGN_TIMESTAMP:-}" >/dev/null
cmake --build "$RELEASE_DIR" -j "$JOBS"

# The size of every file that ships, and of the installer.
echo
echo "Release $(sed -n 's/^!define TNX_VERSION "\(.*\)"$/\1/p' "$RELEASE_DIR/release.nsh") in $RELEASE_DIR:"
( cd "$RELEASE_DIR/dist" && find . -type f | sort | sed 's|^\./||' ) | while read -r f; do
  printf '  %-28s %9d bytes\n' "$f" "$(stat -c %s "$RELEASE_DIR/dist/$f")"
done
printf '  %-28s %9d bytes\n' "setup.exe" "$(stat -c %s "$RELEASE_DIR/setup.exe")"
printf '  %-28s %9d bytes\n' "tarnix.msi" "$(stat -c %s "$RELEASE_DIR/tarnix.msi")"

# Every program file of the release, the installer and its uninstaller carry a valid signature.
if [ -n "${TARNIX_SIGN_PKCS12:-}" ]; then
  CAFILE=${TARNIX_SIGN_CAFILE:-/etc/ssl/certs/ca-certificates.crt}
  status=0
  for f in $(cd "$RELEASE_DIR" && find dist -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.bin' \) | sort) \
           setup.exe uninstall.exe tarnix.msi; do
    if osslsigncode verify -CAfile "$CAFILE" -in "$RELEASE_DIR/$f" >"$RELEASE_DIR/verify.log" 2>&1; then
      echo "  signature ok: $f"
    else
      cat "$RELEASE_DIR/verify.log"; echo "  SIGNATURE FAILED: $f"; status=1
    fi
  done
  [ $status -eq 0 ] || exit 1
fi
