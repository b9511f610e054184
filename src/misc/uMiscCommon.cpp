// Helpers every unit of misc.dll uses.
#include "uMiscCommon.h"

#include <objbase.h>

#include <cstring>

#include "uFileIO.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

// A null or zero-length buffer is left untouched but the full length still comes back, so a caller
// can ask for the size first.
int CopyOut(const std::string& text, char* buf, int bufLen) {
  if (buf && bufLen > 0) {
    // One byte is reserved for the NUL: "abcdef" with bufLen 4 stores "abc" and returns 6. The cut
    // counts bytes, so it may split a UTF-8 character.
    size_t n = text.size() < static_cast<size_t>(bufLen - 1) ? text.size() : static_cast<size_t>(bufLen - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return static_cast<int>(text.size());
}

TStringList StrList(const char* const* items, int count) {
  TStringList list;
  if (!items || count <= 0) return list;
  list.reserve(static_cast<size_t>(count));
  // A null item becomes an empty string, so list positions still match the caller's array.
  for (int i = 0; i < count; ++i) list.push_back(Str(items[i]));
  return list;
}

DWORD PathAttributes(const std::string& path) {
  // GetFileAttributes reports the link itself, not its target; a trailing backslash would make
  // Windows resolve a link to a folder, so it is cut (but not from a drive root).
  std::string p = path;
  if (p.size() > 3 && p.back() == '\\') p.pop_back();
  return ::GetFileAttributesW(WidePath(p).c_str());
}

bool PathExists(const std::string& path) { return PathAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool ReadWholeFile(const std::string& path, std::string& data) {
  DWORD error = 0;
  // The tnx:: prefix is needed: unqualified, the name would find this function's own overload set
  // in mlib.
  return tnx::ReadWholeFile(path, MAX_READ_FILE_BYTES, data, error);
}

bool ReplaceFileContent(const std::string& path, const std::string& data) {
  DWORD attr = PathAttributes(path);
  // Only an existing file is replaced; a missing path or a folder fails before anything is
  // written.
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  DWORD error = 0;
  if (WriteFileAtomic(path, data, error)) return true;
  ::SetLastError(error);
  return false;
}

std::string ExpandEnv(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  std::wstring w;
  if (!TryWiden(text, w)) return text;
  DWORD n = ::ExpandEnvironmentStringsW(w.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::vector<wchar_t> buf(n + 1);
  DWORD m = ::ExpandEnvironmentStringsW(w.c_str(), buf.data(), n + 1);
  // The environment can grow between the two calls; a larger m means the buffer was not filled.
  if (m == 0 || m > n + 1) return text;
  std::string out;
  if (!TryNarrow(buf.data(), wcslen(buf.data()), out)) return text;
  return out;
}

bool ListedName(const wchar_t* name, std::string& out) {
  // On false, `out` may already hold the rejected name.
  return TryNarrow(name, wcslen(name), out) && IsPlainName(out);
}

}  // namespace mlib
}  // namespace tnx
