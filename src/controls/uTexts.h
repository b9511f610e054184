// Texts that reach the window layer from the 8-bit language files: the one conversion the
// language layer calls, from its language's code page to the layer's UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace tnx {

// A text of a language file in code page `codePage` (CP_ACP for the system's) as UTF-8.
std::string LanguageTextToUtf8(const std::string& text, UINT codePage);

}  // namespace tnx
