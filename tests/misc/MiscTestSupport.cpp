// What the misc.dll tests share.
#include "MiscTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "uStrUtils.h"
#include "uSysUtils.h"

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
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
  ASSERT_TRUE(f.good()) << path;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(ExcludeTrailingBackslash(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeDirs(const std::string& folder) {
  std::string f = IncludeTrailingBackslash(folder);
  for (size_t i = 3; i < f.size(); ++i)
    if (f[i] == '\\') ::CreateDirectoryA(f.substr(0, i).c_str(), nullptr);
}

void RemoveTree(const std::string& folder) {
  std::string dir = IncludeTrailingBackslash(folder);
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      std::string p = dir + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ::RemoveDirectoryA(p.c_str());
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(p);
      } else {
        ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(p.c_str());
      }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryA(ExcludeTrailingBackslash(dir).c_str());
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
  ::RegDeleteTreeA(root_, path_.c_str());
  ::RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  EXPECT_NE(key_, nullptr) << path;
}

TTempKey::~TTempKey() {
  if (key_) ::RegCloseKey(key_);
  ::RegDeleteTreeA(root_, path_.c_str());
  ::RegDeleteKeyA(root_, path_.c_str());
}

void TTempKey::SetString(const std::string& name, const std::string& value, DWORD type) {
  ::RegSetValueExA(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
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
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  ::RegSetValueExA(k, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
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
