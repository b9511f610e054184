// Helpers every unit of misc.dll uses.
#include "uMiscCommon.h"

#include <objbase.h>

#include <cstring>

#include "uHandles.h"
#include "uStrUtils.h"

namespace tnx {
namespace mlib {

int CopyOut(const std::string& text, char* buf, int bufLen) {
  if (buf && bufLen > 0) {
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
  for (int i = 0; i < count; ++i) list.push_back(Str(items[i]));
  return list;
}

TComInit::TComInit() {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) {
    ok_ = uninit_ = true;
  } else if (hr == RPC_E_CHANGED_MODE) {
    ok_ = true;  // the thread runs COM in another mode already; use that
  }
}

TComInit::~TComInit() {
  if (uninit_) ::CoUninitialize();
}

bool IsPlainFullPath(const std::string& path) {
  if (path.find_first_of("*?") != std::string::npos) return false;
  if (path.size() >= 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
      path[1] == ':' && path[2] == '\\')
    return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\' && path[2] != '?' &&
         path[2] != '.';
}

DWORD PathAttributes(const std::string& path) {
  // GetFileAttributes reports the link itself, not its target; a trailing backslash would make
  // Windows resolve a link to a folder, so it is cut (but not from a drive root).
  std::string p = path;
  if (p.size() > 3 && p.back() == '\\') p.pop_back();
  return ::GetFileAttributesA(p.c_str());
}

bool PathExists(const std::string& path) { return PathAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool ReadWholeFile(const std::string& path, std::string& data) {
  data.clear();
  THandle f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(f.Get(), &size) || size.QuadPart > 256LL * 1024 * 1024) return false;
  data.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < data.size()) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(data.size() - done > (1u << 20) ? (1u << 20) : data.size() - done);
    if (!::ReadFile(f.Get(), &data[done], want, &got, nullptr)) return false;
    if (got == 0) break;
    done += got;
  }
  data.resize(done);
  return true;
}

bool ReplaceFileContent(const std::string& path, const std::string& data) {
  DWORD attr = ::GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::string tmp = path + ".tnx-new";
  {
    THandle f(::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    DWORD written = 0;
    bool ok = data.empty() ||
              (::WriteFile(f.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
               written == data.size());
    ok = ok && ::FlushFileBuffers(f.Get());
    if (!ok) {
      f.Reset();
      ::DeleteFileA(tmp.c_str());
      return false;
    }
  }
  // The rename replaces the old file only when it succeeds as a whole; a read-only original is
  // made writable first, and keeps its other attributes.
  if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  if (!::MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = ::GetLastError();
    ::DeleteFileA(tmp.c_str());
    if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), attr);
    ::SetLastError(err);
    return false;
  }
  ::SetFileAttributesA(path.c_str(), attr == 0 ? FILE_ATTRIBUTE_NORMAL : attr);
  return true;
}

std::string ExpandEnv(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  DWORD n = ::ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::vector<char> buf(n + 1);
  DWORD m = ::ExpandEnvironmentStringsA(text.c_str(), buf.data(), n + 1);
  if (m == 0 || m > n + 1) return text;
  return std::string(buf.data());
}

}  // namespace mlib
}  // namespace tnx
