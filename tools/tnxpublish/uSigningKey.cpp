// The publisher's signing key: PEM and DER reading, ECDSA P-256 signing through CNG.
#include "uSigningKey.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "uCngHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"

namespace tnx {

namespace {

using TBytes = std::vector<uint8_t>;

// Reads the publisher's private key from PEM text and writes signature files with it. The text is
// cut to its labelled block, decoded from Base64 and walked as DER until the private number and
// public point are in a TSigningKey. Both signing entry points compute a hash over a name and
// content, then share one path that signs, checks the signature against the public point and only
// then writes the file. Failures return false with a reason, and the key must then not be used.
bool Base64Decode(const std::string& text, TBytes& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // acc gathers 6 bits per character and bits counts those not yet written out. For "TWFu" the
  // values 19, 22, 5, 46 give 4D after W (1238 >> 4 = 77), 61 after F and 6E after u. Older bits
  // may fall off the top of acc, since they have been written already.
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=' ) break;
    // Skips the line breaks of the PEM body. The cast matters: as a signed char a byte above 0x7F
    // would be negative and skipped as a blank, where now it is refused.
    if (static_cast<unsigned char>(c) <= ' ') continue;
    int v = value(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return true;
}

// The body of the PEM block with this label, or false.
bool PemBlock(const std::string& pem, const std::string& label, TBytes& der) {
  // The dashes are part of the search text, so the label "PRIVATE KEY" does not match a block that
  // begins with "EC PRIVATE KEY".
  std::string begin = "-----BEGIN " + label + "-----", end = "-----END " + label + "-----";
  size_t b = pem.find(begin);
  if (b == std::string::npos) return false;
  b += begin.size();
  size_t e = pem.find(end, b);
  if (e == std::string::npos) return false;
  return Base64Decode(pem.substr(b, e - b), der);
}

// A minimal DER reader: one element at a time, never past the end.
struct TDer {
  // Only a view: the bytes belong to the decoded buffer, which must outlive each reader made from
  // it.
  const uint8_t* p;
  size_t n;
  bool Next(uint8_t& tag, TDer& value) {
    if (n < 2) return false;
    tag = p[0];
    size_t len = p[1], head = 2;
    // With the top bit set, the low 7 bits count the length octets that follow: 81 87 means one
    // octet and a length of 135, with a head of 3 bytes. A count of 0 would be the indefinite
    // form, which DER does not allow, and the limit of 3 keeps the length below 16 MB.
    if (len & 0x80) {
      size_t octets = len & 0x7F;
      if (octets == 0 || octets > 3 || n < 2 + octets) return false;
      len = 0;
      for (size_t i = 0; i < octets; ++i) len = (len << 8) | p[2 + i];
      head += octets;
    }
    // Written as a subtraction so that a huge length cannot wrap around; head is at most n here.
    // On failure the reader stays where it was.
    if (n - head < len) return false;
    value = TDer{p + head, len};
    p += head + len;
    n -= head + len;
    return true;
  }
  // The element is consumed even when its tag is not the wanted one, so a caller cannot try
  // another tag after a failure.
  bool Expect(uint8_t want, TDer& value) {
    uint8_t tag;
    return Next(tag, value) && tag == want;
  }
  bool Equals(const uint8_t* bytes, size_t size) const { return n == size && std::memcmp(p, bytes, size) == 0; }
};

// Only the contents of the identifiers, without tag and length, because Equals is applied to the
// value that Expect returns.
const uint8_t OID_EC_PUBLIC_KEY[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
const uint8_t OID_PRIME256V1[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};

// SEC1 ECPrivateKey: SEQUENCE { INTEGER 1, OCTET STRING d, [0] curve OPTIONAL, [1] BIT STRING point OPTIONAL }.
bool ParseSec1(TDer der, bool curveKnown, TSigningKey& key, std::string& reason) {
  TDer seq, version, priv, field;
  if (!der.Expect(0x30, seq) || !seq.Expect(0x02, version) || !version.Equals(reinterpret_cast<const uint8_t*>("\x01"), 1) ||
      !seq.Expect(0x04, priv) || priv.n != 32) {
    reason = "not a P-256 EC private key";
    return false;
  }
  // The key is filled in as parsing goes on, so after a later failure it may hold a private number
  // without its point.
  std::memcpy(key.Private.data(), priv.p, 32);
  bool havePoint = false;
  uint8_t tag;
  // The optional fields are told apart by tag, not by position, and other tags are passed over.
  while (seq.Next(tag, field)) {
    if (tag == 0xA0) {
      TDer oid;
      if (!field.Expect(0x06, oid) || !oid.Equals(OID_PRIME256V1, sizeof(OID_PRIME256V1))) {
        reason = "the key is not on the P-256 curve (prime256v1)";
        return false;
      }
      curveKnown = true;
    } else if (tag == 0xA1) {
      TDer bits;
      // 66 bytes are one octet for the count of unused bits, the 0x04 mark of an uncompressed
      // point, and 32 bytes each for X and Y. The copy therefore starts at offset 2.
      if (!field.Expect(0x03, bits) || bits.n != 66 || bits.p[0] != 0 || bits.p[1] != 0x04) {
        reason = "the key's public point is not an uncompressed P-256 point";
        return false;
      }
      std::memcpy(key.Public.data(), bits.p + 2, 64);
      havePoint = true;
    }
  }
  if (!curveKnown) {
    reason = "the key names no curve";
    return false;
  }
  // The point is not computed from the private number, and SignHash needs both, so a key file
  // without it is refused.
  if (!havePoint) {
    reason = "the key file holds no public point (write it with openssl, which includes it)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseSigningKeyPem(const std::string& pem, TSigningKey& key, std::string& reason) {
  TBytes der;
  // One search covers both encrypted forms: the "ENCRYPTED PRIVATE KEY" label and the "Proc-Type:
  // 4,ENCRYPTED" header inside an EC block.
  if (pem.find("ENCRYPTED") != std::string::npos) {
    reason = "the key file is encrypted; give an unencrypted PEM key";
    return false;
  }
  if (PemBlock(pem, "EC PRIVATE KEY", der)) return ParseSec1(TDer{der.data(), der.size()}, false, key, reason);
  if (PemBlock(pem, "PRIVATE KEY", der)) {
    // PKCS#8: SEQUENCE { INTEGER 0, SEQUENCE { OID ecPublicKey, OID curve }, OCTET STRING SEC1 }.
    TDer all{der.data(), der.size()}, seq, version, alg, oid, curve, inner;
    if (!all.Expect(0x30, seq) || !seq.Expect(0x02, version) || !seq.Expect(0x30, alg) || !alg.Expect(0x06, oid) ||
        !oid.Equals(OID_EC_PUBLIC_KEY, sizeof(OID_EC_PUBLIC_KEY))) {
      reason = "not an EC private key";
      return false;
    }
    if (!alg.Expect(0x06, curve) || !curve.Equals(OID_PRIME256V1, sizeof(OID_PRIME256V1))) {
      reason = "the key is not on the P-256 curve (prime256v1)";
      return false;
    }
    if (!seq.Expect(0x04, inner)) {
      reason = "not an EC private key";
      return false;
    }
    // The curve was already checked in the outer structure, so the inner key may leave it out;
    // hence true here and false for a bare EC block.
    return ParseSec1(inner, true, key, reason);
  }
  reason = "no \"EC PRIVATE KEY\" or \"PRIVATE KEY\" PEM block";
  return false;
}

bool LoadSigningKey(const std::string& path, TSigningKey& key, std::string& reason) {
  std::string pem;
  try {
    pem = LoadFileBytes(path);
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
  if (!ParseSigningKeyPem(pem, key, reason)) {
    reason = path + ": " + reason;
    return false;
  }
  return true;
}

bool SignHash(const TSigningKey& key, const TSha256& hash, TSignature& signature, std::string& reason) {
  TAlgHandle alg;
  if (::BCryptOpenAlgorithmProvider(alg.Put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) < 0) {
    reason = "ECDSA P-256 is not available";
    return false;
  }
  // CNG expects the 8-byte header, then X, Y and the private number, 32 bytes each: 104 bytes in
  // all.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 96);
  BCRYPT_ECCKEY_BLOB head{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
  std::memcpy(blob.data(), &head, sizeof(head));
  std::memcpy(blob.data() + sizeof(head), key.Public.data(), 64);
  std::memcpy(blob.data() + sizeof(head) + 64, key.Private.data(), 32);
  TKeyHandle k;
  NTSTATUS s = ::BCryptImportKeyPair(alg.Get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, k.Put(), blob.data(),
                                     static_cast<ULONG>(blob.size()), 0);
  // Wipes the copy of the private key before the status is looked at, so that it is cleared on the
  // failure path too.
  SecureZeroMemory(blob.data(), blob.size());
  if (s < 0) {
    reason = StrFormat("the private key cannot be imported (0x%08lx)", static_cast<unsigned long>(s));
    return false;
  }
  // Wine 8 answers the size query with 32 for P-256; the signature is always 64 bytes.
  TSha256 h = hash;
  ULONG got = 0;
  s = ::BCryptSignHash(k.Get(), nullptr, h.data(), static_cast<ULONG>(h.size()), signature.data(),
                       static_cast<ULONG>(signature.size()), &got, 0);
  // A successful call with another length is refused as well, since the signature buffer must be
  // filled completely.
  if (s < 0 || got != signature.size()) {
    reason = StrFormat("signing failed (0x%08lx)", static_cast<unsigned long>(s));
    return false;
  }
  // The import takes the point and the private number from the key file as given. Checking the new
  // signature with the point catches a mismatched pair before a file is written.
  if (!VerifyHashSignature(key.Public, hash, signature)) {
    reason = "the signature does not verify: the key file's public point does not belong to its private key";
    return false;
  }
  return true;
}

namespace {

bool WriteSignature(const TSigningKey& key, const TSha256& hash, const std::string& signaturePath, std::string& reason) {
  TSignature signature;
  // Signing comes before the file is opened, because CREATE_ALWAYS empties an existing one. A
  // failed signing thus leaves the old signature file as it was.
  if (!SignHash(key, hash, signature, reason)) return false;
  std::string bytes = SignatureFileBytes(signature);
  THandle f(::CreateFileW(WidePath(signaturePath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!f || !::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    reason = "cannot write " + signaturePath;
    return false;
  }
  return true;
}

}  // namespace

bool SignUpdateFile(const TSigningKey& key, const std::string& path, int fileId, const std::string& signaturePath,
                    std::string& reason) {
  // Must come before the table lookup below, which uses the id as an index.
  if (!IsValidFileId(fileId)) {
    reason = StrFormat("FileId %d is not in the update table", fileId);
    return false;
  }
  TSha256 hash;
  // The hash is made with the table's file name, not with the name in path, so the verifying side
  // has to pass the same table name.
  return SignedFileHash(path, UpdateFiles[fileId].FileName, hash, reason) &&
         WriteSignature(key, hash, signaturePath, reason);
}

bool SignContent(const TSigningKey& key, const std::string& signedName, const std::string& content,
                 const std::string& signaturePath, std::string& reason) {
  TSha256 hash;
  // signedName must match what the reader passes when it checks; for the catalogue both sides use
  // CATALOGUE_NAME.
  return SignedContentHash(signedName, content.data(), content.size(), hash, reason) &&
         WriteSignature(key, hash, signaturePath, reason);
}

}  // namespace tnx
