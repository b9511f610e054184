// Fuzz target of the UTF-8 checks: stepping never overruns, and valid text re-encodes to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  std::string again;
  size_t i = 0;
  while (i < s.size()) {
    size_t len;
    uint32_t cp = tnx::Utf8Decode(s, i, len);
    if (len == 0 || i + len > s.size()) __builtin_trap();
    tnx::Utf8Append(again, cp);
    i += len;
  }
  if (tnx::IsValidUtf8(s) && again != s) __builtin_trap();
  return 0;
}
