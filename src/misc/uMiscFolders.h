// Where things are: the system's folders by kind, installed applications, fixed drives.
#pragma once

#include <string>

namespace tnx {
namespace mlib {

// The folder of a kind of TMiscFolder without a trailing backslash; false where the system has none.
bool GetFolderPath(int kind, std::string& path);
// The install folder of an application, with a trailing backslash; false when unknown.
bool AppInstallFolder(const std::string& searchKey, const std::string& searchExe, std::string& folder);
// The roots of the fixed drives ("C:\"), joined by `sep`.
std::string FixedDrives(const std::string& sep);

}  // namespace mlib
}  // namespace tnx
