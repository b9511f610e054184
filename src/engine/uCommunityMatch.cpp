// Pattern matching and the exclusion test of community entries.
#include "uCommunityMatch.h"

#include "uStrUtils.h"
#include "uUtf8.h"

namespace tnx {

// Decides whether a file or folder found by an entry's patterns is kept by that entry's
// exclusions. Names go through a mask matcher that folds A to Z, and folders are compared as
// lower-cased prefixes ending in a backslash. Exclusions have to be added before the two tests are
// asked; each test walks the stored entries in turn and stops at the first one that keeps the
// path.
bool CommunityMaskMatches(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*") return true;  // every file, as the system's search reads it
  const std::string n = LowerAZ(name), p = LowerAZ(pattern);
  // Greedy with one backtrack point (the last "*"): linear for the masks of the file.
  size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
      continue;
    }
    if (pi < p.size() && p[pi] == '?') {
      ++pi;
      ni += Utf8CharLen(n, ni);
      continue;
    }
    if (pi < p.size() && p[pi] == n[ni]) {
      ++pi;
      ++ni;
      continue;
    }
    if (starP == std::string::npos) return false;
    // Lets the last "*" swallow one more character and retries from there. "a*bc" against "abxbc":
    // "b" matches, "c" fails on "x", so the star takes "b", then "bx", and the remaining "bc"
    // matches.
    pi = starP + 1;
    starN += Utf8CharLen(n, starN);
    ni = starN;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool CommunityMaskMatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (CommunityMaskMatches(name, p)) return true;
  return false;
}

bool FolderAtOrBelow(const std::string& inner, const std::string& outer) {
  // The closing backslash keeps "C:\Foo" from counting as the parent of "C:\Foobar".
  const std::string a = LowerAZ(IncludeTrailingBackslash(inner)), b = LowerAZ(IncludeTrailingBackslash(outer));
  return a.size() >= b.size() && a.compare(0, b.size(), b) == 0;
}

void TCommunityExclusions::Add(TCommunityExclusion e) {
  e.Folder = IncludeTrailingBackslash(e.Folder);
  // Copied here before the next line moves e away; swapping the two would store an emptied
  // exclusion.
  entries_.push_back({e, LowerAZ(e.Folder)});
  list_.push_back(std::move(e));
}

bool TCommunityExclusions::IsExcluded(const std::string& filePath) const {
  const size_t slash = filePath.find_last_of('\\');
  if (slash == std::string::npos) return false;
  const std::string folder = LowerAZ(filePath.substr(0, slash + 1));
  const std::string name = filePath.substr(slash + 1);
  for (const TEntry& x : entries_) {
    const bool below = folder.size() >= x.lowerFolder.size() && folder.compare(0, x.lowerFolder.size(), x.lowerFolder) == 0;
    if (!below) continue;
    switch (x.e.Kind) {
      case TCommunityExcludeKind::PathAll:
        return true;
      case TCommunityExcludeKind::PathPatterns:
        if (CommunityMaskMatchesAny(name, x.e.Patterns)) return true;
        break;
      case TCommunityExcludeKind::Files:
        // With the prefix already equal, equal length means the same folder, so files in
        // subfolders are not kept by this kind.
        if (folder.size() == x.lowerFolder.size() && CommunityMaskMatchesAny(name, x.e.Patterns)) return true;
        break;
    }
  }
  return false;
}

bool TCommunityExclusions::IsExcludedFolder(const std::string& folderPath) const {
  for (const TEntry& x : entries_)
    if (x.e.Kind == TCommunityExcludeKind::PathAll && FolderAtOrBelow(folderPath, x.lowerFolder)) return true;
  return false;
}

}  // namespace tnx
