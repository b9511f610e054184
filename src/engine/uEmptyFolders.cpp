// Removal of emptied folders below and including a rule's folder, through the W calls.
#include "uEmptyFolders.h"

#include <windows.h>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Deeper than any real tree; a bound on the recursion whatever the disk shows.
constexpr int kMaxDepth = 200;

class TPruner {
 public:
  TPruner(const std::function<bool(const std::string&)>& keep, const std::function<bool()>& stopped,
          const std::function<bool(const std::string&)>& emptied)
      : keep_(keep), stopped_(stopped), emptied_(emptied) {}

  // True when `folder` (trailing backslash) was removed.
  bool Prune(const std::string& folder, int depth) {
    if (depth > kMaxDepth || (stopped_ && stopped_())) return false;
    bool empty = true;
    std::vector<std::string> subfolders;
    {
      WIN32_FIND_DATAW fd;
      TFindHandle h(::FindFirstFileExW(WidePath(folder + "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                       nullptr, 0));
      if (!h) return false;  // gone or not listable: nothing to do here
      do {
        const wchar_t* n = fd.cFileName;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        std::string name;
        const bool plainFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                 !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                                 TryNarrow(n, wcslen(n), name);
        if (plainFolder) subfolders.push_back(folder + name + "\\");
        else empty = false;  // a file, a link, or a name with no UTF-8 form: content
      } while (::FindNextFileW(h.Get(), &fd));
    }
    bool wentBelow = false;
    for (const std::string& sub : subfolders) {
      if (Prune(sub, depth + 1)) wentBelow = true;
      else empty = false;
    }
    if (!empty || (keep_ && keep_(folder))) return false;
    // An empty folder below the rule's own that no removal of this clean emptied stays.
    if (depth > 0 && emptied_ && !wentBelow && !emptied_(folder)) return false;
    if (::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(folder)).c_str())) {
      ++result.Removed;
      return true;
    }
    result.Failed.push_back(folder);
    return false;
  }

  TEmptyFolderResult result;

 private:
  const std::function<bool(const std::string&)>& keep_;
  const std::function<bool()>& stopped_;
  const std::function<bool(const std::string&)>& emptied_;
};

}  // namespace

TEmptyFolderResult RemoveEmptyFolders(const std::string& folder, const std::function<bool(const std::string&)>& keep,
                                      const std::function<bool()>& stopped,
                                      const std::function<bool(const std::string&)>& emptied) {
  TPruner p(keep, stopped, emptied);
  const std::string f = IncludeTrailingBackslash(folder);
  // The folder itself must be a real folder, not a link to one elsewhere.
  const DWORD a = ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(f)).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
    return p.result;
  p.Prune(f, 0);
  return p.result;
}

}  // namespace tnx
