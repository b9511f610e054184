// Resolution of one community entry against this machine: its FileKeys as the existing folders
// they name (variables and wildcards expanded, each folder through the confined-folder check),
// and its exclusions as a predicate over full paths. What the folder list is built from.
#pragma once

#include <string>
#include <vector>

#include "uCommunityDefs.h"
#include "uCommunityDetect.h"
#include "uCommunityMatch.h"

namespace tnx {

// One existing folder of a FileKey.
struct TResolvedFileKey {
  int32_t Number = 0;   // the FileKey's number
  std::string Folder;   // full path with a trailing backslash
  std::vector<std::string> Patterns;
  bool Recurse = false;
  bool RemoveSelf = false;
};

struct TResolvedEntry {
  std::vector<TResolvedFileKey> Folders;  // in FileKey order, then listing order
  TCommunityExclusions Exclusions;
  // Trace lines: refused folders, variables without a value, wildcards cut at their limit.
  std::vector<std::string> Messages;
};

// Resolves every FileKey and ExcludeKey. A FileKey folder that fails the confined-folder check
// is refused (a message names it) and the rest of the entry goes on. An exclusion that cannot
// be resolved (a variable without a value) leaves the entry with no folders at all: what it
// was meant to keep could not be told apart.
TResolvedEntry ResolveCommunityEntry(const TCommunityEntry& e, const TCommunityEnvironment& env);

}  // namespace tnx
