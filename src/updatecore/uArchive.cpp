// The update archive's header: reading, the stored-name rule and writing.
#include "uArchive.h"

#include <cstring>

#include "uStrUtils.h"

namespace tnx {

// Converts between the fixed little-endian layout of an archive header and a TArchiveHeader.
// ParseArchiveHeader has ReadStoredNameLength bound the name length first, uses that length to
// find the fields behind the name, and accepts the result only if IsPlainFileName does.
// BuildArchiveHeader writes the same field order but does not check the name it is given. No state
// is kept between calls.
static uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

static void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool ReadStoredNameLength(const uint8_t* data, size_t size, int64_t& length, std::string& error) {
  if (size < ARCHIVE_NAME_LENGTH_SIZE) {
    error = "The archive header ends early";
    return false;
  }
  length = static_cast<int64_t>(Get64(data));
  // The unsigned field is read as signed, so a value with its top bit set turns negative and is
  // refused here too.
  if (length < 0 || length > ARCHIVE_MAX_NAME_LENGTH) {
    error = StrFormat("Range check error: stored name length %lld", static_cast<long long>(length));
    return false;
  }
  return true;
}

bool ParseArchiveHeader(const uint8_t* data, size_t size, TArchiveHeader& header, std::string& error) {
  int64_t nameLength = 0;
  if (!ReadStoredNameLength(data, size, nameLength, error)) return false;
  // Neither subtraction can wrap: size is at least 8 by now, and the first test stops a name
  // longer than the rest. A 5-byte name needs 8 + 5 + 24 = 37 bytes.
  if (static_cast<uint64_t>(nameLength) > size - ARCHIVE_NAME_LENGTH_SIZE ||
      size - ARCHIVE_NAME_LENGTH_SIZE - static_cast<size_t>(nameLength) < ARCHIVE_FIXED_SIZE - ARCHIVE_NAME_LENGTH_SIZE) {
    error = "The archive header ends early";
    return false;
  }
  const size_t n = static_cast<size_t>(nameLength);
  header.StoredName.assign(reinterpret_cast<const char*>(data + 8), n);
  header.ContentSize = static_cast<int64_t>(Get64(data + 8 + n));
  std::memcpy(header.ContentDigest.data(), data + 16 + n, 16);
  header.HeaderSize = ARCHIVE_FIXED_SIZE + n;
  // The header is already filled in when this or the name test fails, so callers must ignore it on
  // false.
  if (header.ContentSize < 0) {
    error = StrFormat("Invalid content size %lld", static_cast<long long>(header.ContentSize));
    return false;
  }
  if (!IsPlainFileName(header.StoredName)) {
    error = "The archive's stored name is not a plain file name";
    return false;
  }
  return true;
}

// Only the part before the first dot counts, less its trailing blanks: "NUL.tar.gz" gives "nul"
// and "com1 .txt" gives "com1", both refused.
static bool IsDeviceName(const std::string& name) {
  // Windows opens a device for these names, with or without an extension.
  std::string base = LowerAZ(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* d : devices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '0' &&
      base[3] <= '9')
    return true;
  return false;
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

std::string BuildArchiveHeader(const std::string& name, int64_t contentSize, const TMD5Digest& digest) {
  std::string out;
  Put64(out, name.size());
  out += name;
  Put64(out, static_cast<uint64_t>(contentSize));
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return out;
}

}  // namespace tnx
