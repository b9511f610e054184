// The update client's view of the installed files: their version stamps, whether a catalogue
// entry is newer, the catalogue read from a file, and the texts of the Date column. Paths are
// UTF-8.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "uFileIO.h"

#include "uCatalogue.h"
#include "uVersionStamp.h"

namespace tnx {

// The stamp of an installed file: its version resource when it has one; else, for ".lng",
// ".def" and ".script", the first line's text version (raising EUpdateError when the file
// cannot be read); else its last-write time. Anything unreadable gives Value 0.
TVersionStamp ReadLocalVersion(const std::string& path);

// Whether the entry's value is greater than that of the installed file it names
// (programFolder + Folder + FileName), as signed 64-bit numbers; the kinds are not compared.
// Raises EUpdateError for a FileId outside 1..16.
bool IsNewer(const TUpdateRecordEx& entry, const std::string& programFolder);

// Called with the FileId of an entry this client's table does not have (a file of a later
// version): the entry is skipped and the walk goes on.
using TUnknownFileIdFn = std::function<void(int64_t fileId)>;

// Loads and checks a downloaded catalogue and hands each entry that IsNewer accepts to
// `onAccepted` at once, in catalogue order. BadFormat for a catalogue that is malformed
// anywhere or larger than CATALOGUE_MAX_SIZE, with nothing handed over. An entry whose FileId
// lies outside the table is skipped and given to `onUnknown`. An EUpdateError (a missing
// text-versioned file, a catalogue file that cannot be read) ends the walk; the entries
// accepted before it have been handed over.
TCatalogueResult ReadCatalogue(const std::string& path, const std::string& programFolder, std::string& stamp,
                               const TCatalogueEntryFn& onAccepted, const TUnknownFileIdFn& onUnknown = nullptr);

// The catalogue as the update dialog reads it: its bytes (at most CATALOGUE_MAX_SIZE) are
// checked against the publisher's signature in `signaturePath` under `keyText` before any entry
// is looked at, and then read as ReadCatalogue reads them, from the same bytes. BadSignature,
// with nothing handed over, for a missing, malformed or foreign signature; `reason` (when
// given) says what failed. A file named SECOND_CATALOGUE_NAME is checked as published under
// that name, any other as CATALOGUE_NAME: neither catalogue's signature holds for the other.
TCatalogueResult ReadSignedCatalogue(const std::string& cataloguePath, const std::string& signaturePath,
                                     const std::string& programFolder, const std::string& keyText, std::string& stamp,
                                     const TCatalogueEntryFn& onAccepted, std::string* reason = nullptr,
                                     const TUnknownFileIdFn& onUnknown = nullptr);

// The Date column (UTF-8): the user's short date format and long time format, without the time
// when the value falls exactly on midnight; no time-zone conversion. Empty when the value is
// beyond what the system can show.
std::string FormatFileDate(const FILETIME& date);
std::string FormatFileDate(uint64_t date);

// The largest catalogue this client reads; a real one is a few kilobytes.
constexpr uint64_t CATALOGUE_MAX_SIZE = 1024 * 1024;
// The largest text-versioned file whose first line is read for its version.
constexpr uint64_t TEXT_VERSIONED_MAX_SIZE = 64ull * 1024 * 1024;

// Raised by LoadFileBytes for a file past its limit.
class EFileTooLarge : public EUpdateError {
 public:
  using EUpdateError::EUpdateError;
};

// The whole content of a file (through the shared reader, ReadWholeFile); raises EUpdateError
// with the system's reason when it cannot be read, or EFileTooLarge when it holds more than
// maxSize bytes.
std::string LoadFileBytes(const std::string& path, uint64_t maxSize = MAX_READ_FILE_BYTES);

}  // namespace tnx
