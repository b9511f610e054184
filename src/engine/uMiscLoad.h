// Binding of the system-services library: loads "misc.dll" from the program folder, checks the
// version word of its table, and unloads it at exit.
#pragma once

#include <string>

#include "IMisc.h"

namespace tnx {

enum class TMiscLoadResult { Ok, NotLoaded, BadVersion };

// The two fatal start-up texts; both are shown with the caption "Fatal error" and the error icon.
extern const char* const MISC_ERR_NOT_LOADED;   // "Unable to load misc.dll library. ..."
extern const char* const MISC_ERR_BAD_VERSION;  // "Invalid misc.dll interface library. ..."
extern const char* const MISC_ERR_CAPTION;      // "Fatal error"

// Loads the library by its full path (never through the search path) and binds its table.
// An empty `path` means ProgramFolder() + "misc.dll".
TMiscLoadResult LoadMisc(const std::string& path = std::string());
// Unloads the library; the table is gone afterwards.
void UnloadMisc();
// The bound table, or nullptr before LoadMisc succeeded.
const IMisc* MiscTable();

// The fatal text of a failed load (MISC_ERR_NOT_LOADED or MISC_ERR_BAD_VERSION); null for Ok.
// The start-up reports the result; each program shows the text its own way.
const char* MiscLoadFailureText(TMiscLoadResult result);

}  // namespace tnx
