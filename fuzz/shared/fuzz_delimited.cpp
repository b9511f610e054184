// Fuzzes the delimited-list parser: no crash, and what JoinDelimited writes reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uDelimited.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char sep = (data[0] & 1) ? ',' : '|';
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tnx::TStringList fields = tnx::ParseDelimited(text, sep);
  // Fields never hold a NUL, so the joined text reads back to the same fields.
  std::string joined = tnx::JoinDelimited(fields, sep);
  if (tnx::ParseDelimited(joined, sep) != fields) std::abort();
  return 0;
}
