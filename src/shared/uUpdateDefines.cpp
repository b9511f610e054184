// The table of the 16 updatable files and the names derived from it.
#include "uUpdateDefines.h"

#include "uStrUtils.h"

namespace tnx {

// Ties each updatable file's number to its names and folder, and finds the number again from a
// name. A row's position is its FileId, so moving a row would change what existing update data
// refers to. The lookups give 0 for an unknown name, which IsValidFileId refuses; InstalledPath
// and SignatureName ask it before they index the table. Each folder carries its own trailing
// backslash, so the parts of a path are simply joined.
const TFileInfo UpdateFiles[UPDATE_FILE_COUNT + 1] = {
    {"", "", "", ""},
    {"tarnix.exe", "tarnix_exe.zip", "", "tarnix_exe.changes"},
    {"delete.bin", "delete_bin.zip", "", "delete_bin.changes"},
    {"update.bin", "update_bin.zip", "", "update_bin.changes"},
    {"tnxres.dll", "tnxres_dll.zip", "", "tnxres_dll.changes"},
    {"lng.dll", "lng_dll.zip", "", "lng_dll.changes"},
    {"misc.dll", "misc_dll.zip", "", "misc_dll.changes"},
    {"cookies.def", "cookies_def.zip", "defines\\", "cookies_def.changes"},
    {"extensions.def", "extensions_def.zip", "defines\\", "extensions_def.changes"},
    {"applications.script", "applications_script.zip", "defines\\", "applications_script.changes"},
    {"dutch.lng", "dutch_lng.zip", "languages\\", "dutch_lng.changes"},
    {"english.lng", "english_lng.zip", "languages\\", "english_lng.changes"},
    {"italian.lng", "italian_lng.zip", "languages\\", "italian_lng.changes"},
    {"portbr.lng", "portbr_lng.zip", "languages\\", "portbr_lng.changes"},
    {"spanish.lng", "spanish_lng.zip", "languages\\", "spanish_lng.changes"},
    {"windows.def", "windows_def.zip", "defines\\", "windows_def.changes"},
    {"programs.def", "programs_def.zip", "defines\\", "programs_def.changes"},
};

// The 64-bit parameter lets a number be tested before it is narrowed: 4294967297 is refused here,
// but cut to 32 bits it would pass as 1.
bool IsValidFileId(int64_t fileId) { return fileId >= 1 && fileId <= UPDATE_FILE_COUNT; }

bool IsInstalledByUpdater(int64_t fileId) {
  return fileId == FILEID_TARNIX_EXE || fileId == FILEID_TNXRES_DLL || fileId == FILEID_LNG_DLL ||
         fileId == FILEID_MISC_DLL;
}

const char* CatalogueNameOf(int fileId) {
  // The number's range is not checked: 15 gives the first catalogue and 16 the second, but 0 also
  // gives the first.
  return fileId <= FIRST_TABLE_FILE_COUNT ? CATALOGUE_NAME : SECOND_CATALOGUE_NAME;
}

int FileIdOfName(const std::string& fileName) {
  for (int i = 1; i <= UPDATE_FILE_COUNT; ++i)
    if (SameTextAZ(fileName, UpdateFiles[i].FileName)) return i;
  return 0;
}

int FileIdOfArchive(const std::string& archiveName) {
  for (int i = 1; i <= UPDATE_FILE_COUNT; ++i)
    if (SameTextAZ(archiveName, UpdateFiles[i].ArchiveName)) return i;
  return 0;
}

std::string InstalledPath(const std::string& programFolder, int fileId) {
  if (!IsValidFileId(fileId)) return std::string();
  // For the folder "c:\prog" and file 11 this gives "c:\prog\languages\english.lng".
  return IncludeTrailingBackslash(programFolder) + UpdateFiles[fileId].Folder + UpdateFiles[fileId].FileName;
}

std::string SignatureName(int fileId) {
  if (!IsValidFileId(fileId)) return std::string();
  return std::string(UpdateFiles[fileId].ArchiveName) + SIGNATURE_SUFFIX;
}

}  // namespace tnx
