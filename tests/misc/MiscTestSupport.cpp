// What the misc.dll tests share.
#include "MiscTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "uFileIO.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace test {

const IMisc& Misc() {
  static const IMisc* table = [] {
    HMODULE m = ::LoadLibraryExA((ProgramFolder() + "misc.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m) return static_cast<const IMisc*>(nullptr);
    auto get = reinterpret_cast<TGetIMisc>(reinterpret_cast<void*>(::GetProcAddress(m, IMISC_EXPORT_NAME)));
    return get ? get() : nullptr;
  }();
  if (!table) {
    ADD_FAILURE() << "misc.dll cannot be bound";
    std::abort();
  }
  return *table;
}

std::string TextOf(const std::function<int(char*, int)>& op) {
  std::vector<char> buf(4096);
  int n = op(buf.data(), static_cast<int>(buf.size()));
  if (n < 0) return FAILED_TEXT;
  if (n >= static_cast<int>(buf.size())) {
    buf.assign(static_cast<size_t>(n) + 1, '\0');
    n = op(buf.data(), static_cast<int>(buf.size()));
  }
  return std::string(buf.data(), static_cast<size_t>(n));
}

void WriteTextFile(const std::string& path, const std::string& content) {
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  const BOOL ok = ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr);
  ::CloseHandle(h);
  ASSERT_TRUE(ok && n == content.size()) << path;
}

std::string ReadTextFile(const std::string& path) {
  std::string bytes;
  DWORD error = 0;
  ReadWholeFile(path, MAX_READ_FILE_BYTES, bytes, error);
  return bytes;
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeDirs(const std::string& folder) {
  std::string f = IncludeTrailingBackslash(folder);
  for (size_t i = 3; i < f.size(); ++i)
    if (f[i] == '\\') ::CreateDirectoryW(WidePath(f.substr(0, i)).c_str(), nullptr);
}

void RemoveTree(const std::string& folder) {
  std::string dir = IncludeTrailingBackslash(folder);
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW(WidePath(dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = Narrow(fd.cFileName);
      if (n == "." || n == "..") continue;
      std::string p = dir + n;
      const std::wstring w = WidePath(p);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ::RemoveDirectoryW(w.c_str());
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(p);
      } else {
        ::SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(w.c_str());
      }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(dir)).c_str());
}

TTempFolder::TTempFolder(const std::string& name) {
  char tmp[MAX_PATH + 1] = {};
  ::GetTempPathA(MAX_PATH + 1, tmp);
  path_ = IncludeTrailingBackslash(tmp) + "tnx-misc-" + name + StrFormat("-%lu\\", ::GetCurrentProcessId());
  RemoveTree(path_);
  MakeDirs(path_);
}

TTempFolder::~TTempFolder() { RemoveTree(path_); }

TTempKey::TTempKey(HKEY root, const std::string& path) : root_(root), path_(path) {
  ::RegDeleteTreeW(root_, Widen(path_).c_str());
  ::RegCreateKeyExW(root_, Widen(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  EXPECT_NE(key_, nullptr) << path;
}

TTempKey::~TTempKey() {
  if (key_) ::RegCloseKey(key_);
  ::RegDeleteTreeW(root_, Widen(path_).c_str());
  ::RegDeleteKeyW(root_, Widen(path_).c_str());
}

// Names and texts are UTF-8, stored as the registry keeps text (UTF-16).
void TTempKey::SetString(const std::string& name, const std::string& value, DWORD type) {
  const std::wstring w = Widen(value);
  ::RegSetValueExW(key_, Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

void TTempKey::SetDword(const std::string& name, DWORD value) {
  ::RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void TTempKey::SetBinary(const std::string& name, const std::string& bytes) {
  ::RegSetValueExA(key_, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value, DWORD type) {
  HKEY k = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const std::wstring w = Widen(value);
  ::RegSetValueExW(k, Widen(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(k);
}

int CountValues(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  DWORD values = 0;
  ::RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(k);
  return static_cast<int>(values);
}

std::string EnvVar(const char* name) {
  char buf[32768];
  DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

}  // namespace test
}  // namespace tnx
