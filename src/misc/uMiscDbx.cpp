// Outlook Express ".dbx" stores on disk.
#include "uMiscDbx.h"

#include <windows.h>

#include <vector>

#include "uDbxHeader.h"
#include "uHandles.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

bool DbxFileMessageCount(const std::string& store, int64_t& count) {
  count = 0;
  // Outlook Express keeps its stores open while it runs, so reading shares everything.
  THandle f(::CreateFileW(WidePath(store).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  std::vector<unsigned char> header(DBX_HEADER_SIZE);
  DWORD got = 0;
  if (!::ReadFile(f.Get(), header.data(), static_cast<DWORD>(header.size()), &got, nullptr)) return false;
  uint32_t n = 0;
  if (!DbxMessageCount(header.data(), got, n)) return false;
  count = n;
  return true;
}

}  // namespace mlib
}  // namespace tnx
