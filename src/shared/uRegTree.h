// Registry trees that are removed whole or not at all: every key of a tree is opened for its
// removal before the first one goes, so that a key the caller may not delete is found before
// anything is deleted rather than halfway through.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uHandles.h"

namespace tnx {

// Whether every key of the tree at `key` below `root` (the key itself included) opens with the
// access its removal needs, in the registry view `view` (0 or KEY_WOW64_*); false with the
// first key that does not in `blocker`. A missing tree is deletable (there is nothing to do).
inline bool RegTreeDeletable(HKEY root, const std::wstring& key, REGSAM view, std::wstring& blocker) {
  std::vector<std::wstring> pending{key};
  while (!pending.empty()) {
    const std::wstring k = std::move(pending.back());
    pending.pop_back();
    TRegKey h;
    const LONG rc = ::RegOpenKeyExW(root, k.c_str(), 0,
                                    DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | view, h.Put());
    if (rc == ERROR_FILE_NOT_FOUND && k == key) return true;
    if (rc != ERROR_SUCCESS) {
      blocker = k;
      return false;
    }
    wchar_t name[256];  // the longest key name the registry holds is 255 characters
    for (DWORD i = 0;; ++i) {
      DWORD n = 256;
      const LONG e = ::RegEnumKeyExW(h.Get(), i, name, &n, nullptr, nullptr, nullptr, nullptr);
      if (e == ERROR_NO_MORE_ITEMS) break;
      if (e != ERROR_SUCCESS) {
        blocker = k;
        return false;
      }
      pending.push_back(k.empty() ? std::wstring(name, n) : k + L"\\" + std::wstring(name, n));
    }
  }
  return true;
}

}  // namespace tnx
