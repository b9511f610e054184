// Fuzzes delete.bin's command-line parser: any text gives a path that passes its own checks, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uDeleteArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  std::string path;
  if (tnx::ParseDeleteCommandLine(line, path)) {
    if (path.empty() || path.find_first_of("*?\"") != std::string::npos || path.back() == '\\') std::abort();
  }
  return 0;
}
