// The update client's view of the installed files: their version stamps, whether a catalogue
// entry is newer, the catalogue read from a file, and the texts of the Date column.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "uCatalogue.h"
#include "uVersionStamp.h"

namespace tnx {

// The stamp of an installed file: its version resource when it has one; else, for ".lng",
// ".def" and ".script", the first line's text version (raising EUpdateError when the file
// cannot be read); else its last-write time. Anything unreadable gives Value 0.
TVersionStamp ReadLocalVersion(const std::string& path);

// Whether the entry's value is greater than that of the installed file it names
// (programFolder + Folder + FileName), as signed 64-bit numbers; the kinds are not compared.
// Raises EUpdateError for a FileId outside 1..15.
bool IsNewer(const TUpdateRecordEx& entry, const std::string& programFolder);

// Loads and checks a downloaded catalogue and hands each entry that IsNewer accepts to
// `onAccepted` at once, in catalogue order. BadFormat for a catalogue that is malformed
// anywhere, with nothing handed over. An EUpdateError (a FileId outside the table, a missing
// text-versioned file, a catalogue file that cannot be read) ends the walk; the entries
// accepted before it have been handed over.
TCatalogueResult ReadCatalogue(const std::string& path, const std::string& programFolder, std::string& stamp,
                               const TCatalogueEntryFn& onAccepted);

// The Date column: the user's short date format and long time format, without the time when
// the value falls exactly on midnight; no time-zone conversion. Empty when the value is beyond
// what the system can show.
std::string FormatFileDate(const FILETIME& date);
std::string FormatFileDate(uint64_t date);

// The whole content of a file; raises EUpdateError with the system's reason when it cannot be read.
std::string LoadFileBytes(const std::string& path);

}  // namespace tnx
