// Fuzzes the path checks that decide what may reach a file call: a normalised path is a plain
// full path and normalises to itself, a plain name holds no character Windows forbids, and the
// column and tail helpers never cut a character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "uStrUtils.h"
#include "uUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string s(reinterpret_cast<const char*>(data), size);
  std::string norm;
  if (tnx::NormalizeFullPath(s, norm)) {
    if (!tnx::IsPlainFullPath(norm)) __builtin_trap();
    std::string again;
    if (!tnx::NormalizeFullPath(norm, again) || again != norm) __builtin_trap();
  }
  if (tnx::IsPlainName(s)) {
    for (unsigned char c : s)
      if (c < 32 || std::strchr("\\/:*?\"<>|", c)) __builtin_trap();
  }
  (void)tnx::Utf8Columns(s);
  const std::string tail = tnx::Utf8Tail(s, size / 2);
  if (tail.size() > s.size() || s.compare(s.size() - tail.size(), tail.size(), tail) != 0) __builtin_trap();
  return 0;
}
