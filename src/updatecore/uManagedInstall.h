// Whether this installation is managed by the MSI package: then its files are Windows
// Installer's, the next version comes as the administrator's next package, and the program's own
// updater stays off.
#pragma once

namespace tnx {

// The key below HKLM (32-bit view) the package writes: "InstalledBy"="msi", "SelfUpdate"=0.
constexpr char MANAGED_INSTALL_KEY[] = "Software\\Tarnix Pro";

// True when the package turned the program's own updates off.
bool SelfUpdateOff();

}  // namespace tnx
