// The update signatures' shared parts: key text, signature file, the raw ECDSA P-256 check.
#include "uUpdateSign.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "uCngHandles.h"
#include "uStrUtils.h"

namespace tnx {

// The publisher's release key. The maintainers replace it with the public half of the key
// they sign releases with (the private half never enters the repository).
const char* const DEFAULT_UPDATE_KEY =
    "04a1f8c3017c9ab0a4b8ef267870cf86183801831418aa63b4239f21ffe92ef1ca"
    "c05b01cd4f481ba55b3e4fa646156bda4a6580495b639c6e0b3d73b13bcf71e6";
const char* const UPDATE_KEY_REGISTRY_PATH = "SOFTWARE\\Tarnix Software\\Tarnix Pro";
const char* const UPDATE_KEY_VALUE_NAME = "UpdateKey";

namespace {

const char SIGNATURE_MAGIC[4] = {'T', 'N', 'X', 'S'};

// NTSTATUS is signed and its error codes have the top bit set, so zero and above count as success.
bool Ok(NTSTATUS s) { return s >= 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParsePublicKeyText(const std::string& text, TPublicKey& key) {
  std::string t = Trim(text);
  // The "04" is taken off only at 130 digits; a 128-digit key whose X happens to start with 04
  // must keep it.
  if (t.size() == 130 && t.compare(0, 2, "04") == 0) t.erase(0, 2);
  if (t.size() != 128) return false;
  for (size_t i = 0; i < 64; ++i) {
    int hi = HexValue(t[2 * i]), lo = HexValue(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The digits "a1" give 10 << 4 | 1 = 161. The key is filled while the text is read, so its
    // content counts only when true is returned.
    key[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

std::string PublicKeyText(const TPublicKey& key) {
  static const char hex[] = "0123456789abcdef";
  std::string s = "04";
  for (uint8_t b : key) {
    s.push_back(hex[b >> 4]);
    s.push_back(hex[b & 0x0F]);
  }
  return s;
}

std::string SignatureFileBytes(const TSignature& signature) {
  std::string out(SIGNATURE_MAGIC, 4);
  // Lowest byte first, whatever the machine's byte order: scheme 1 is written as 01 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((SIGNATURE_SCHEME_ECDSA_P256_SHA256 >> (8 * i)) & 0xFF));
  out.append(reinterpret_cast<const char*>(signature.data()), signature.size());
  return out;
}

bool ParseSignatureFile(const std::string& bytes, TSignature& signature) {
  // The size is tested first, so memcmp and the reads up to offset 71 stay inside the bytes.
  if (bytes.size() != SIGNATURE_FILE_SIZE || std::memcmp(bytes.data(), SIGNATURE_MAGIC, 4) != 0) return false;
  uint32_t scheme = 0;
  // Runs from the last byte down, so that the first one ends lowest; the uint8_t cast keeps bytes
  // of 0x80 and above from sign-extending into the scheme.
  for (int i = 3; i >= 0; --i) scheme = scheme << 8 | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
  if (scheme != SIGNATURE_SCHEME_ECDSA_P256_SHA256) return false;
  std::memcpy(signature.data(), bytes.data() + 8, signature.size());
  return true;
}

// A missing provider, a key the import refuses and a wrong signature all give false, so the caller
// cannot tell them apart.
bool VerifyHashSignature(const TPublicKey& key, const TSha256& hash, const TSignature& signature) {
  TAlgHandle alg;
  if (!Ok(::BCryptOpenAlgorithmProvider(alg.Put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) return false;
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  // CNG expects this header, with 32 as the bytes per coordinate, followed directly by big-endian
  // X and Y, which is how TPublicKey already holds them.
  BCRYPT_ECCKEY_BLOB head{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &head, sizeof(head));
  std::memcpy(blob.data() + sizeof(head), key.data(), key.size());
  TKeyHandle k;
  if (!Ok(::BCryptImportKeyPair(alg.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, k.Put(), blob.data(),
                                static_cast<ULONG>(blob.size()), 0)))
    return false;
  // BCryptVerifySignature takes non-const pointers, so it gets copies of the const arguments.
  TSha256 h = hash;
  TSignature s = signature;
  return Ok(::BCryptVerifySignature(k.Get(), nullptr, h.data(), static_cast<ULONG>(h.size()), s.data(),
                                    static_cast<ULONG>(s.size()), 0));
}

}  // namespace tnx
