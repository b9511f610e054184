// Owners of the Windows crypto (CNG) handles: algorithm providers, keys and hashes.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include "uHandles.h"

namespace tnx {

// Tells TUniqueHandle how to treat three kinds of CNG handle: which value means empty, how to test
// for it and which call releases it. Each kind has its own traits because each needs a different
// BCrypt release function. Empty is nullptr here, not the INVALID_HANDLE_VALUE that file handles
// use.
struct TCngAlgTraits {
  static BCRYPT_ALG_HANDLE Invalid() { return nullptr; }
  static bool IsValid(BCRYPT_ALG_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_ALG_HANDLE h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct TCngKeyTraits {
  static BCRYPT_KEY_HANDLE Invalid() { return nullptr; }
  static bool IsValid(BCRYPT_KEY_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_KEY_HANDLE h) { ::BCryptDestroyKey(h); }
};
struct TCngHashTraits {
  static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
  static bool IsValid(BCRYPT_HASH_HANDLE h) { return h != nullptr; }
  static void Close(BCRYPT_HASH_HANDLE h) { ::BCryptDestroyHash(h); }
};

using TAlgHandle = TUniqueHandle<BCRYPT_ALG_HANDLE, TCngAlgTraits>;
using TKeyHandle = TUniqueHandle<BCRYPT_KEY_HANDLE, TCngKeyTraits>;
using THashHandle = TUniqueHandle<BCRYPT_HASH_HANDLE, TCngHashTraits>;

}  // namespace tnx
