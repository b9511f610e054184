// Authenticity of update files: ECDSA P-256 signatures checked through CNG.
#include "uUpdateSign.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "uCngHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uSysUtils.h"
#include "uUpdateDefines.h"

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
const char SIGNED_CONTEXT[] = "Tarnix update signature 1";

bool Ok(NTSTATUS s) { return s >= 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string TrustedUpdateKey() {
  TRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, KEY_QUERY_VALUE, key.Put()) ==
      ERROR_SUCCESS) {
    wchar_t buf[512] = {};
    DWORD type = 0, size = sizeof(buf) - sizeof(wchar_t);
    if (::RegQueryValueExW(key.Get(), Widen(UPDATE_KEY_VALUE_NAME).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf),
                           &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      buf[size / sizeof(wchar_t)] = L'\0';
      std::string text = Trim(Narrow(buf));
      if (!text.empty()) return text;
    }
  }
  return DEFAULT_UPDATE_KEY;
}

bool ParsePublicKeyText(const std::string& text, TPublicKey& key) {
  std::string t = Trim(text);
  if (t.size() == 130 && t.compare(0, 2, "04") == 0) t.erase(0, 2);
  if (t.size() != 128) return false;
  for (size_t i = 0; i < 64; ++i) {
    int hi = HexValue(t[2 * i]), lo = HexValue(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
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
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((SIGNATURE_SCHEME_ECDSA_P256_SHA256 >> (8 * i)) & 0xFF));
  out.append(reinterpret_cast<const char*>(signature.data()), signature.size());
  return out;
}

bool ParseSignatureFile(const std::string& bytes, TSignature& signature) {
  if (bytes.size() != SIGNATURE_FILE_SIZE || std::memcmp(bytes.data(), SIGNATURE_MAGIC, 4) != 0) return false;
  uint32_t scheme = 0;
  for (int i = 3; i >= 0; --i) scheme = scheme << 8 | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
  if (scheme != SIGNATURE_SCHEME_ECDSA_P256_SHA256) return false;
  std::memcpy(signature.data(), bytes.data() + 8, signature.size());
  return true;
}

bool UpdateFileHash(const std::string& path, int fileId, TSha256& hash, std::string& reason) {
  if (!IsValidFileId(fileId)) {
    reason = StrFormat("FileId %d is not in the update table", fileId);
    return false;
  }
  TAlgHandle alg;
  THashHandle h;
  if (!Ok(::BCryptOpenAlgorithmProvider(alg.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !Ok(::BCryptCreateHash(alg.Get(), h.Put(), nullptr, 0, nullptr, 0, 0))) {
    reason = "SHA-256 is not available";
    return false;
  }
  const std::string name = UpdateFiles[fileId].FileName;
  std::string prefix = std::string(SIGNED_CONTEXT) + '\0' + name + '\0';
  if (!Ok(::BCryptHashData(h.Get(), reinterpret_cast<PUCHAR>(&prefix[0]), static_cast<ULONG>(prefix.size()), 0))) {
    reason = "SHA-256 failed";
    return false;
  }

  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) {
    DWORD err = ::GetLastError();
    reason = StrFormat("Cannot open file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
    return false;
  }
  std::vector<UCHAR> buf(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(f.Get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) {
      DWORD err = ::GetLastError();
      reason = StrFormat("Cannot read file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
      return false;
    }
    if (got == 0) break;
    if (!Ok(::BCryptHashData(h.Get(), buf.data(), got, 0))) {
      reason = "SHA-256 failed";
      return false;
    }
  }
  if (!Ok(::BCryptFinishHash(h.Get(), hash.data(), static_cast<ULONG>(hash.size()), 0))) {
    reason = "SHA-256 failed";
    return false;
  }
  return true;
}

bool VerifyHashSignature(const TPublicKey& key, const TSha256& hash, const TSignature& signature) {
  TAlgHandle alg;
  if (!Ok(::BCryptOpenAlgorithmProvider(alg.Put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) return false;
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  BCRYPT_ECCKEY_BLOB head{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &head, sizeof(head));
  std::memcpy(blob.data() + sizeof(head), key.data(), key.size());
  TKeyHandle k;
  if (!Ok(::BCryptImportKeyPair(alg.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, k.Put(), blob.data(),
                                static_cast<ULONG>(blob.size()), 0)))
    return false;
  TSha256 h = hash;
  TSignature s = signature;
  return Ok(::BCryptVerifySignature(k.Get(), nullptr, h.data(), static_cast<ULONG>(h.size()), s.data(),
                                    static_cast<ULONG>(s.size()), 0));
}

bool VerifyUpdateFile(const std::string& filePath, int fileId, const std::string& signaturePath,
                      const std::string& keyText, std::string& reason) {
  TPublicKey key;
  if (!ParsePublicKeyText(keyText, key)) {
    reason = "The trusted update key is not a valid key";
    return false;
  }
  std::string sigBytes;
  {
    THandle f(::CreateFileW(WidePath(signaturePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) {
      DWORD err = ::GetLastError();
      reason = StrFormat("Cannot open signature \"%s\". %s", signaturePath.c_str(), SysErrorMessage(err).c_str());
      return false;
    }
    char buf[SIGNATURE_FILE_SIZE + 1];
    DWORD got = 0;
    if (!::ReadFile(f.Get(), buf, sizeof(buf), &got, nullptr)) got = 0;
    sigBytes.assign(buf, got);
  }
  TSignature signature;
  if (!ParseSignatureFile(sigBytes, signature)) {
    reason = "Not a signature file: " + signaturePath;
    return false;
  }
  TSha256 hash;
  if (!UpdateFileHash(filePath, fileId, hash, reason)) return false;
  if (!VerifyHashSignature(key, hash, signature)) {
    reason = StrFormat("The signature of \"%s\" does not match the trusted key", filePath.c_str());
    return false;
  }
  return true;
}

bool VerifyUpdateFile(const std::string& filePath, int fileId, const std::string& signaturePath, std::string& reason) {
  return VerifyUpdateFile(filePath, fileId, signaturePath, TrustedUpdateKey(), reason);
}

bool VerifyDownloadedFile(const std::string& downloadFolder, int fileId, std::string& reason) {
  if (!IsValidFileId(fileId)) {
    reason = StrFormat("FileId %d is not in the update table", fileId);
    return false;
  }
  const std::string folder = IncludeTrailingBackslash(downloadFolder);
  return VerifyUpdateFile(folder + UpdateFiles[fileId].FileName, fileId, folder + SignatureName(fileId), reason);
}

}  // namespace tnx
