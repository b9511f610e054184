// The table of the 16 updatable files, identical in the cleaner and the updater program; update
// data names a file by its 1-based number in this table (its FileId).
#pragma once

#include <cstdint>
#include <string>

namespace tnx {

struct TFileInfo {
  const char* FileName;     // name of the installed file
  const char* ArchiveName;  // its update archive, on the server and in "updates\"
  const char* Folder;       // subfolder of the program folder: "", "defines\" or "languages\"
  const char* ChangesName;  // its change-notes file; only the publishing tool reads it
};

constexpr int UPDATE_FILE_COUNT = 16;
// The files of the first table (1..15), which every installed client knows: a client of that
// table stops reading a catalogue at the first id beyond it, so the catalogue it reads lists
// these alone, and every later file is listed in the second catalogue, which only clients of
// a longer table read.
constexpr int FIRST_TABLE_FILE_COUNT = 15;

// Indexed 1..16 by FileId; row 0 is empty and never a valid id.
extern const TFileInfo UpdateFiles[UPDATE_FILE_COUNT + 1];

// FileIds of the files the running cleaner holds open (its program file and three libraries):
// the client leaves them in the download folder and the updater program installs them.
constexpr int FILEID_TARNIX_EXE = 1;
constexpr int FILEID_TNXRES_DLL = 4;
constexpr int FILEID_LNG_DLL = 5;
constexpr int FILEID_MISC_DLL = 6;

bool IsValidFileId(int64_t fileId);
bool IsInstalledByUpdater(int64_t fileId);

// The FileId of a table file by its FileName or ArchiveName (letters A to Z in either case), or 0.
int FileIdOfName(const std::string& fileName);
int FileIdOfArchive(const std::string& archiveName);

// The installed location of table file `fileId`: programFolder + Folder + FileName.
std::string InstalledPath(const std::string& programFolder, int fileId);

// The publisher's signature of a table file travels beside its archive under this name
// ("english_lng.zip.sig"), on the server and in the download folder.
std::string SignatureName(int fileId);
constexpr const char* SIGNATURE_SUFFIX = ".sig";

// The catalogue's file name on the server and in the download folder.
constexpr const char* CATALOGUE_NAME = "_tnxwul_dat.zip";
// The second catalogue, in the same format: the files beyond the first table.
constexpr const char* SECOND_CATALOGUE_NAME = "_tnxwul2_dat.zip";
// The catalogue that lists a file: CATALOGUE_NAME up to the first table's end, else the second.
const char* CatalogueNameOf(int fileId);

}  // namespace tnx
