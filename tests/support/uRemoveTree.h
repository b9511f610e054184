// Removing a test tree: shared by the tests and the benchmarks (no test framework needed).
#pragma once

#include <windows.h>

#include <string>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx::test {

// Removes a folder with its content, read-only files included. A link (a folder seen with the
// reparse-point attribute) is removed itself, never entered: a test tree that points outside
// itself must not cost what it points to. A link that Win32 cannot remove stays.
inline void RemoveTree(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  const std::wstring self = WidePath(ExcludeTrailingBackslash(dir));
  const DWORD attrs = ::GetFileAttributesW(self.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return;
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileW(WidePath(dir + "*").c_str(), &fd));
    if (h) {
      do {
        const std::string n = Narrow(fd.cFileName);
        if (n == "." || n == "..") continue;
        const std::wstring path = WidePath(dir + n);
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          RemoveTree(dir + n);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          ::RemoveDirectoryW(path.c_str());
        } else {
          ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          ::DeleteFileW(path.c_str());
        }
      } while (::FindNextFileW(h.Get(), &fd));
    }
  }
  ::RemoveDirectoryW(self.c_str());
}

}  // namespace tnx::test
