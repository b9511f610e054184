// Fuzzes the "profiles.ini" reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uMozProfilesIni.h"

// Parses the input bytes as they come and aborts if a returned entry's path is empty or holds a
// forward slash; text that gives no entries passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const tnx::TMozProfileEntry& e : tnx::ParseProfilesIni(text))
    if (e.path.empty() || e.path.find('/') != std::string::npos) std::abort();
  return 0;
}
