// Detection of community entries: whether an entry is offered on this machine at all, from its
// registry keys (both views), its files, its Windows version range and the browser families.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uCommunityDefs.h"
#include "uCommunityPaths.h"

namespace tnx {

// What detection and resolution ask of the machine; every part can be replaced by a test.
struct TCommunityEnvironment {
  TCommunityFolders Folders;
  TFileSystemProbe Files;
  std::function<bool(TCommunityHive hive, const std::string& key)> KeyExists;
  TWinVersion Windows;
  TWildcardLimits Limits;

  // This machine: the user's folders, the real file system (through a caching probe: make one
  // environment per scan) and registry, the running version.
  static TCommunityEnvironment OfSystem();
};

// The running Windows version as the kernel reports it (not the compatibility answer of
// GetVersionEx, which a program without a manifest gets as 6.2 from Windows 8.1 on).
TWinVersion RunningWindowsVersion();

// Whether `v` lies within DetectOS's range; each bound compares only the parts it gives
// ("|6.3" takes 6.3.9600 too). No range: always.
bool WindowsVersionInRange(const TCommunityDetectOS& range, const TWinVersion& v);

// The user-data folders of a browser family, as paths of the format ("%LocalAppData%\..."):
// the family counts as installed when one exists.
std::vector<std::string> SpecialDetectPaths(TCommunitySpecial s);

// Whether a path of the file (variables, wildcards) names an existing file or folder.
bool CommunityPathExists(const std::string& path, const TCommunityEnvironment& env);

// Whether the entry is offered: within its Windows range, and (unless it applies everywhere)
// one of its registry keys, files or its browser family's folder exists.
bool IsCommunityEntryDetected(const TCommunityEntry& e, const TCommunityEnvironment& env);

}  // namespace tnx
