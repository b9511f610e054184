// MD5 message digest (RFC 1321), used only to detect damaged update downloads. No Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tnx {

using TMD5Digest = std::array<uint8_t, 16>;

// 88 bytes: chaining words A, B, C, D, the bit count (low word first) and the block buffer.
struct TMD5Context {
  uint32_t State[4];
  uint32_t Count[2];
  uint8_t Buffer[64];
};
static_assert(sizeof(TMD5Context) == 88, "the MD5 context is 88 bytes");

void MD5Init(TMD5Context& ctx);
void MD5Update(TMD5Context& ctx, const void* data, size_t size);
// Writes the digest and zeroes the context.
void MD5Final(TMD5Context& ctx, TMD5Digest& digest);

TMD5Digest MD5Of(const void* data, size_t size);
// 32 lower-case hexadecimal digits.
std::string DigestToHex(const TMD5Digest& digest);

}  // namespace tnx
