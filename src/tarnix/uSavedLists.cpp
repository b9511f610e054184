// Saved lists: names, folder, writing and pruning.
#include "uSavedLists.h"

#include <algorithm>
#include <vector>

#include "uFileIO.h"
#include "uHandles.h"
#include "uMasks.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

// Names, writes and prunes the list files in a subfolder of the program folder. A name is the
// prefix plus zero-padded year, month, day and hour, so 09:40 on 5 March 2024 gives
// tnxpro_log_2024030509.txt. Text order is therefore age order, and pruning relies on this when it
// sorts by path instead of reading file times.
std::string SavedListFileName(const SYSTEMTIME& t) {
  return StrFormat("%s%04u%02u%02u%02u.txt", SAVED_LIST_PREFIX, t.wYear, t.wMonth, t.wDay, t.wHour);
}

bool ForceFolder(const std::string& folder) {
  const std::string f = ExcludeTrailingBackslash(folder);
  if (f.empty()) return false;
  if (DirectoryExists(f)) return true;
  // Every missing parent first, then the folder itself.
  const size_t cut = f.find_last_of('\\');
  // A backslash at position 2 belongs to a drive root, as in C:\saves, so the recursion stops
  // there.
  if (cut != std::string::npos && cut > 2 && !DirectoryExists(f.substr(0, cut)) && !ForceFolder(f.substr(0, cut)))
    return false;
  // The second test accepts a folder that another process made after the check above.
  return ::CreateDirectoryW(WidePath(f).c_str(), nullptr) || DirectoryExists(f);
}

std::string SavedListFolder(const std::string& programFolder) {
  const std::string folder = IncludeTrailingBackslash(programFolder) + SAVES_FOLDER;
  return ForceFolder(folder) ? folder : std::string();
}

bool WriteSavedList(const std::string& path, const std::string& utf8Text, DWORD& error) {
  std::string bytes;
  if (!Utf8ToCodePage(utf8Text, CP_ACP, bytes)) bytes = "\xEF\xBB\xBF" + utf8Text;
  return WriteFileAtomic(path, bytes, error);
}

int PruneSavedLists(const std::string& programFolder, int32_t keep) {
  if (keep <= 0) return 0;
  const std::string folder = IncludeTrailingBackslash(programFolder) + SAVES_FOLDER;
  std::vector<std::string> lists;
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(folder + SAVED_LIST_MASK).c_str(), &fd));
  if (!h) return 0;
  do {
    // In a do-while, continue goes to the FindNextFileW condition, so a skipped entry still
    // advances the search.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name)) continue;
    // The system's search also takes short names and longer extensions ("x.txtx"): look again.
    if (!MatchesMask(name, SAVED_LIST_MASK)) continue;
    lists.push_back(folder + name);
  } while (::FindNextFileW(h.Get(), &fd));
  if (lists.size() <= static_cast<size_t>(keep)) return 0;
  std::sort(lists.begin(), lists.end(),
            [](const std::string& a, const std::string& b) { return LowerAZ(a) < LowerAZ(b); });
  int deleted = 0;
  // With 5 lists and keep 3, i + 3 < 5 holds for 0 and 1: the two oldest go.
  for (size_t i = 0; i + static_cast<size_t>(keep) < lists.size(); ++i)
    if (::DeleteFileW(WidePath(lists[i]).c_str())) ++deleted;
  return deleted;
}

}  // namespace tnx
