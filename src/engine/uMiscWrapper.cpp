// C++ face of the system-services table.
#include "uMiscWrapper.h"

#include <vector>

#include "uMiscLoad.h"

namespace tnx {
namespace misc {

namespace {

// Each wrapper below fetches the table here at the time of its call, so any of them, even one
// returning bool, raises EMiscError before LoadMisc has succeeded or after UnloadMisc. The
// reference is good only while the library stays loaded, so don't store it.
const IMisc& Table() {
  const IMisc* t = MiscTable();
  if (!t) throw EMiscError("misc.dll is not loaded");
  return *t;
}

// Calls a text operation with a buffer that grows until the whole text fits; false when the
// operation fails.
template <typename F>
bool Text(std::string& out, F&& call, int first = 512) {
  // Cleared before the first call, so a failure leaves an empty string and not the caller's old
  // text.
  out.clear();
  std::vector<char> buf(static_cast<size_t>(first));
  // The callable returns the text's length without its terminator, or a negative number on
  // failure. The attempts are bounded because the text may grow between two calls, which makes the
  // length just learned too small again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int n = call(buf.data(), static_cast<int>(buf.size()));
    if (n < 0) return false;
    // Strictly less, to leave room for the terminator: in a buffer of 512, a length of 511 is
    // accepted, while 512 counts as cut off and leads to another call.
    if (n < static_cast<int>(buf.size())) {
      out.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    // One more than the reported length, or the strict test above would fail again: 600 gives a
    // buffer of 601, and 600 then fits.
    buf.assign(static_cast<size_t>(n) + 1, '\0');
  }
  return false;
}

// The definitions as the table passes string lists: an array of C strings and its length.
struct TCList {
  // Borrowed pointers into the caller's strings. The list must outlive this object and stay
  // unchanged while the table uses the array.
  std::vector<const char*> items;
  explicit TCList(const TStringList& list) {
    items.reserve(list.size());
    for (const std::string& s : list) items.push_back(s.c_str());
  }
  // An empty list goes over as a null pointer with a count of 0.
  const char* const* Data() const { return items.empty() ? nullptr : items.data(); }
  int Count() const { return static_cast<int>(items.size()); }
};

}  // namespace

bool GetFolder(TMiscFolder kind, std::string& path) {
  const IMisc& t = Table();
  // The first buffer suits an ordinary path; a longer one is fetched by the retry in Text.
  return Text(path, [&](char* b, int n) { return t.GetFolder(kind, b, n); }, MAX_PATH + 1);
}

std::string GetAppInstallFolder(const std::string& searchKey, const std::string& searchExe) {
  const IMisc& t = Table();
  std::string folder;
  // The result of Text is dropped, so the caller sees a failure only as an empty string.
  Text(folder, [&](char* b, int n) { return t.GetAppInstallFolder(searchKey.c_str(), searchExe.c_str(), b, n); },
       MAX_PATH + 1);
  return folder;
}

std::string GetFixedDrives(const std::string& sep) {
  const IMisc& t = Table();
  std::string drives;
  Text(drives, [&](char* b, int n) { return t.GetFixedDrives(sep.c_str(), b, n); });
  return drives;
}

// The table's number is handed on unchanged, not reduced to a bool as in most wrappers here.
int IsSubFolder(const std::string& a, const std::string& b) { return Table().IsSubFolder(a.c_str(), b.c_str()); }

TDateTime FileTimeToDateTime(const FILETIME& ft) {
  double dt = 0;
  // A failed conversion yields 0, which a caller cannot tell from a time that really converts to
  // 0.
  if (!Table().FileTimeToDateTime(&ft, &dt)) return 0;
  return dt;
}

bool FolderSize(const std::string& folder, int64_t& size, int64_t& fileCount) {
  // Zeroed before the call, so the caller's old numbers never pass for a result, even when the
  // table fails without writing any.
  size = fileCount = 0;
  return Table().FolderSize(folder.c_str(), &size, &fileCount) != FALSE;
}

bool RemoveFile(const std::string& path) { return Table().RemoveFile(path.c_str()) != FALSE; }
bool RecycleFile(const std::string& path) { return Table().RecycleFile(path.c_str()) != FALSE; }
bool DelTree(const std::string& folder) { return Table().DelTree(folder.c_str()) != FALSE; }

bool DeleteRegKey(const std::string& root, const std::string& key) {
  return Table().DeleteRegKey(root.c_str(), key.c_str()) != FALSE;
}

bool RegKeyExists(const std::string& root, const std::string& key) {
  return Table().RegKeyExists(root.c_str(), key.c_str()) != FALSE;
}

bool ReadRegInteger(const std::string& root, const std::string& key, const std::string& name, int32_t& value) {
  // Unlike the counters, `value` is not reset first, so check the result before using it.
  return Table().ReadRegInteger(root.c_str(), key.c_str(), name.c_str(), &value) != FALSE;
}

bool ReadRegString(const std::string& root, const std::string& key, const std::string& name, std::string& value) {
  const IMisc& t = Table();
  // Text clears `value` even when the read fails; a default has to be assigned after the call, not
  // before.
  return Text(value, [&](char* b, int n) { return t.ReadRegString(root.c_str(), key.c_str(), name.c_str(), b, n); });
}

bool CookieFileMatches(const std::string& file, const TStringList& defs) {
  // A named local keeps the pointer array alive until the table call returns. The other cookie
  // wrappers do the same.
  TCList d(defs);
  return Table().CookieFileMatches(file.c_str(), d.Data(), d.Count()) != FALSE;
}

bool MozCookiesMatch(const std::string& file, const TStringList& defs) {
  TCList d(defs);
  return Table().MozCookiesMatch(file.c_str(), d.Data(), d.Count()) != FALSE;
}

bool MozCookiesCount(const std::string& file, const TStringList& defs, int64_t& count, int64_t& size) {
  TCList d(defs);
  count = size = 0;
  return Table().MozCookiesCount(file.c_str(), d.Data(), d.Count(), &count, &size) != FALSE;
}

bool MozCookiesClean(const std::string& file, const TStringList& defs, bool eraseAll) {
  TCList d(defs);
  return Table().MozCookiesClean(file.c_str(), d.Data(), d.Count(), eraseAll ? TRUE : FALSE) != FALSE;
}

// The handle comes back bare, with nothing here to close it. The caller must pass it to
// MozProfilesClose while the library is still loaded, since after UnloadMisc that call raises
// EMiscError.
TMozProfilesHandle MozProfilesOpen(const std::string& subPath) { return Table().MozProfilesOpen(subPath.c_str()); }
int MozProfilesCount(TMozProfilesHandle h) { return Table().MozProfilesCount(h); }

bool MozProfileCache(TMozProfilesHandle h, int index, std::string& folder) {
  const IMisc& t = Table();
  // Starts with a larger buffer than the other text calls, so a long profile path seldom needs a
  // second call.
  return Text(folder, [&](char* b, int n) { return t.MozProfileCache(h, index, b, n); }, 2048);
}

bool MozProfileFolder(TMozProfilesHandle h, int index, std::string& folder) {
  const IMisc& t = Table();
  return Text(folder, [&](char* b, int n) { return t.MozProfileFolder(h, index, b, n); }, 2048);
}

void MozProfilesClose(TMozProfilesHandle h) { Table().MozProfilesClose(h); }

bool IEHistoryCount(int64_t& count, int64_t& size) {
  count = size = 0;
  return Table().IEHistoryCount(&count, &size) != FALSE;
}

bool AddressBarCount(int64_t& count, int64_t& size) {
  count = size = 0;
  return Table().AddressBarCount(&count, &size) != FALSE;
}

bool MruCount(int64_t& count, int64_t& size) {
  count = size = 0;
  return Table().MruCount(&count, &size) != FALSE;
}

bool CleanIEHistory() { return Table().CleanIEHistory() != FALSE; }
bool CleanAddressBar() { return Table().CleanAddressBar() != FALSE; }
bool CleanMru() { return Table().CleanMru() != FALSE; }

void OutlookFolderCount(int folderId, int64_t& count, int64_t& size) {
  count = size = 0;
  if (!Table().OutlookFolderCount(folderId, &count, &size)) {
    // Reset again because the failed call may already have written partial numbers. This counter
    // raises where the others return false, so its caller needs a handler.
    count = size = 0;
    throw EMiscError("Outlook cannot be driven through its automation interface");
  }
}

bool OutlookEmptyFolder(int folderId) { return Table().OutlookEmptyFolder(folderId) != FALSE; }

bool OEFolderCount(const std::string& store, int64_t& count) {
  count = 0;
  return Table().OEFolderCount(store.c_str(), &count) != FALSE;
}

std::string FileVersion(const std::string& file) {
  const IMisc& t = Table();
  std::string v;
  // Failure shows only as an empty string. The small first buffer is no limit, as Text enlarges it
  // when needed.
  Text(v, [&](char* b, int n) { return t.FileVersion(file.c_str(), b, n); }, 64);
  return v;
}

std::string FormatSize(int64_t bytes) {
  const IMisc& t = Table();
  std::string v;
  Text(v, [&](char* b, int n) { return t.FormatSize(bytes, b, n); }, 64);
  return v;
}

bool QueryRecycleBin(int64_t& count, int64_t& size) {
  count = size = 0;
  return Table().QueryRecycleBin(&count, &size) != FALSE;
}

bool EmptyRecycleBin(bool confirm, bool progress, bool noSound) {
  // The flags are turned into TRUE or FALSE for the table's C interface, and its answer is turned
  // back into a bool by comparing with FALSE, so any nonzero value counts as success.
  return Table().EmptyRecycleBin(confirm ? TRUE : FALSE, progress ? TRUE : FALSE, noSound ? TRUE : FALSE) != FALSE;
}

bool OpenRecycleBin() { return Table().OpenRecycleBin() != FALSE; }
bool OutlookAvailable() { return Table().OutlookAvailable() != FALSE; }
bool LegacyFeaturesAbsent() { return Table().LegacyFeaturesAbsent() != FALSE; }

}  // namespace misc
}  // namespace tnx
