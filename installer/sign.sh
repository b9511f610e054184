#!/bin/sh
# Signs one Windows binary in place (Authenticode, SHA-256) with the release's certificate:
#   TARNIX_SIGN_PKCS12     the certificate with its private key: a PKCS#12 file kept outside the
#                          repository
#   TARNIX_SIGN_PASSWORD   its password, if it has one: taken from the environment and handed to
#                          osslsigncode on its standard input, never on a command line
#   TARNIX_SIGN_TIMESTAMP  an RFC 3161 time-stamping server (optional)
#   TARNIX_SIGN_NAME       the program name the signature carries (optional)
set -e
file=${1:?file to sign}
: "${TARNIX_SIGN_PKCS12:?no signing certificate configured}"
set -- sign -pkcs12 "$TARNIX_SIGN_PKCS12" -readpass - -h sha256 -in "$file" -out "$file.signed"
[ -n "${TARNIX_SIGN_NAME:-}" ] && set -- "$@" -n "$TARNIX_SIGN_NAME"
[ -n "${TARNIX_SIGN_TIMESTAMP:-}" ] && set -- "$@" -ts "$TARNIX_SIGN_TIMESTAMP"
rm -f "$file.signed"
if ! printf '%s' "${TARNIX_SIGN_PASSWORD:-}" | osslsigncode "$@" >"$file.signlog" 2>&1; then
  cat "$file.signlog" >&2
  rm -f "$file.signed" "$file.signlog"
  echo "sign.sh: cannot sign $file" >&2
  exit 1
fi
rm -f "$file.signlog"
mv -f "$file.signed" "$file"
