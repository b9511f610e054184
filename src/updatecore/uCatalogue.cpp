// The update catalogue format: validation, reading and writing.
#include "uCatalogue.h"

#include <cstring>

#include "uStrUtils.h"

namespace tnx {

namespace {

// Converts the update catalogue between its bytes and TUpdateRecordEx entries. ParseCatalogue
// walks the buffer twice: the first pass proves that every length fits, the second decodes the
// entries and moves each one into the callback. BuildCatalogue writes the fields in the order of
// the E_ offsets, and ParseStampText turns text into the four stamp bytes it takes. The helpers
// work byte by byte, so the host's byte order does not matter.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// Offsets inside an entry's fixed part.
constexpr size_t E_RESERVED = 0, E_FILEID = 8, E_SIZE = 16, E_KIND = 24, E_PADDING = 28, E_VALUE = 32, E_DATE = 40,
                 E_CHANGES_LENGTH = 48, E_RESERVED2 = 52;

}  // namespace

TCatalogueResult ParseCatalogue(const uint8_t* data, size_t size, std::string& stamp, const TCatalogueEntryFn& onEntry) {
  stamp.clear();
  // The size test comes first, since memcmp and the header reads after it need those 24 bytes.
  if (size < CATALOGUE_HEADER_SIZE || std::memcmp(data, CATALOGUE_MAGIC, 4) != 0) return TCatalogueResult::BadFormat;
  if (Get32(data + 4) != CATALOGUE_FORMAT_VERSION) return TCatalogueResult::BadFormat;
  const uint32_t count = Get32(data + 8);

  // Pass 1: the layout, without trusting any length.
  size_t pos = CATALOGUE_HEADER_SIZE;
  for (uint32_t i = 0; i < count; ++i) {
    // pos never passes size, so the subtraction cannot wrap, whereas adding an unchecked length to
    // pos could. One entry with 10 bytes of notes moves pos from 24 to 80 to 90. An inflated count
    // ends at the first entry that does not fit.
    if (size - pos < CATALOGUE_ENTRY_SIZE) return TCatalogueResult::BadFormat;
    const uint8_t* e = data + pos;
    int32_t changesLength = static_cast<int32_t>(Get32(e + E_CHANGES_LENGTH));
    if (changesLength < 0 || Get32(e + E_RESERVED2) != 0) return TCatalogueResult::BadFormat;
    pos += CATALOGUE_ENTRY_SIZE;
    if (size - pos < static_cast<size_t>(changesLength)) return TCatalogueResult::BadFormat;
    pos += static_cast<size_t>(changesLength);
  }

  static const char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < 4; ++i) {
    // The high half of each byte comes first: 0x1A becomes "1A". The stamp stays empty when pass 1
    // fails.
    stamp.push_back(hex[data[12 + i] >> 4]);
    stamp.push_back(hex[data[12 + i] & 0x0F]);
  }

  // Pass 2: hand over every entry.
  pos = CATALOGUE_HEADER_SIZE;
  // This loop has no bounds checks of its own; it must advance pos exactly as pass 1 did.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + pos;
    TUpdateRecordEx r;
    r.Reserved = Get64(e + E_RESERVED);
    r.FileId = static_cast<int64_t>(Get64(e + E_FILEID));
    r.Size = static_cast<int64_t>(Get64(e + E_SIZE));
    r.Version.Kind = static_cast<int32_t>(Get32(e + E_KIND));
    r.Version.Padding = static_cast<int32_t>(Get32(e + E_PADDING));
    r.Version.Value = static_cast<int64_t>(Get64(e + E_VALUE));
    r.Date = Get64(e + E_DATE);
    r.ChangesLength = static_cast<int32_t>(Get32(e + E_CHANGES_LENGTH));
    pos += CATALOGUE_ENTRY_SIZE;
    r.Changes.assign(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(r.ChangesLength));
    pos += static_cast<size_t>(r.ChangesLength);
    // Without a callback the walk still reports whether the layout is sound.
    if (onEntry) onEntry(std::move(r));
  }
  return TCatalogueResult::Ok;
}

std::string BuildCatalogue(const std::vector<TUpdateRecordEx>& entries, const uint8_t stamp[4]) {
  std::string out(CATALOGUE_MAGIC, 4);
  Put32(out, CATALOGUE_FORMAT_VERSION);
  Put32(out, static_cast<uint32_t>(entries.size()));
  out.append(reinterpret_cast<const char*>(stamp), 4);
  // These 8 zero bytes fill the header up to its 24; ParseCatalogue does not look at them.
  Put64(out, 0);
  for (const TUpdateRecordEx& r : entries) {
    Put64(out, r.Reserved);
    Put64(out, static_cast<uint64_t>(r.FileId));
    Put64(out, static_cast<uint64_t>(r.Size));
    Put32(out, static_cast<uint32_t>(r.Version.Kind));
    // The padding is written as zero whatever the record holds, so it does not survive reading and
    // writing back.
    Put32(out, 0);
    Put64(out, static_cast<uint64_t>(r.Version.Value));
    Put64(out, r.Date);
    Put32(out, static_cast<uint32_t>(r.Changes.size()));
    Put32(out, 0);
    out += r.Changes;
  }
  return out;
}

bool ParseStampText(const std::string& text, uint8_t stamp[4]) {
  if (text.size() != 8) return false;
  for (int i = 0; i < 8; ++i) {
    char c = text[static_cast<size_t>(i)];
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) return false;
    // An even digit sets the whole byte and the odd one adds the low half: "1A" gives 0x10, then
    // 0x1A. A bad digit later in the text leaves the earlier bytes already changed.
    if (i % 2 == 0)
      stamp[i / 2] = static_cast<uint8_t>(v << 4);
    else
      stamp[i / 2] = static_cast<uint8_t>(stamp[i / 2] | v);
  }
  return true;
}

}  // namespace tnx
