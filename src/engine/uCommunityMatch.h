// Name matching of the community definitions and the exclusion test of one entry: which
// resolved paths its ExcludeKeys keep. Pure: no Windows header.
#pragma once

#include <string>
#include <vector>

#include "uCommunityDefs.h"

namespace tnx {

// A name against one pattern of the file: "*" any run of characters, "?" one character (a
// whole UTF-8 sequence), everything else itself; the letters A to Z without regard to case,
// as the engine compares names. "*.*" is every file, names without a dot too.
bool CommunityMaskMatches(const std::string& name, const std::string& pattern);
bool CommunityMaskMatchesAny(const std::string& name, const std::vector<std::string>& patterns);

// One exclusion with its folder resolved (full path, trailing backslash).
struct TCommunityExclusion {
  TCommunityExcludeKind Kind = TCommunityExcludeKind::PathAll;
  std::string Folder;
  std::vector<std::string> Patterns;
};

// The exclusions of one entry, asked for every candidate of every FileKey of that entry.
class TCommunityExclusions {
 public:
  void Add(TCommunityExclusion e);
  bool Empty() const { return list_.empty(); }
  const std::vector<TCommunityExclusion>& List() const { return list_; }

  // A file path (no trailing backslash): true when an exclusion keeps it.
  bool IsExcluded(const std::string& filePath) const;
  // A folder path (trailing backslash optional): true when it lies at or below a PATH|folder
  // exclusion, so that neither it nor anything in it may be removed.
  bool IsExcludedFolder(const std::string& folderPath) const;

 private:
  struct TEntry {
    TCommunityExclusion e;
    std::string lowerFolder;
  };
  std::vector<TCommunityExclusion> list_;
  std::vector<TEntry> entries_;
};

// Folder relations on full paths with trailing backslashes, letters A to Z without regard to
// case: `inner` is `outer` or lies below it.
bool FolderAtOrBelow(const std::string& inner, const std::string& outer);

}  // namespace tnx
