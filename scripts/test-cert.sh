#!/bin/sh
# Makes a throw-away code-signing certificate for the test command: a test CA (OUT/ca.pem, what
# the signatures are checked against) and a signing certificate issued by it with its key in
# OUT/signer.p12, protected by the password given in TARNIX_SIGN_PASSWORD. Both live only in the
# build tree; a real release is signed with a real certificate that stays outside the repository.
#   TARNIX_SIGN_PASSWORD=... sh scripts/test-cert.sh OUT
set -e
OUT=${1:?output folder}
: "${TARNIX_SIGN_PASSWORD:?the password for the test certificate}"
rm -rf "$OUT"
mkdir -p "$OUT"
chmod 700 "$OUT"
cd "$OUT"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/O=Tarnix Software/CN=Tarnix Test Code Signing CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/O=Tarnix Software/CN=Tarnix Software (test)" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile signer.ext \
  -out signer.pem 2>/dev/null
printf '%s' "$TARNIX_SIGN_PASSWORD" | openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem \
  -out signer.p12 -passout stdin
rm -f ca.key signer.key signer.csr signer.ext ca.srl
