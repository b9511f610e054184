// The update client's install step for one downloaded catalogue entry: its archive is extracted
// under a name no loader or updater takes, and the file is kept only when every check holds:
// the stored name is the table's, the content fits the entry's size, the digest matches, the
// publisher's signature verifies, and the file's own version stamp is the one the catalogue
// promised and is newer than the installed file's. Then it is installed at once, or left in the
// download folder for the updater when the running cleaner holds it open. Whatever fails leaves
// the installed file untouched and nothing of the entry in the download folder.
#pragma once

#include <cstdint>
#include <string>

#include "uCatalogue.h"
#include "uCompress.h"

namespace tnx {

// Row state images of the update list, by index in its image list.
enum TUpdateImage : int {
  imgNone = -1,
  imgFailed = 0,
  imgDone = 1,         // downloaded, or installed
  imgRestart = 2,      // left for the updater after a restart
  imgDownloading = 3,
  imgUnpackFirst = 4,  // 4 to 7: the frames of the unpacking animation
  imgUnpackLast = 7,
};

struct TInstallFolders {
  std::string ProgramFolder;   // with trailing backslash
  std::string DownloadFolder;  // program folder + "updates\", with trailing backslash
  std::string KeyText;         // the key the publisher's signatures are checked against
};

struct TInstallOutcome {
  int Image = imgFailed;       // imgDone, imgRestart or imgFailed
  bool Failed = true;          // the pass then ends with its error text
  bool RestartNeeded = false;  // the file waits in the download folder for the updater
  std::string Reason;          // why it failed, for the trace log
};

// The name an archive is extracted under before its checks hold ("~english.lng"): it keeps the
// file's extension (the text version is read by it) and is no table file name.
std::string StagingName(int fileId);

// Installs table file entry.FileId from downloadFolder + ArchiveName and its signature.
// `extractor` carries the caller's progress handler. Never raises.
TInstallOutcome InstallEntry(const TInstallFolders& folders, const TUpdateRecordEx& entry, TCompression& extractor);

// The version value of an installed file for the "newer" rule: a file that is not there counts
// as nothing installed (0); one that is there but cannot be read fails with the reason.
bool InstalledVersionValue(const std::string& path, int64_t& value, std::string& reason);

// Removes what an entry leaves in the download folder: its archive, its signature and its
// staged file; with `extractedToo`, the extracted file waiting for the updater as well.
void RemoveEntryFiles(const std::string& downloadFolder, int fileId, bool extractedToo);

}  // namespace tnx
