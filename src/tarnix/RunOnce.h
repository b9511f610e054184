// The single-instance guard of the windowed cleaner: the named mutexes "Global\<name>.Running"
// and "<name>.Running".
#pragma once

#include <string>

#include "uHandles.h"

namespace tnx {

constexpr const char* PROGRAM_MUTEX_NAME = "TarnixPro";

// No handle when a mutex of the global or of the local name can be opened (another copy runs);
// else a new unowned mutex under the global name, or under the local name where the global
// namespace is refused (no handle when both fail). The caller holds it for the program's life.
// A copy that creates its mutex between the test and the creation is not detected.
THandle RunOnce(const std::string& name);

// True when no mutex of that name can be opened.
bool MutexFree(const std::string& name);

}  // namespace tnx
