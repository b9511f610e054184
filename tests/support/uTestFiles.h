// Small file helpers every test uses: whole-file read and write, folder listing, tree removal,
// and a scratch folder in the test's own program folder. Paths and names are UTF-8.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx::test {

// What ReadAll gives for a file it cannot open.
inline const char* const MISSING_FILE = "<missing>";

// The whole file; another program may hold it open, also for writing.
inline std::string ReadAll(const std::string& path) {
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return MISSING_FILE;
  std::string data;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(f.Get(), buf, sizeof buf, &n, nullptr) && n > 0) data.append(buf, n);
  return data;
}

// Creates or replaces the file with exactly these bytes.
inline void WriteAll(const std::string& path, const std::string& data) {
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(f.Get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr)) << path;
}

// The names in a folder ("." and ".." left out), sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(IncludeTrailingBackslash(folder) + "*").c_str(), &fd));
  if (!h) return names;
  do {
    std::string n = Narrow(fd.cFileName);
    if (n != "." && n != "..") names.push_back(n);
  } while (::FindNextFileW(h.Get(), &fd));
  std::sort(names.begin(), names.end());
  return names;
}

// Removes a folder with its content, read-only files included; a link is removed, not entered.
inline void RemoveTree(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  WIN32_FIND_DATAW fd;
  {
    TFindHandle h(::FindFirstFileW(WidePath(dir + "*").c_str(), &fd));
    if (h) {
      do {
        std::string n = Narrow(fd.cFileName);
        if (n == "." || n == "..") continue;
        std::string path = dir + n;
        const std::wstring wide = WidePath(path);
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          RemoveTree(path);
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          ::RemoveDirectoryW(wide.c_str());
        } else {
          ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
          ::DeleteFileW(wide.c_str());
        }
      } while (::FindNextFileW(h.Get(), &fd));
    }
  }
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(dir)).c_str());
}

// A folder of its own inside the test's program folder, emptied at the start, removed at the end.
class TScratch {
 public:
  explicit TScratch(const std::string& name) : path_(ProgramFolder() + name + "\\") {
    RemoveTree(path_);
    ::CreateDirectoryW(WidePath(path_).c_str(), nullptr);
  }
  ~TScratch() { RemoveTree(path_); }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  const std::string& Path() const { return path_; }  // with trailing backslash
  std::string operator/(const std::string& rel) const { return path_ + rel; }

 private:
  std::string path_;
};

}  // namespace tnx::test
