// The single-instance guard of the windowed cleaner: named mutexes "Global\<name>.Running" and
// "<name>.Running", and the test whether such a copy runs (which the console asks before a clean).
#pragma once

#include <string>

#include "uHandles.h"

namespace tnx {

// The name both mutexes are built from.
constexpr const char* PROGRAM_MUTEX_NAME = "TarnixPro";

// No handle when a mutex of the global or the local name can be opened (another copy runs);
// else a new unowned mutex under the global name, or under the local name where the global
// namespace is refused (no handle when both fail). The caller holds it for the program's life.
// A copy that creates its mutex between the test and the creation is not detected.
THandle RunOnce(const std::string& name);

// True when no mutex of that name can be opened.
bool MutexFree(const std::string& name);

// Whether the windowed cleaner runs: one of its two mutexes exists.
bool WindowRunning(const std::string& name = PROGRAM_MUTEX_NAME);

}  // namespace tnx
