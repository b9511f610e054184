#!/bin/sh
# Builds RELEASE_DIR/tarnix.msi from installer/tarnix.wxs with wixl (Debian package wixl): the
# program files of RELEASE_DIR/dist as components of their folders (files.wxs), then the package, signed when a certificate is configured (installer/sign.sh).
#   sh installer/build-msi.sh RELEASE_DIR VERSION PRODUCT COMPANY COPYRIGHT
set -e
BUILD=$(cd "${1:?release build dir}" && pwd)
VERSION=${2:?version a.b.c.d}
PRODUCT=${3:?product}
COMPANY=${4:?company}
COPYRIGHT=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
DIST="$BUILD/dist"
WORK="$BUILD/msi"
rm -rf "$WORK" "$BUILD/tarnix.msi"
# wixl says what it does on standard error; only a failure is shown.
mkdir -p "$WORK"

# Windows Installer compares major.minor.build only.
MSI_VERSION=$(echo "$VERSION" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 * 1000 + $4 }')

# Ids are made of the path; a GUID per component, the same for the same path in every build,
# so that an upgrade sees the same components.
id_of() { printf '%s' "$1" | tr -c 'A-Za-z0-9\n' '_'; }
guid_of() {
  h=$(printf 'tarnix-msi:%s' "$1" | md5sum | cut -c1-32 | tr a-f A-F)
  printf '%s-%s-%s-%s-%s' "$(echo "$h" | cut -c1-8)" "$(echo "$h" | cut -c9-12)" "$(echo "$h" | cut -c13-16)" \
    "$(echo "$h" | cut -c17-20)" "$(echo "$h" | cut -c21-32)"
}
component() {
  echo "    <Component Id=\"C_$(id_of "$1")\" Guid=\"$(guid_of "$1")\">"
  echo "      <File Id=\"F_$(id_of "$1")\" Name=\"$(basename "$1")\" Source=\"$1\" KeyPath=\"yes\"/>"
  echo '    </Component>'
}
if [ -n "$(cd "$DIST" && find . -mindepth 2 -type d)" ]; then
  echo "build-msi.sh: the program folder has folders below its folders; files.wxs lists one level" >&2
  exit 1
fi
files=$(cd "$DIST" && find . -type f | sed 's|^\./||' | sort)
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
  echo '  <DirectoryRef Id="INSTALLDIR">'
  for f in $files; do
    case "$f" in */*) ;; *) component "$f" ;; esac
  done
  for dir in $(cd "$DIST" && find . -mindepth 1 -type d | sed 's|^\./||' | sort); do
    echo "    <Directory Id=\"D_$(id_of "$dir")\" Name=\"$dir\">"
    for f in $files; do
      case "$f" in "$dir"/*) component "$f" ;; esac
    done
    echo '    </Directory>'
  done
  echo '  </DirectoryRef>'
  echo '  <ComponentGroup Id="TnxProgramFiles">'
  for f in $files; do echo "    <ComponentRef Id=\"C_$(id_of "$f")\"/>"; done
  echo '  </ComponentGroup>'
  echo '</Fragment></Wix>'
} >"$WORK/files.wxs"

# The files are named relative to the program folder, where wixl looks for them.
cd "$DIST"
"${TARNIX_WIXL:-wixl}" -a x86 -o "$BUILD/tarnix.msi" \
  -D "Product=$PRODUCT" -D "Company=$COMPANY" -D "Copyright=$COPYRIGHT" -D "Version=$VERSION" \
  -D "MsiVersion=$MSI_VERSION" \
  "$HERE/tarnix.wxs" "$WORK/files.wxs" >"$WORK/wixl.log" 2>&1 || { cat "$WORK/wixl.log" >&2; exit 1; }
[ -f "$BUILD/tarnix.msi" ] || { cat "$WORK/wixl.log" >&2; echo "build-msi.sh: wixl made no package" >&2; exit 1; }
if [ -n "${TARNIX_SIGN_PKCS12:-}" ]; then
  sh "$HERE/sign.sh" "$BUILD/tarnix.msi"
fi
