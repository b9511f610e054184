// Fuzzes the cookie definitions and both cookie file formats. The input's first line holds the
// definitions (split at "|"), the rest is the cookie file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uCookieDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nl = input.find('\n');
  std::string head = input.substr(0, nl), text = nl == std::string::npos ? std::string() : input.substr(nl + 1);
  tnx::TStringList lines;
  size_t i = 0;
  while (i <= head.size()) {
    size_t e = head.find('|', i);
    if (e == std::string::npos) e = head.size();
    lines.push_back(head.substr(i, e - i));
    i = e + 1;
  }
  tnx::TCookieDefs defs(lines);
  tnx::IECookieTextMatches(text, defs);
  int64_t count = 0, bytes = 0, removed = 0;
  tnx::NetscapeListedStats(text, defs, count, bytes);
  std::string kept = tnx::NetscapeWithout(text, defs, false, removed);
  // What is removed is exactly what was counted, and removing never adds bytes.
  if (removed != count || kept.size() + static_cast<size_t>(bytes) != text.size()) std::abort();
  std::string none = tnx::NetscapeWithout(kept, defs, false, removed);
  if (removed != 0 || none != kept) std::abort();
  // Erase all takes every cookie but the kept ones, and never a kept one.
  const std::string all = tnx::NetscapeWithout(text, defs, true, removed);
  for (const tnx::TNetscapeLine& l : tnx::ParseNetscapeCookies(all))
    if (l.cookie && !defs.Keeps(l.host)) std::abort();
  return 0;
}
