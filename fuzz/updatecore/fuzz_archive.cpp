// Fuzz target: the update archive's header reader and its stored-name rule, and MD5 over the rest.
#include <cstdlib>

#include "uArchive.h"
#include "uMD5.h"

using namespace tnx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TArchiveHeader header;
  std::string error;
  if (!ParseArchiveHeader(data, size, header, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (header.HeaderSize > size || header.HeaderSize != ARCHIVE_FIXED_SIZE + header.StoredName.size() ||
      header.ContentSize < 0 || !IsPlainFileName(header.StoredName))
    std::abort();
  // A sound name never leaves the folder it is written to.
  for (char c : header.StoredName)
    if (c == '\\' || c == '/' || c == ':') std::abort();
  if (header.StoredName == "..") std::abort();

  // The header writes back to the same bytes.
  std::string again = BuildArchiveHeader(header.StoredName, header.ContentSize, header.ContentDigest);
  if (again.size() != header.HeaderSize || again.compare(0, again.size(), reinterpret_cast<const char*>(data), again.size()) != 0)
    std::abort();
  MD5Of(data + header.HeaderSize, size - header.HeaderSize);
  return 0;
}
