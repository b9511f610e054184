// Fuzz target: any bytes given to the language file reader, and lookups into what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uLngFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tnx::TLngFileData parsed;
  if (tnx::ParseLngFile(bytes, parsed) != tnx::TLngError::None) return 0;
  char buffer[64];
  for (const std::string& key : parsed.Keys) {
    const std::string* text = tnx::FindLngText(parsed, key);
    if (!text) __builtin_trap();  // every key the reader listed must be found again
    if (tnx::CopyLngText(*text, buffer, sizeof buffer) > static_cast<int32_t>(sizeof buffer)) __builtin_trap();
  }
  tnx::IsDefaultLanguage(parsed.LangId, 0x0413, {parsed.LangId, 0x0409});
  return 0;
}
