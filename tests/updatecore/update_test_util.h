// Helpers of the update tests: file times, throw-away signing keys, a message-only window that
// collects posted messages, and a buffer that ends at an inaccessible page so a read past its
// end faults at once (scratch folders and the file helpers are uTestFiles.h's).
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "uHandles.h"
#include "uMessageWindow.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"
#include "uSigningKey.h"
#include "uUnicode.h"

namespace tnx::test {

inline bool HasFile(const std::string& path) {
  DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
// A throw-away key pair made by CNG for this run.
inline TSigningKey NewKey() {
  TSigningKey key;
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_KEY_HANDLE k = nullptr;
  EXPECT_GE(::BCryptOpenAlgorithmProvider(&alg, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0), 0);
  EXPECT_GE(::BCryptGenerateKeyPair(alg, &k, 256, 0), 0);
  EXPECT_GE(::BCryptFinalizeKeyPair(k, 0), 0);
  UCHAR blob[sizeof(BCRYPT_ECCKEY_BLOB) + 96];
  ULONG n = 0;
  EXPECT_GE(::BCryptExportKey(k, nullptr, BCRYPT_ECCPRIVATE_BLOB, blob, sizeof(blob), &n, 0), 0);
  std::memcpy(key.Public.data(), blob + sizeof(BCRYPT_ECCKEY_BLOB), 64);
  std::memcpy(key.Private.data(), blob + sizeof(BCRYPT_ECCKEY_BLOB) + 64, 32);
  ::BCryptDestroyKey(k);
  ::BCryptCloseAlgorithmProvider(alg, 0);
  return key;
}

inline void SetWriteTime(const std::string& path, uint64_t ticks) {
  THandle f(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(::SetFileTime(f.Get(), nullptr, nullptr, &ft));
}

// Bytes placed so that the last one sits right before a PAGE_NOACCESS page.
class TGuardedBytes {
 public:
  TGuardedBytes(const void* data, size_t size) {
    SYSTEM_INFO si;
    ::GetSystemInfo(&si);
    page_ = si.dwPageSize;
    size_t pages = (size + page_ - 1) / page_ + 1;
    base_ = static_cast<uint8_t*>(::VirtualAlloc(nullptr, pages * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    ::VirtualProtect(base_ + (pages - 1) * page_, page_, PAGE_NOACCESS, &old);
    data_ = base_ + (pages - 1) * page_ - size;
    if (size) std::memcpy(data_, data, size);
    size_ = size;
  }
  ~TGuardedBytes() { ::VirtualFree(base_, 0, MEM_RELEASE); }
  TGuardedBytes(const TGuardedBytes&) = delete;
  TGuardedBytes& operator=(const TGuardedBytes&) = delete;
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  size_t page_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace tnx::test
