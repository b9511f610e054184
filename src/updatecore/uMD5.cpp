// MD5 message digest, written from RFC 1321: 64-byte blocks, four rounds of sixteen steps.
#include "uMD5.h"

#include <cstring>

namespace tnx {

namespace {

// T[i] = floor(2^32 * abs(sin(i + 1))), the standard's additive constants.
constexpr uint32_t T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation amounts per round, four per round repeated over its sixteen steps.
constexpr int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since a shift by 32 is undefined; the table S holds 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  // Words are built byte by byte, lowest first, so neither alignment nor the byte order of the
  // machine matters: 01 02 03 04 becomes 0x04030201.
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
           (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int k;
    // Each round reads all sixteen words in its own order. Step 17, for example, is in the second
    // round and takes word (5 * 17 + 1) % 16 = 6.
    switch (i / 16) {
      case 0: f = (b & c) | (~b & d); k = i; break;             // F
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;  // G
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;         // H
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;        // I
    }
    // The four values move on one place per step. The old d waits in t because a is still needed
    // for the sum below.
    uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + T[i] + x[k], S[i / 16][i % 4]);
    a = t;
  }
  // The block's result is added to the state it started from, which chains each block to those
  // before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(TMD5Context& ctx) {
  ctx.State[0] = 0x67452301;
  ctx.State[1] = 0xefcdab89;
  ctx.State[2] = 0x98badcfe;
  ctx.State[3] = 0x10325476;
  // The count is in bits, low word first.
  ctx.Count[0] = ctx.Count[1] = 0;
  std::memset(ctx.Buffer, 0, sizeof(ctx.Buffer));
}

void MD5Update(TMD5Context& ctx, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Bytes waiting in Buffer: after 70 bytes the count is 560 bits, and 70 & 0x3F leaves 6.
  size_t used = (ctx.Count[0] >> 3) & 0x3F;
  // Joined to 64 bits so that a carry out of the low word reaches the high one.
  uint64_t bits = (static_cast<uint64_t>(ctx.Count[1]) << 32 | ctx.Count[0]) + (static_cast<uint64_t>(size) << 3);
  ctx.Count[0] = static_cast<uint32_t>(bits);
  ctx.Count[1] = static_cast<uint32_t>(bits >> 32);
  if (used) {
    size_t take = 64 - used;
    // Too little to fill the block, so it only waits in Buffer. An exact fit goes on and is
    // transformed.
    if (size < take) {
      std::memcpy(ctx.Buffer + used, p, size);
      return;
    }
    std::memcpy(ctx.Buffer + used, p, take);
    Transform(ctx.State, ctx.Buffer);
    p += take;
    size -= take;
  }
  // Whole blocks are read straight from the caller's memory. Buffer is empty by now, so the rest,
  // under 64 bytes, goes to its start.
  for (; size >= 64; p += 64, size -= 64) Transform(ctx.State, p);
  if (size) std::memcpy(ctx.Buffer, p, size);
}

void MD5Final(TMD5Context& ctx, TMD5Digest& digest) {
  uint8_t length[8];
  // The length is saved first, because the padding goes through MD5Update and raises Count.
  for (int i = 0; i < 4; ++i) {
    length[i] = static_cast<uint8_t>(ctx.Count[0] >> (8 * i));
    length[i + 4] = static_cast<uint8_t>(ctx.Count[1] >> (8 * i));
  }
  // Pad with one 1 bit and zeros to 56 bytes mod 64, then the bit length.
  static const uint8_t padding[64] = {0x80};
  size_t used = (ctx.Count[0] >> 3) & 0x3F;
  // At least one byte is always added: 3 used bytes take 53, while 60 take 60 and run into a
  // second block.
  size_t padLen = used < 56 ? 56 - used : 120 - used;
  MD5Update(ctx, padding, padLen);
  // These 8 bytes fill the last block exactly, so this call transforms it and State is final.
  MD5Update(ctx, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[static_cast<size_t>(i * 4 + j)] = static_cast<uint8_t>(ctx.State[i] >> (8 * j));
  // The wiped context needs MD5Init before it can be used again.
  std::memset(&ctx, 0, sizeof(ctx));
}

TMD5Digest MD5Of(const void* data, size_t size) {
  TMD5Context ctx;
  MD5Init(ctx);
  MD5Update(ctx, data, size);
  TMD5Digest d;
  MD5Final(ctx, d);
  return d;
}

std::string DigestToHex(const TMD5Digest& digest) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : digest) {
    // High half first, and always two digits, so 0x0a gives "0a".
    s.push_back(hex[b >> 4]);
    s.push_back(hex[b & 0x0F]);
  }
  return s;
}

}  // namespace tnx
