// The one family of file, folder and registry helpers every test uses; paths and names are UTF-8
// and every call is a wide one. It offers:
//   ReadAll, WriteAll      a whole file read (MISSING_FILE when it cannot be opened) and written
//   NamesIn                the names in a folder, sorted
//   Exists, MakeDirs       whether a path exists; a folder made with the folders above it
//   RemoveTree             a folder removed with its content; links are removed, never entered
//   TScratch               a folder of the test's own, emptied at the start, removed at the end:
//                          in the test's program folder, on drive C (lower case, for the
//                          engine's paths) or in the user's temp folder
//   TTempKey               a registry key of the test's own, deleted with its subkeys at the end
// What a screen reader reads of a window is asked through uAccessibleTest.h. The Outlook stand-in's registration is TOutlookDouble (uOutlookDouble.h); the engine's trace
// read-back and misc.dll binding are in uCoreFixture.h.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uFileIO.h"
#include "uRemoveTree.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx::test {

// What ReadAll gives for a file it cannot open.
inline const char* const MISSING_FILE = "<missing>";

// The whole file; another program may hold it open, also for writing.
inline std::string ReadAll(const std::string& path) {
  std::string data;
  DWORD error = ERROR_SUCCESS;
  return ReadWholeFile(path, MAX_READ_FILE_BYTES, data, error) ? data : std::string(MISSING_FILE);
}

// Creates or replaces the file with exactly these bytes.
inline void WriteAll(const std::string& path, const std::string& data) {
  THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  ASSERT_TRUE(f.Valid()) << path;
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(f.Get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr)) << path;
  ASSERT_EQ(n, data.size()) << path;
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

// A file, folder or link of that path (a trailing backslash is allowed).
inline bool Exists(const std::string& path) {
  return ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates a folder and the folders above it that are missing.
inline void MakeDirs(const std::string& folder) {
  const std::string path = ExcludeTrailingBackslash(folder);
  if (path.empty() || Exists(path)) return;
  const std::string parent = ExtractFilePath(path);
  if (parent.size() < path.size()) MakeDirs(parent);
  ::CreateDirectoryW(WidePath(path).c_str(), nullptr);
}

// A folder of the test's own, emptied at the start and removed with its content at the end.
// Tests running side by side never share one: the folders outside the program folder carry the
// process id.
class TScratch {
 public:
  enum TPlace {
    PROGRAM_FOLDER,  // <program folder>\<name>\ (each test program has a folder of its own)
    DRIVE_C,         // c:\tnx-core\<name>-<pid>\, lower case as the engine keeps its folders
    USER_TEMP,       // <user temp>\tnx-<name>-<pid>\, for what the system's temp folder holds
  };
  explicit TScratch(const std::string& name, TPlace place = PROGRAM_FOLDER) : path_(PathOf(name, place)) {
    RemoveTree(path_);
    MakeDirs(path_);
  }
  ~TScratch() {
    RemoveTree(path_);
    // The common parent on drive C goes once the last test folder of any program is gone.
    if (StartsWith(path_, kDriveBase)) ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(kDriveBase)).c_str());
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  const std::string& Path() const { return path_; }  // with trailing backslash
  std::string operator/(const std::string& rel) const { return path_ + rel; }

 private:
  static constexpr const char* kDriveBase = "c:\\tnx-core\\";
  static std::string PathOf(const std::string& name, TPlace place) {
    const std::string pid = std::to_string(::GetCurrentProcessId());
    switch (place) {
      case DRIVE_C: return LowerAZ(kDriveBase + name + "-" + pid + "\\");
      case USER_TEMP: {
        wchar_t tmp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, tmp);
        return IncludeTrailingBackslash(Narrow(tmp)) + "tnx-" + name + "-" + pid + "\\";
      }
      default: return ProgramFolder() + name + "\\";
    }
  }
  std::string path_;
};

// A registry key made for one test (what was there first is removed) and deleted with its
// subkeys at the end. Names and texts are UTF-8, stored as the registry keeps text (UTF-16).
class TTempKey {
 public:
  TTempKey(HKEY root, const std::string& path) : root_(root), path_(path) {
    ::RegDeleteTreeW(root_, Widen(path_).c_str());
    ::RegCreateKeyExW(root_, Widen(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.Put(), nullptr);
    EXPECT_TRUE(key_.Valid()) << path;
  }
  ~TTempKey() {
    key_.Reset();
    ::RegDeleteTreeW(root_, Widen(path_).c_str());
    ::RegDeleteKeyW(root_, Widen(path_).c_str());
  }
  TTempKey(const TTempKey&) = delete;
  TTempKey& operator=(const TTempKey&) = delete;

  void SetString(const std::string& name, const std::string& value, DWORD type = REG_SZ) {
    const std::wstring w = Widen(value);
    ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(w.c_str()),
                     static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  }
  void SetDword(const std::string& name, DWORD value) {
    ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value);
  }
  void SetBinary(const std::string& name, const std::string& bytes) {
    ::RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
  }
  HKEY Key() const { return key_.Get(); }

 private:
  HKEY root_;
  std::string path_;
  TRegKey key_;
};

}  // namespace tnx::test
