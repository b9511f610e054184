// History lists of the user.
#include "uMiscHistories.h"

#include <windows.h>
#include <shlobj.h>
#include <urlhist.h>

#include <string>
#include <vector>

#include "uHandles.h"
#include "uMiscCommon.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

namespace {

// ---- registry lists ----

struct TValueStats {
  int64_t count = 0;
  int64_t size = 0;
  int64_t all = 0;  // every value, bookkeeping ones included
};

// The order values of an MRU list ("MRUList", "MRUListEx") and the default value are
// bookkeeping, not entries. Names are compared in UTF-16, as the registry keeps them: a name of
// the list is deleted by its own units, whatever it holds.
bool IsEntryName(const std::wstring& name) {
  return !name.empty() && ::lstrcmpiW(name.c_str(), L"MRUList") != 0 && ::lstrcmpiW(name.c_str(), L"MRUListEx") != 0;
}

void AddValueStats(HKEY key, bool recursive, TValueStats& st, int depth = 0) {
  DWORD maxName = 0, maxSub = 0;
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxSub, nullptr, nullptr, &maxName, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
    return;
  std::vector<wchar_t> name(maxName + 2);
  for (DWORD i = 0;; ++i) {
    DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = 0, type = 0;
    LSTATUS r = ::RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, nullptr, &dataLen);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) continue;
    ++st.all;
    if (!IsEntryName(std::wstring(name.data(), nameLen))) continue;
    ++st.count;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
      // A text counts with the bytes it takes as the program holds text (UTF-8), its NUL
      // included, not with the two bytes per character the registry stores.
      std::vector<wchar_t> data(dataLen / sizeof(wchar_t) + 1, L'\0');
      DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
      nameLen = static_cast<DWORD>(name.size());
      if (::RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) ==
          ERROR_SUCCESS)
        dataLen = static_cast<DWORD>(Narrow(data.data(), got / sizeof(wchar_t)).size());
    }
    st.size += dataLen;
  }
  if (!recursive || depth > 32) return;
  std::vector<wchar_t> sub(maxSub + 2);
  for (DWORD i = 0;; ++i) {
    DWORD subLen = static_cast<DWORD>(sub.size());
    LSTATUS r = ::RegEnumKeyExW(key, i, sub.data(), &subLen, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) continue;
    TRegKey child;
    if (::RegOpenKeyExW(key, sub.data(), 0, KEY_READ, child.Put()) == ERROR_SUCCESS)
      AddValueStats(child.Get(), true, st, depth + 1);
  }
}

bool KeyStats(const char* path, bool recursive, TValueStats& st) {
  TRegKey key;
  LSTATUS r = ::RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_READ, key.Put());
  if (r == ERROR_FILE_NOT_FOUND) return true;  // a list the system does not keep is an empty one
  if (r != ERROR_SUCCESS) return false;
  AddValueStats(key.Get(), recursive, st);
  return true;
}

// Deletes every value of the key and, when `recursive`, every subkey; the key itself stays so
// that the shell keeps writing its list where it expects it.
bool EmptyKey(const char* path, bool recursive) {
  TRegKey key;
  LSTATUS r = ::RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_READ | KEY_WRITE, key.Put());
  if (r == ERROR_FILE_NOT_FOUND) return true;
  if (r != ERROR_SUCCESS) return false;
  DWORD maxName = 0, maxSub = 0;
  if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, &maxSub, nullptr, nullptr, &maxName, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // Names first, deletions after: deleting while enumerating shifts the indexes.
  std::vector<std::wstring> names, subs;
  std::vector<wchar_t> buf((maxName > maxSub ? maxName : maxSub) + 2);
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(buf.size());
    LSTATUS e = ::RegEnumValueW(key.Get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e == ERROR_SUCCESS) names.emplace_back(buf.data(), len);
  }
  if (recursive) {
    for (DWORD i = 0;; ++i) {
      DWORD len = static_cast<DWORD>(buf.size());
      LSTATUS e = ::RegEnumKeyExW(key.Get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
      if (e == ERROR_NO_MORE_ITEMS) break;
      if (e == ERROR_SUCCESS) subs.emplace_back(buf.data(), len);
    }
  }
  bool ok = true;
  for (const std::wstring& n : names) ok &= ::RegDeleteValueW(key.Get(), n.c_str()) == ERROR_SUCCESS;
  for (const std::wstring& s : subs) {
    if (s.empty()) continue;
    ok &= ::RegDeleteTreeW(key.Get(), s.c_str()) == ERROR_SUCCESS;  // the subkey goes with its tree
  }
  return ok;
}

struct TRegList {
  const char* path;
  bool recursive;
};

const char kTypedUrls[] = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
// Internet Explorer 10 and later keep the time of each typed URL beside it.
const char kTypedUrlsTime[] = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";

// The MRU lists that "MRU History" empties, all of the current user:
const TRegList kMruLists[] = {
    // recent documents, per extension in subkeys
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs", true},
    // the Run dialog
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU", false},
    // the open and save dialogs: files per extension, last folders, dialog sizes
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU", true},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU", true},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedMRU", false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedPidlMRU", false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\CIDSizeMRU", false},
    // paths typed into the Explorer address bar
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths", false},
    // search terms: Explorer's search box, and the search assistant of older Windows
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\WordWheelQuery", true},
    {"Software\\Microsoft\\Search Assistant\\ACMru", true},
    // the Map Network Drive dialog
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Map Network Drive MRU", false},
};

