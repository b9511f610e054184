// Locations no rule may clean: one table of protected places (the Windows folder, boot files,
// the program's own folder, programs under the program-files folders, the user hives, the
// system's registry hives) with its closed list of exceptions, and the tests the scan and the
// clean ask of every folder, object and registry key. No option, script or community rule
// changes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uDelimited.h"

namespace tnx {

class TMask;

// The folders the table is laid over, each a full path with its backslash (any case).
struct TProtectedFolders {
  std::string Windows;        // "C:\Windows\"; empty when unknown
  std::string ProgramFolder;  // the program's own folder; empty when unknown
  TStringList ProgramFiles;   // "C:\Program Files\", "C:\Program Files (x86)\", ...
};

// The table over one machine's folders. Every test takes a full path in UTF-8 ("C:\a\b.txt",
// "\\?\C:\a", "C:/a/b"); letters A to Z compare without regard to case, "/" counts as "\",
// repeated backslashes as one, "." and ".." are resolved, and the dots and blanks that Windows
// drops at the end of a name are dropped. The tests are pure: no disk access (a short-name form
// is resolved by the caller, see LongPathForCheck).
class TProtectedLocations {
 public:
  explicit TProtectedLocations(const TProtectedFolders& folders);
  ~TProtectedLocations();
  TProtectedLocations(TProtectedLocations&&) noexcept;
  TProtectedLocations& operator=(TProtectedLocations&&) noexcept;

  // The table over this machine: the Windows folder and the program-files folders as the system
  // names them, and `programFolder`.
  static TProtectedLocations OfSystem(const std::string& programFolder);

  // Whether the object at `utf8Path` lies in a protected place that no exception opens; the
  // reason ("the Windows folder") in `reason` when it does. A path that ends in a backslash is
  // a folder: the lines that protect files by their names (programs, hives, boot files) leave
  // it. A path that is no full path is protected too: nothing can tell where it leads.
  bool IsProtectedPath(const std::string& utf8Path, std::string* reason) const;
  // Whether nothing at or below `folder` may ever be cleaned: the folder is protected and no
  // exception lies at or below it (the drivers folder; not the Windows folder, whose Temp may
  // be cleaned). A rule on such a folder is refused as a whole.
  bool IsProtectedTree(const std::string& folder, std::string* reason) const;

  // Whether a registry key ("HKLM\SYSTEM\CurrentControlSet", "HKEY_LOCAL_MACHINE\SAM") lies in
  // HKLM\SYSTEM, HKLM\SAM or HKLM\SECURITY, at any depth, or in HKEY_CURRENT_CONFIG, which is a
  // view of HKLM\SYSTEM. Hive names long or short, any case.
  static bool IsProtectedRegistryKey(const std::string& key, std::string* reason);

 private:
  struct TPlace;
  std::vector<TPlace> places_;
};

// The path with short-name components ("PROGRA~1") replaced by their long names, for a path
// that has a "~" and exists at least in part; else the path as it is.
std::string LongPathForCheck(const std::string& path);

}  // namespace tnx
