// Fuzzes delete.bin's command-line parser and the long-path form: any text gives a path that
// passes its own checks, or none, and never a write past a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "uDeleteArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes a character, as the wide command line holds them; a terminator at the end.
  std::vector<wchar_t> line;
  for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  line.push_back(0);
  // A small buffer too, so that the limit is reached.
  for (size_t capacity : {size_t(16), tnx::DELETE_PATH_CAPACITY}) {
    std::vector<wchar_t> path(capacity);
    if (!tnx::ParseDeleteCommandLine(line.data(), path.data(), capacity)) {
      if (path[0] != 0) std::abort();
      continue;
    }
    size_t n = 0;
    while (path[n]) {
      const wchar_t c = path[n];
      if (c == L'*' || c == L'?' || c == L'"') std::abort();
      if (++n >= capacity) std::abort();
    }
    if (n == 0 || path[n - 1] == L'\\') std::abort();
    std::vector<wchar_t> wide(capacity + 8);
    if (tnx::LongPathForm(path.data(), wide.data(), wide.size())) {
      size_t m = 0;
      while (wide[m])
        if (++m >= wide.size()) std::abort();
    }
  }
  return 0;
}
