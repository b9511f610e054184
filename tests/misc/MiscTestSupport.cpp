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
  // The lambda runs once, on the first call, and its result is kept even when it is null. The
  // library is not unloaded here, so the table stays valid for later tests.
  static const IMisc* table = [] {
    HMODULE m = ::LoadLibraryExA((ProgramFolder() + "misc.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m) return static_cast<const IMisc*>(nullptr);
    auto get = reinterpret_cast<TGetIMisc>(reinterpret_cast<void*>(::GetProcAddress(m, IMISC_EXPORT_NAME)));
    return get ? get() : nullptr;
  }();
  if (!table) {
    ADD_FAILURE() << "misc.dll cannot be bound";
    // ADD_FAILURE only records the failure, and without a table there is nothing to return a
    // reference to.
    std::abort();
  }
  return *table;
}

// Expects op to return the text length without the terminator, or a negative number on failure. A
// length of 4095 still fits the first buffer; 4096 leaves no room for the terminator, so op runs
// again with 4097 bytes.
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

void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value, DWORD type) {
  HKEY k = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // The byte count below includes the terminator: "ab" is stored as 6 bytes.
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
  // Counts the values of the key itself, not those of its subkeys.
  return static_cast<int>(values);
}

std::string EnvVar(const char* name) {
  char buf[32768];
  DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
  // When the buffer is too small, the call returns the size needed, which the upper bound rejects.
  // Unset, empty and oversized variables all give an empty string.
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

}  // namespace test
}  // namespace tnx
