// The publisher's signatures over update files and the catalogue, checked through CNG.
#include "uUpdateVerify.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "uCngHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateDefines.h"

namespace tnx {

namespace {

// What every signature covers first; tnxpublish signs the same text.
const char SIGNED_CONTEXT[] = "Tarnix update signature 1";

bool Ok(NTSTATUS s) { return s >= 0; }

// A SHA-256 under way, with the context and name already added.
class TSignedHasher {
 public:
  // Comes first, once per object; Add may then run many times before the one Finish.
  bool Start(const std::string& signedName, std::string& reason) {
    if (!Ok(::BCryptOpenAlgorithmProvider(alg_.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Ok(::BCryptCreateHash(alg_.Get(), hash_.Put(), nullptr, 0, nullptr, 0, 0))) {
      reason = "SHA-256 is not available";
      return false;
    }
    // The NULs mark where the name ends and the content begins. Without them the name "ab" with
    // content "c" would hash like the name "a" with content "bc". They are added as characters,
    // because a "\0" literal would append nothing.
    std::string prefix = std::string(SIGNED_CONTEXT) + '\0' + signedName + '\0';
    return Add(prefix.data(), prefix.size(), reason);
  }
  bool Add(const void* data, size_t size, std::string& reason) {
    const UCHAR* p = static_cast<const UCHAR*>(data);
    while (size) {
      // BCryptHashData takes a 32-bit length, so larger data goes in pieces of at most 1 GiB; the
      // digest does not depend on where the pieces are cut.
      ULONG n = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
      if (!Ok(::BCryptHashData(hash_.Get(), const_cast<PUCHAR>(p), n, 0))) {
        reason = "SHA-256 failed";
        return false;
      }
      p += n;
      size -= n;
    }
    return true;
  }
  bool Finish(TSha256& out, std::string& reason) {
    // CNG wants the buffer to be exactly the digest's length, and the hash object takes no more
    // data afterwards.
    if (!Ok(::BCryptFinishHash(hash_.Get(), out.data(), static_cast<ULONG>(out.size()), 0))) {
      reason = "SHA-256 failed";
      return false;
    }
    return true;
  }

 private:
  // Declared before hash_ so that it is destroyed after it: the hash has to go before its provider
  // is closed.
  TAlgHandle alg_;
  THashHandle hash_;
};

}  // namespace

bool SignedContentHash(const std::string& signedName, const void* data, size_t size, TSha256& hash,
                       std::string& reason) {
  // Stops at the first step that fails, so the reason is that step's.
  TSignedHasher h;
  return h.Start(signedName, reason) && h.Add(data, size, reason) && h.Finish(hash, reason);
}

bool SignedFileHash(const std::string& path, const std::string& signedName, TSha256& hash, std::string& reason) {
  TSignedHasher h;
  if (!h.Start(signedName, reason)) return false;
  // Sharing only reads keeps others from writing to the file or deleting it while it is hashed.
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) {
    // Saved at once, because building the message may change the thread's last error.
    DWORD err = ::GetLastError();
    reason = StrFormat("Cannot open file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
    return false;
  }
  // Read in 64 KB pieces, so the file's size is not bound by memory.
  std::vector<char> buf(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(f.Get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) {
      DWORD err = ::GetLastError();
      reason = StrFormat("Cannot read file \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
      return false;
    }
    // A successful read of no bytes is the end of the file; an empty file thus hashes as the
    // prefix alone.
    if (got == 0) break;
    if (!h.Add(buf.data(), got, reason)) return false;
  }
  return h.Finish(hash, reason);
}

// The hash must come from SignedContentHash or SignedFileHash; a plain SHA-256 of the content
// lacks the context and name and would not match. Key, signature form and match are tested in that
// order, so the reason names the first that fails.
bool VerifySignature(const TSha256& hash, const std::string& signatureBytes, const std::string& keyText,
                     std::string& reason) {
  TPublicKey key;
  if (!ParsePublicKeyText(keyText, key)) {
    reason = "The trusted update key is not a valid key";
    return false;
  }
  TSignature signature;
  if (!ParseSignatureFile(signatureBytes, signature)) {
    reason = "Not a signature file";
    return false;
  }
  if (!VerifyHashSignature(key, hash, signature)) {
    reason = "The signature does not match the trusted key";
    return false;
  }
  return true;
}

bool LoadSignatureFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) {
    DWORD err = ::GetLastError();
    reason = StrFormat("Cannot open signature \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
    return false;
  }
  char buf[SIGNATURE_FILE_SIZE + 1];
  size_t have = 0;
  // A read may return less than asked for, so it repeats until the buffer is full or the file
  // ends. A 72-byte file gives 72 bytes, a 5000-byte one 73, which is no signature file's length.
  while (have < sizeof(buf)) {
    DWORD got = 0;
    if (!::ReadFile(f.Get(), buf + have, static_cast<DWORD>(sizeof(buf) - have), &got, nullptr)) {
      DWORD err = ::GetLastError();
      reason = StrFormat("Cannot read signature \"%s\". %s", path.c_str(), SysErrorMessage(err).c_str());
      return false;
    }
    if (got == 0) break;
    have += got;
  }
  bytes.assign(buf, have);
  return true;
}

bool VerifySignedFile(const std::string& path, const std::string& signedName, const std::string& signaturePath,
                      const std::string& keyText, std::string& reason) {
  std::string sig;
  TSha256 hash;
  // The small signature is loaded first, so a missing one is reported before a large file is
  // hashed.
  if (!LoadSignatureFile(signaturePath, sig, reason) || !SignedFileHash(path, signedName, hash, reason)) return false;
  if (!VerifySignature(hash, sig, keyText, reason)) {
    // VerifySignature knows no path, so it is added here; the open and read errors above already
    // hold theirs.
    reason = StrFormat("%s: \"%s\"", reason.c_str(), path.c_str());
    return false;
  }
  return true;
}

bool VerifyDownloadedFile(const std::string& downloadFolder, int fileId, const std::string& keyText,
                          std::string& reason) {
  // Has to come before the id is used as an index into UpdateFiles.
  if (!IsValidFileId(fileId)) {
    reason = StrFormat("FileId %d is not in the update table", fileId);
    return false;
  }
  const std::string folder = IncludeTrailingBackslash(downloadFolder);
  return VerifySignedFile(folder + UpdateFiles[fileId].FileName, UpdateFiles[fileId].FileName,
                          folder + SignatureName(fileId), keyText, reason);
}

}  // namespace tnx
