// The compact cache of the community definitions: what the reader made of the file, in bytes
// that load without parsing, kept beside the file and keyed by its size, write time and digest.
// Pure: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "uCommunityDefs.h"

namespace tnx {

// What the cache was made from. Any of the three changed: the cache is for another file.
struct TCommunityCacheKey {
  uint64_t Size = 0;
  uint64_t WriteTime = 0;
  uint64_t Digest = 0;  // CommunityDigest of the file's bytes
};

// A 64-bit digest of the bytes, for telling a changed file or a damaged cache from the one the
// cache was made of (not against anyone who means it: the file is the user's own). Four lanes of
// 32-bit multiplications, 16 bytes a step: the start of every run digests the whole file, and a
// byte at a time in 64 bits cost a 32-bit process about 10 ms for 2 MB.
uint64_t CommunityDigest(const char* bytes, size_t size);
inline uint64_t CommunityDigest(const std::string& bytes) { return CommunityDigest(bytes.data(), bytes.size()); }

// The cache's bytes for `defs` read from the file of `key`.
std::string WriteCommunityCache(const TCommunityDefs& defs, const TCommunityCacheKey& key);

// The definitions back from a cache made for `key`. False, with `out` emptied, when the bytes
// are of another key, another format or damaged in any way. With `wanted`, an entry whose name
// it refuses keeps only its name, line, groups and default flag (its rules are never read, and
// `out.Complete` is false): what a run needs of the entries it does not clean.
bool ReadCommunityCache(const std::string& bytes, const TCommunityCacheKey& key,
                        const std::function<bool(const std::string&)>* wanted, TCommunityDefs& out);

}  // namespace tnx
