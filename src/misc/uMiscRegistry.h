// Registry access of misc.dll: the table's operations under the roots "machine" and "user", and
// the readers the other units share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tnx {
namespace mlib {

// "machine" is HKEY_LOCAL_MACHINE, "user" HKEY_CURRENT_USER (any case); nullptr otherwise.
HKEY RootKey(const std::string& root);
// A leading "HKEY_LOCAL_MACHINE\", "HKLM\", "HKEY_CURRENT_USER\" or "HKCU\" of a key path.
bool SplitRootPrefix(const std::string& path, HKEY& root, std::string& sub);
// A key path that names one key below a root: not empty, no empty component ("a\\b", a leading
// or trailing backslash). An empty component would make a deletion reach the parent key.
bool IsSafeKeyPath(const std::string& key);

bool KeyExists(HKEY root, const std::string& key);
// Deletes the key with all its subkeys.
bool DeleteKeyTree(HKEY root, const std::string& key);
// A REG_DWORD value.
bool ReadInteger(HKEY root, const std::string& key, const std::string& name, int32_t& value);
// A REG_SZ or REG_EXPAND_SZ value as stored (references not expanded); "" is the default value.
bool ReadString(HKEY root, const std::string& key, const std::string& name, std::string& value);

}  // namespace mlib
}  // namespace tnx
