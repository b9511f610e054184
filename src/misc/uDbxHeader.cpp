// The file header of an Outlook Express ".dbx" store.
#include "uDbxHeader.h"

namespace tnx {

static uint32_t Word(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool DbxMessageCount(const unsigned char* data, size_t size, uint32_t& count) {
  count = 0;
  if (!data || size < DBX_HEADER_SIZE) return false;
  if (Word(data) != DBX_SIGNATURE || Word(data + 4) != DBX_KIND_MESSAGES) return false;
  count = Word(data + DBX_COUNT_OFFSET);
  return true;
}

}  // namespace tnx
