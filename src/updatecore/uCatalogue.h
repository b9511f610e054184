// The update catalogue "_tnxwul_dat.zip": a raw little-endian format (not an archive) that
// lists, per updatable file, the server's version stamp, a date, a size and change notes.
// Reading and writing it only transforms bytes; no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uVersionStamp.h"

namespace tnx {

constexpr char CATALOGUE_MAGIC[4] = {'T', 'N', 'X', 'U'};
constexpr uint32_t CATALOGUE_FORMAT_VERSION = 0x01000002;
constexpr size_t CATALOGUE_HEADER_SIZE = 24;
constexpr size_t CATALOGUE_ENTRY_SIZE = 56;  // the fixed part; the change notes follow it

// The in-memory form of one entry: the fixed 56 bytes, with `Changes` owning the notes.
struct TUpdateRecordEx {
  uint64_t Reserved = 0;  // offset 0, not read
  int64_t FileId = 0;     // index into UpdateFiles, 1..15
  int64_t Size = 0;       // shown in the Size column
  TVersionStamp Version;  // the server's file
  uint64_t Date = 0;      // FILETIME (100 ns ticks since 1601), low 32 bits stored first
  int32_t ChangesLength = 0;
  std::string Changes;    // 8-bit text, a comma-delimited list
};

// BadSignature only comes from reading a signed catalogue (uUpdateCheck.h): the publisher's
// signature beside it is missing or does not hold.
enum class TCatalogueResult { Ok, BadFormat, BadSignature };

// Called for every entry in catalogue order; it may raise, which ends the walk.
using TCatalogueEntryFn = std::function<void(TUpdateRecordEx&& entry)>;

// Checks the whole layout first: magic, format version, every entry's fixed part and notes
// within `size` bytes, ChangesLength not negative and the reserved field at offset 52 zero.
// Anything else gives BadFormat before a single entry is handed over, so a caller never shows
// rows of a catalogue it then rejects. Bytes after the last entry are ignored. `stamp` receives
// the 8 upper-case hexadecimal digits of the header's Stamp when the layout is sound.
TCatalogueResult ParseCatalogue(const uint8_t* data, size_t size, std::string& stamp, const TCatalogueEntryFn& onEntry);

// The catalogue bytes for `entries` (ChangesLength taken from Changes) and a 4-byte stamp.
std::string BuildCatalogue(const std::vector<TUpdateRecordEx>& entries, const uint8_t stamp[4]);

// Four stamp bytes from 8 hexadecimal digits (either case); false for anything else.
bool ParseStampText(const std::string& text, uint8_t stamp[4]);

}  // namespace tnx
