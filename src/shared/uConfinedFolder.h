// The confined-folder check: whether a resolved folder is one that cleaning rules may delete
// files from. Pure: no Windows header.
#pragma once

#include <string>
#include <vector>

namespace tnx {

enum class TConfinedVerdict {
  Ok,
  NotFull,          // not "X:\..." nor "\\server\share\...", or a "\\?\" form
  NotNormalised,    // a "." or ".." component, an empty one, or one ending in a dot or blank
  DriveRoot,        // "X:\" or "\\server\share\" itself
  ProtectedFolder,  // one of the protected folders itself (the Windows folder, the system folder)
  OutsideVariable,  // not at or below the folder its variable names
};

// `folder` is the resolved folder (trailing backslash optional; "/" counts as "\"). When the
// rule's path started with a variable, `variableFolder` is the folder that variable named and
// `folder` must lie at or below it; empty when the path started without one. `protectedFolders`
// are folders that may hold removable things below them but never be cleaned themselves (the
// Windows folder, the system folder, and on 64-bit Windows the other system folders). Letters
// A to Z compare without regard to case.
TConfinedVerdict CheckConfinedFolder(const std::string& folder, const std::string& variableFolder,
                                     const std::vector<std::string>& protectedFolders);

// The verdict as the trace line gives it ("a drive root", ...).
const char* ConfinedVerdictText(TConfinedVerdict v);

}  // namespace tnx
