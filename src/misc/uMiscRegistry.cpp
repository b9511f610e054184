// Registry access of misc.dll.
#include "uMiscRegistry.h"

#include <vector>

#include "uHandles.h"
#include "uRegTree.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

// Maps the root names and UTF-8 key paths of callers onto the wide-character registry API and
// reports every failure as false or nullptr, without an error code. Key paths must pass
// IsSafeKeyPath and TryWiden before they reach the system: Open does this for KeyExists and both
// readers, and DeleteKeyTree does it for itself. An opened key is held by a local TRegKey, so no
// handle outlives a call and no state is shared between calls.
HKEY RootKey(const std::string& root) {
  if (SameTextAZ(root, "machine")) return HKEY_LOCAL_MACHINE;
  if (SameTextAZ(root, "user")) return HKEY_CURRENT_USER;
  return nullptr;
}

bool SplitRootPrefix(const std::string& path, HKEY& root, std::string& sub) {
  static const struct {
    const char* prefix;
    HKEY root;
  } kPrefixes[] = {{"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE},
                   {"HKLM\\", HKEY_LOCAL_MACHINE},
                   {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
                   {"HKCU\\", HKEY_CURRENT_USER}};
  for (const auto& p : kPrefixes) {
    std::string pre = p.prefix;
    // The path must be longer than the prefix, so sub is never empty: "HKLM\Software" gives
    // "Software", while a bare "HKLM\" is refused. On false, root and sub keep what they held.
    if (path.size() > pre.size() && SameTextAZ(path.substr(0, pre.size()), pre)) {
      root = p.root;
      sub = path.substr(pre.size());
      return true;
    }
  }
  return false;
}

bool IsSafeKeyPath(const std::string& key) {
  if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
  if (key.find("\\\\") != std::string::npos) return false;
  // The API reads the path only up to the first NUL, so a key "a", NUL, "b" would act on "a"
  // instead.
  for (char c : key)
    if (c == '\0') return false;
  return true;
}

static bool Open(HKEY root, const std::string& key, REGSAM access, TRegKey& out) {
  std::wstring w;
  if (!root || !IsSafeKeyPath(key) || !TryWiden(key, w)) return false;
  return ::RegOpenKeyExW(root, w.c_str(), 0, access, out.Put()) == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::string& key) {
  TRegKey k;
  return Open(root, key, KEY_READ, k);
}

bool DeleteKeyTree(HKEY root, const std::string& key) {
  std::wstring w;
  if (!root || !IsSafeKeyPath(key) || !TryWiden(key, w)) return false;
  // A tree with one key that may not go is left whole: checked before anything is deleted.
  std::wstring blocker;
  if (!RegTreeDeletable(root, w, 0, blocker)) return false;
  // With a subkey name RegDeleteTree removes that key itself together with everything below it.
  if (::RegDeleteTreeW(root, w.c_str()) != ERROR_SUCCESS) return false;
  return !KeyExists(root, key);
}

bool ReadInteger(HKEY root, const std::string& key, const std::string& name, int32_t& value) {
  TRegKey k;
  std::wstring wname;
  if (!TryWiden(name, wname) || !Open(root, key, KEY_QUERY_VALUE, k)) return false;
  // size goes in as the room available and comes back as the length stored. Longer data fails the
  // call, and shorter data is caught by the size test below.
  DWORD type = 0, data = 0, size = sizeof data;
  if (::RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return false;
  // The bits are kept and only the sign is reread: 0xFFFFFFFF gives -1.
  value = static_cast<int32_t>(data);
  return true;
}

bool ReadString(HKEY root, const std::string& key, const std::string& name, std::string& value) {
  TRegKey k;
  std::wstring wname;
  if (!TryWiden(name, wname) || !Open(root, key, KEY_QUERY_VALUE, k)) return false;
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The value can grow between the size query and the read. ERROR_MORE_DATA then brings the new
  // size for the next try, and four tries bound the loop.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // size counts bytes. The two extra characters cover an odd last byte and keep the buffer
    // non-empty for a value of size 0: 7 bytes give 3 + 2 characters.
    std::vector<wchar_t> buf(size / sizeof(wchar_t) + 2, L'\0');
    DWORD got = size;
    LSTATUS r =
        ::RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
    if (r == ERROR_MORE_DATA) {
      size = got;
      continue;
    }
    // The type is tested again because the value may have been replaced since the first query.
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // Stored text need not end in a NUL; it ends at the first one or at the data's end.
    size_t n = got / sizeof(wchar_t);
    for (size_t i = 0; i < n; ++i) {
      if (buf[i] == L'\0') {
        n = i;
        break;
      }
    }
    // A text that has no UTF-8 form (a lone surrogate) is no path or name of ours.
    return TryNarrow(buf.data(), n, value);
  }
  return false;
}

}  // namespace mlib
}  // namespace tnx
