// The update archive's header: the system's own single-file container (despite its ".zip"
// name), a stored name, the content size and the content's MD5, then one zlib stream.
// Reading it only transforms bytes; no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "uMD5.h"

namespace tnx {

struct TArchiveHeader {
  std::string StoredName;
  int64_t ContentSize = 0;
  TMD5Digest ContentDigest{};
  size_t HeaderSize = 0;  // 32 + the stored name's length: where the zlib stream starts
};

constexpr size_t ARCHIVE_NAME_LENGTH_SIZE = 8;  // the StoredNameLength field
constexpr size_t ARCHIVE_FIXED_SIZE = 32;       // every field but the stored name
constexpr int64_t ARCHIVE_MAX_NAME_LENGTH = 0x7FFFFFFF;

// The StoredNameLength field of the first 8 bytes; false with the reason when there are fewer
// or the length lies outside 0..2^31-1.
bool ReadStoredNameLength(const uint8_t* data, size_t size, int64_t& length, std::string& error);

// The whole header from the archive's first bytes. False with the reason when the bytes end
// before the header does, a length is out of range, ContentSize is negative or the stored name
// is not a plain file name.
bool ParseArchiveHeader(const uint8_t* data, size_t size, TArchiveHeader& header, std::string& error);

// A name that can only mean a file directly inside the destination folder: not empty, no drive
// or stream colon, no "\" or "/", not "." or "..", no control or wildcard characters, no
// trailing dot or blank, no device name ("nul", "com1.txt") and at most 255 characters.
bool IsPlainFileName(const std::string& name);

// The header bytes for a file of `name`, `contentSize` bytes and `digest` (the zlib stream follows).
std::string BuildArchiveHeader(const std::string& name, int64_t contentSize, const TMD5Digest& digest);

}  // namespace tnx
