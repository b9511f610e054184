// Helpers of the update tests: scratch folders in the test's program folder, file writing, and
// a buffer that ends at an inaccessible page so a read past its end faults at once.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

namespace tnx::test {

// A folder of its own inside the program folder, removed with its content.
class TScratch {
 public:
  explicit TScratch(const std::string& name) : path_(ProgramFolder() + name + "\\") {
    // Clears what an aborted run may have left under the same name, so the test starts with an
    // empty folder. Two live instances must not share a name: the second would wipe the files of
    // the first.
    Remove(path_);
    ::CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TScratch() { Remove(path_); }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + rel; }

  // Deletes depth first, because a folder can only be removed once it is empty. The folder must
  // end with a backslash, as the "*" and the found names are appended directly. For a missing
  // folder the search finds nothing and the loop is skipped.
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    TFindHandle h(::FindFirstFileA((folder + "*").c_str(), &fd));
    if (h) {
      do {
        std::string n = fd.cFileName;
        // In a do-while, continue jumps to the condition, so the search still advances. Without
        // the skip, "." would make the recursion endless.
        if (n == "." || n == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(folder + n + "\\");
        else
          ::DeleteFileA((folder + n).c_str());
      } while (::FindNextFileA(h.Get(), &fd));
    }
    // An open search handle keeps the folder in use, so it is closed before the folder is removed.
    h.Reset();
    ::RemoveDirectoryA(ExcludeTrailingBackslash(folder).c_str());
  }

 private:
  std::string path_;
};

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
// calling test goes on.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  THandle f(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadFile(const std::string& path) {
  THandle f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string data;
  if (!f) return data;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(f.Get(), buf, sizeof(buf), &n, nullptr) && n) data.append(buf, n);
  return data;
}

inline void SetWriteTime(const std::string& path, uint64_t ticks) {
  THandle f(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  // The low half comes first: ticks of 0x100000002 give 2 and 1.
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
    // Rounds the data up to whole pages and adds the guard page. With 4096-byte pages, 10 bytes
    // take 2 pages and 0 bytes take the guard page alone.
    size_t pages = (size + page_ - 1) / page_ + 1;
    base_ = static_cast<uint8_t*>(::VirtualAlloc(nullptr, pages * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    ::VirtualProtect(base_ + (pages - 1) * page_, page_, PAGE_NOACCESS, &old);
    // Counts back from the guard page: 10 bytes start at offset 4086 of the first page. The start
    // is therefore not aligned in general.
    data_ = base_ + (pages - 1) * page_ - size;
    if (size) std::memcpy(data_, data, size);
    size_ = size;
  }
  // MEM_RELEASE requires a size of 0 and frees the whole reservation, guard page included.
  ~TGuardedBytes() { ::VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would release the same pages a second time.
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
