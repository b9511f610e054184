// Fuzzes the ".dbx" header reader.
#include <cstddef>
#include <cstdint>

#include "uDbxHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t count = 0;
  tnx::DbxMessageCount(data, size, count);
  return 0;
}
