// The managed installation's setting in the registry.
#include "uManagedInstall.h"

#include <windows.h>

#include "uHandles.h"
#include "uUnicode.h"

namespace tnx {

bool SelfUpdateOff() {
  TRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(MANAGED_INSTALL_KEY).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                      key.Put()) != ERROR_SUCCESS)
    return false;
  DWORD value = 1, size = sizeof value, type = 0;
  const LONG rc = ::RegQueryValueExW(key.Get(), L"SelfUpdate", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  return rc == ERROR_SUCCESS && type == REG_DWORD && value == 0;
}

}  // namespace tnx
