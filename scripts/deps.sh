#!/bin/sh
# Installs the Debian packages that building and testing need (run as root; a no-op when present).
set -e
PKGS="cmake ninja-build g++-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev libgcrypt-mingw-w64-dev
      googletest wine wine32:i386 wine64 fonts-wine xvfb xauth clang libclang-rt-14-dev imagemagick python3
      openssl nsis osslsigncode wixl"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