// ---- Internet Explorer history ----

// The URL history interface where it really works (Wine creates the object but answers every
// call with E_NOTIMPL); otherwise the history folder.
bool UrlHistoryStats(int64_t& count, int64_t& size) {
  TComInit com;
  if (!com.Ok()) return false;
  TComPtr<IUrlHistoryStg2> stg;
  if (FAILED(::CoCreateInstance(CLSID_CUrlHistory, nullptr, CLSCTX_INPROC_SERVER, IID_IUrlHistoryStg2,
                                stg.PutVoid())) ||
      !stg)
    return false;
  TComPtr<IEnumSTATURL> en;
  HRESULT hr = stg->EnumUrls(en.Put());
  bool ok = SUCCEEDED(hr) && en;
  if (ok) {
    STATURL st{};
    st.cbSize = sizeof st;
    ULONG got = 0;
    while (en->Next(1, &st, &got) == S_OK && got == 1) {
      ++count;
      for (LPWSTR s : {st.pwcsUrl, st.pwcsTitle}) {
        if (!s) continue;
        size += static_cast<int64_t>(Narrow(s).size());  // the bytes of its text as the program holds it
        ::CoTaskMemFree(s);
      }
      st = STATURL{};
      st.cbSize = sizeof st;
    }
  }
  return ok;
}

bool UrlHistoryClear() {
  TComInit com;
  if (!com.Ok()) return false;
  TComPtr<IUrlHistoryStg2> stg;
  if (FAILED(::CoCreateInstance(CLSID_CUrlHistory, nullptr, CLSCTX_INPROC_SERVER, IID_IUrlHistoryStg2,
                                stg.PutVoid())) ||
      !stg)
    return false;
  return SUCCEEDED(stg->ClearHistory());
}

bool HistoryFolder(std::string& folder) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return false;
  std::string f;
  if (!TryNarrow(buf, wcslen(buf), f)) return false;
  folder = IncludeTrailingBackslash(f);
  return true;
}

// The files of the history folder tree ("desktop.ini" is the folder's look, no history); with
// `remove`, each is deleted and the emptied subfolders go too. Links are not entered, and an
// entry whose name Windows could not hold is counted but never handed to a deletion.
void WalkHistory(const std::string& dir, bool remove, int64_t& count, int64_t& size, int depth) {
  if (depth > 64) return;
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(dir + "*").c_str(), &fd));
  if (!h) return;
  do {
    if (IsDots(fd.cFileName)) continue;
    std::string name;
    const bool usable = ListedName(fd.cFileName, name);
    const std::string path = dir + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !usable) continue;
      WalkHistory(path + "\\", remove, count, size, depth + 1);
      if (remove) ::RemoveDirectoryW(WidePath(path).c_str());
      continue;
    }
    if (usable && SameTextAZ(name, "desktop.ini")) continue;
    if (remove && usable) {
      const std::wstring wide = WidePath(path);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(wide.c_str(), fd.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (::DeleteFileW(wide.c_str())) continue;
    }
    ++count;
    size += static_cast<int64_t>((static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
  } while (::FindNextFileW(h.Get(), &fd));
}

}  // namespace

bool IEHistoryStats(int64_t& count, int64_t& size) {
  count = size = 0;
  if (UrlHistoryStats(count, size)) return true;
  count = size = 0;
  std::string folder;
  if (!HistoryFolder(folder)) return false;
  WalkHistory(folder, false, count, size, 0);
  return true;
}

bool ClearIEHistory() {
  bool viaInterface = UrlHistoryClear();
  std::string folder;
  if (!HistoryFolder(folder)) return viaInterface;
  if (viaInterface) return true;
  int64_t left = 0, size = 0;
  WalkHistory(folder, true, left, size, 0);
  return left == 0;
}

bool TypedUrlStats(int64_t& count, int64_t& size) {
  count = size = 0;
  TValueStats st;
  if (!KeyStats(kTypedUrls, false, st)) return false;
  count = st.count;
  size = st.size;
  return true;
}

bool ClearTypedUrls() {
  bool ok = EmptyKey(kTypedUrls, false);
  ok &= EmptyKey(kTypedUrlsTime, false);
  int64_t count = 0, size = 0;
  return ok && TypedUrlStats(count, size) && count == 0;
}

bool MruStats(int64_t& count, int64_t& size) {
  count = size = 0;
  TValueStats st;
  for (const TRegList& l : kMruLists)
    if (!KeyStats(l.path, l.recursive, st)) return false;
  count = st.count;
  size = st.size;
  return true;
}

bool ClearMrus() {
  bool ok = true;
  for (const TRegList& l : kMruLists) ok &= EmptyKey(l.path, l.recursive);
  TValueStats st;
  for (const TRegList& l : kMruLists) ok &= KeyStats(l.path, l.recursive, st);
  return ok && st.all == 0;
}

}  // namespace mlib
}  // namespace tnx
