// The language texts' conversion to UTF-8.
#include "uTexts.h"

#include "uUnicode.h"

namespace tnx {

std::string LanguageTextToUtf8(const std::string& text, UINT codePage) { return CodePageToUtf8(text, codePage); }

}  // namespace tnx
