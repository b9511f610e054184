// Fuzzes the community definitions' cache: any bytes given a valid header (so that the payload
// reader itself is reached past the digest) read without a crash; and what the reader makes of
// any text comes back from its cache exactly, whole and for one wanted entry, while a cache of
// another key is refused.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "uCommunityCache.h"
#include "uCommunityDefs.h"

namespace {

void Le64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const tnx::TCommunityCacheKey key{size, 7, tnx::CommunityDigest(input)};

  // The input as a payload behind a header that passes.
  std::string forged("TNXCDC02", 8);
  Le64(forged, key.Size);
  Le64(forged, key.WriteTime);
  Le64(forged, key.Digest);
  Le64(forged, tnx::CommunityDigest(input));
  forged += input;
  tnx::TCommunityDefs any;
  if (tnx::ReadCommunityCache(forged, key, nullptr, any) &&
      tnx::WriteCommunityCache(any, key) != forged)
    std::abort();  // a payload that reads is the one its definitions write

  // The input as a definitions file: its cache gives it back.
  const tnx::TCommunityDefs d = tnx::ReadCommunityDefs(input);
  const std::string cache = tnx::WriteCommunityCache(d, key);
  tnx::TCommunityDefs back;
  if (!tnx::ReadCommunityCache(cache, key, nullptr, back) || !back.Complete) std::abort();
  if (tnx::WriteCommunityCache(back, key) != cache) std::abort();
  tnx::TCommunityCacheKey other = key;
  ++other.WriteTime;
  if (tnx::ReadCommunityCache(cache, other, nullptr, back)) std::abort();
  if (!d.Entries.empty()) {
    const std::string first = d.Entries[0].Name;
    const std::function<bool(const std::string&)> wanted = [&](const std::string& n) { return n == first; };
    tnx::TCommunityDefs part;
    if (!tnx::ReadCommunityCache(cache, key, &wanted, part) || part.Entries.size() != d.Entries.size()) std::abort();
    for (size_t i = 0; i < d.Entries.size(); ++i)
      if (part.Entries[i].Name != d.Entries[i].Name || part.Entries[i].Default != d.Entries[i].Default) std::abort();
    if (part.Entries[0].FileKeys.size() != d.Entries[0].FileKeys.size()) std::abort();
  }
  return 0;
}
