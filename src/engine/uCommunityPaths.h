// Paths of community definitions: the folders their %...% variables name (with the 64-bit
// rules for a 32-bit program), and the expansion of "*" and "?" in folder components against
// the disk. The file system is reached through an injectable probe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tnx {

// The folders the variables stand for, without trailing backslash, empty when unknown.
struct TCommunityFolders {
  std::string LocalAppData, AppData, LocalLowAppData, ProgramData, UserProfile, Public;
  std::string Documents, Pictures, Music, Video, Temp;
  std::string WinDir, System;  // the system folder as this process names it (system32)
  std::string SystemDrive;     // "C:"
  std::string UserName;        // a name, not a folder
  // The 32-bit program folders as this process sees them, and on 64-bit Windows the native
  // ones (%ProgramW6432%, %CommonProgramW6432%); the native ones are empty on 32-bit Windows.
  std::string ProgramFiles, ProgramFilesNative, CommonFiles, CommonFilesNative;
  // A 32-bit process on 64-bit Windows: "system32" is redirected, "Sysnative" names the real one.
  bool Wow64 = false;
  // Any other variable: the process environment by default.
  std::function<bool(const std::string& name, std::string& value)> Environment;

  // The folders that rules may clean below but never themselves: the Windows folder and the
  // system folders ("Sysnative", "SysWOW64" on 64-bit Windows).
  std::vector<std::string> ProtectedFolders() const;
};

// The folders of this user and machine: known folders through the W calls, the native program
// folders and the user name from the environment, WOW64 from the process.
TCommunityFolders CommunityFoldersOfSystem();

// One expansion of a path: on 64-bit Windows %ProgramFiles% and %CommonProgramFiles% give two.
struct TExpandedPath {
  std::string Path;
  // The folder the leading variable named (the path must stay below it), empty when the
  // path did not start with a variable.
  std::string VariableFolder;
};

// Expands every %name% (names without regard to case). A variable that has no value makes
// the path unusable: false, with the name in `why`. On WOW64 a path in the system folder is
// turned into the same path below "Sysnative", the 64-bit folder the rule means.
bool ExpandCommunityVariables(const std::string& path, const TCommunityFolders& folders,
                              std::vector<TExpandedPath>& out, std::string& why);

// One entry of a folder listing.
struct TDirEntry {
  std::string Name;  // UTF-8
  uint32_t Attributes = 0;
};

// What the expansion asks of the file system.
struct TFileSystemProbe {
  // The entries of a folder (path with trailing backslash), "." and ".." left out; false when
  // it cannot be listed.
  std::function<bool(const std::string& folder, std::vector<TDirEntry>& entries)> List;
  // The attributes of a file or folder (no trailing backslash); false when it does not exist.
  std::function<bool(const std::string& path, uint32_t& attributes)> Attributes;
};
// The real file system through FindFirstFileExW and GetFileAttributesW; names that have no
// UTF-8 form, or that are no plain Windows names, are left out of listings.
TFileSystemProbe SystemFileSystemProbe();

// A probe that asks `inner` once per path and scan: listings and attributes are remembered
// (a listing answers for everything in it), and a path's folders are asked from the top down,
// so a path below a missing folder costs nothing once that folder is known (the file's rules
// name the same program folders many times over, and most programs are not installed).
// For one thread; make a new one for each scan, as the disk changes between scans.
TFileSystemProbe CachingFileSystemProbe(TFileSystemProbe inner);

struct TWildcardLimits {
  size_t MaxResults = 2048;   // paths one pattern may name
  size_t MaxListings = 4096;  // folder listings one pattern may cost
};

struct TWildcardResult {
  std::vector<std::string> Paths;
  bool Truncated = false;  // a limit was reached; Paths holds what was found before
};

// Every existing folder that a full path names, "*" and "?" allowed in any component: folders
// with a trailing backslash, in listing order. From the first wildcard component on, nothing is
// taken that is a link or junction (reparse point), literal components included, so a match
// never leads out of the tree it was written for. With `lastMayBeFile` the last component may
// also name files (DetectFile): those come without a trailing backslash.
TWildcardResult ExpandWildcards(const std::string& path, const TFileSystemProbe& fs, bool lastMayBeFile = false,
                                const TWildcardLimits& limits = TWildcardLimits());

bool HasWildcard(const std::string& s);

}  // namespace tnx
