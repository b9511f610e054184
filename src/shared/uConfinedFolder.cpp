// The confined-folder check on resolved folders of cleaning rules.
#include "uConfinedFolder.h"

#include "uStrUtils.h"

namespace tnx {

namespace {

// The folder with "\" for "/", lower-cased (A to Z), ending in one backslash.
std::string Canonical(const std::string& path) {
  std::string s = path;
  for (char& c : s)
    if (c == '/') c = '\\';
  return LowerAZ(IncludeTrailingBackslash(s));
}

// Length of the root part ("c:\" or "\\server\share\"), 0 when the path is not full.
size_t RootLength(const std::string& s) {
  if (s.size() >= 3 && ((s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':' && s[2] == '\\') return 3;
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // "\\?\" and "\\.\" are device forms that skip the normalisation the check relies on.
    if (s.size() >= 3 && (s[2] == '?' || s[2] == '.')) return 0;
    const size_t server = s.find('\\', 2);
    if (server == std::string::npos || server == 2) return 0;
    const size_t share = s.find('\\', server + 1);
    if (share == std::string::npos || share == server + 1) return 0;
    return share + 1;
  }
  return 0;
}

bool ComponentsNormal(const std::string& s, size_t from) {
  size_t start = from;
  while (start < s.size()) {
    const size_t end = s.find('\\', start);
    const std::string part = s.substr(start, end - start);
    // Windows drops trailing dots and blanks of a component, so such a name is not the folder
    // it says; "." and ".." would climb.
    if (part.empty() || part.back() == '.' || part.back() == ' ') return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

TConfinedVerdict CheckConfinedFolder(const std::string& folder, const std::string& variableFolder,
                                     const std::vector<std::string>& protectedFolders) {
  const std::string f = Canonical(folder);
  const size_t root = RootLength(f);
  if (root == 0) return TConfinedVerdict::NotFull;
  if (!ComponentsNormal(f, root)) return TConfinedVerdict::NotNormalised;
  if (f.size() == root) return TConfinedVerdict::DriveRoot;
  for (const std::string& p : protectedFolders)
    if (!p.empty() && Canonical(p) == f) return TConfinedVerdict::ProtectedFolder;
  if (!variableFolder.empty()) {
    const std::string v = Canonical(variableFolder);
    if (f.size() < v.size() || f.compare(0, v.size(), v) != 0) return TConfinedVerdict::OutsideVariable;
  }
  return TConfinedVerdict::Ok;
}

const char* ConfinedVerdictText(TConfinedVerdict v) {
  switch (v) {
    case TConfinedVerdict::Ok: return "allowed";
    case TConfinedVerdict::NotFull: return "not a full path";
    case TConfinedVerdict::NotNormalised: return "not a normalised path";
    case TConfinedVerdict::DriveRoot: return "a drive root";
    case TConfinedVerdict::ProtectedFolder: return "the Windows or system folder itself";
    case TConfinedVerdict::OutsideVariable: return "outside the folder of its variable";
  }
  return "";
}

}  // namespace tnx
