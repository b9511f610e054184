// The profile list of a Mozilla browser, "profiles.ini": text only, no Windows header.
#pragma once

#include <string>
#include <vector>

namespace tnx {

struct TMozProfileEntry {
  std::string name;
  std::string path;         // as written, "/" turned into "\"
  bool isRelative = false;  // path is relative to the folder of "profiles.ini"
};

// The [ProfileN] sections in file order; a section without a "Path" is no profile. Keys and
// section names compare without regard to case; blanks around names and values are dropped.
std::vector<TMozProfileEntry> ParseProfilesIni(const std::string& text);

}  // namespace tnx
