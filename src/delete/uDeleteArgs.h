// The command line of delete.bin: the program name, then one path (quoted when it holds blanks).
// Text only (UTF-8), no Windows header.
#pragma once

#include <string>

namespace tnx {

// The path of `commandLine`; false when there is none, when more follows it, or when it is no
// full path of one file ("c:\..." or "\\server\share\...", no wildcards, no trailing backslash).
bool ParseDeleteCommandLine(const std::string& commandLine, std::string& path);

}  // namespace tnx
