// The update client's install step: extract under a staging name, check everything, then install.
#include "uUpdateInstall.h"

#include <exception>

#include "uFileReplace.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateVerify.h"

namespace tnx {

// Installs one downloaded entry after a chain of checks in which the first failure ends the
// attempt. The archive is unpacked under a staging name in the download folder, so the installed
// file stays as it was until the signature and both version checks have held. CheckedInstall runs
// the chain and reports through its out parameter; InstallEntry tests the id in front of it, turns
// exceptions into a reason and clears up after a failure. The staging name puts "~" before the
// file name and so keeps the extension, by which ReadLocalVersion picks the text reading.
std::string StagingName(int fileId) {
  return IsValidFileId(fileId) ? std::string("~") + UpdateFiles[fileId].FileName : std::string();
}

void RemoveEntryFiles(const std::string& downloadFolder, int fileId, bool extractedToo) {
  if (!IsValidFileId(fileId)) return;
  const std::string folder = IncludeTrailingBackslash(downloadFolder);
  RemoveFileIfPresent(folder + UpdateFiles[fileId].ArchiveName);
  RemoveFileIfPresent(folder + SignatureName(fileId));
  RemoveFileIfPresent(folder + StagingName(fileId));
  if (extractedToo) RemoveFileIfPresent(folder + UpdateFiles[fileId].FileName);
}

bool InstalledVersionValue(const std::string& path, int64_t& value, std::string& reason) {
  try {
    value = ReadLocalVersion(path).Value;
    return true;
  } catch (const std::exception& e) {
    // A missing text-versioned file makes ReadLocalVersion raise. Here that counts as value 0, so
    // a first install can go ahead; a file that exists but cannot be read stays an error.
    if (::GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
      value = 0;
      return true;
    }
    reason = e.what();
    return false;
  }
}

namespace {

// Needs a FileId that was already checked, since it indexes UpdateFiles directly.
bool CheckedInstall(const TInstallFolders& folders, const TUpdateRecordEx& entry, TCompression& extractor,
                    TInstallOutcome& out) {
  const int id = static_cast<int>(entry.FileId);
  const TFileInfo& info = UpdateFiles[id];
  const std::string download = IncludeTrailingBackslash(folders.DownloadFolder);
  const std::string staged = download + StagingName(id);

  TExtractRules rules;
  rules.ExpectedName = info.FileName;
  rules.OutputName = StagingName(id);
  // The smaller of the two limits applies, so the catalogue's size can lower the cap but not raise
  // it.
  rules.MaxContentSize = entry.Size < ARCHIVE_MAX_CONTENT_SIZE ? entry.Size : ARCHIVE_MAX_CONTENT_SIZE;
  if (!extractor.Decompress(download + info.ArchiveName, download, rules)) {
    out.Reason = StrFormat("The digest of %s does not match", info.ArchiveName);
    return false;
  }
  if (!VerifySignedFile(staged, info.FileName, download + SignatureName(id), folders.KeyText, out.Reason)) return false;

  // The signature covers the name and the content, not the version the catalogue claims: an
  // older signed file listed under a higher value must not get in.
  const int64_t own = ReadLocalVersion(staged).Value;
  if (own != entry.Version.Value) {
    out.Reason = StrFormat("%s carries the version value %lld, the catalogue promised %lld", info.FileName,
                           static_cast<long long>(own), static_cast<long long>(entry.Version.Value));
    return false;
  }
  const std::string target = InstalledPath(folders.ProgramFolder, id);
  int64_t installed = 0;
  if (!InstalledVersionValue(target, installed, out.Reason)) return false;
  // IsNewer asked the same when the list was made, but the installed file may have changed since.
  // Equal values fail: 7 over 7 is refused, 8 over 7 goes on.
  if (!(entry.Version.Value > installed)) {
    out.Reason = StrFormat("%s is not newer than the installed file (%lld, installed %lld)", info.FileName,
                           static_cast<long long>(entry.Version.Value), static_cast<long long>(installed));
    return false;
  }

  if (IsInstalledByUpdater(id)) {
    // Held open by the running cleaner: the file, its archive and its signature wait for the
    // updater, which checks the signature again before it copies.
    const std::string waiting = download + info.FileName;
    // A file left waiting by an earlier pass is replaced. The archive and signature stay beside it
    // because RemoveEntryFiles is not called on this path.
    if (!::MoveFileExW(WidePath(staged).c_str(), WidePath(waiting).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      out.Reason = StrFormat("Cannot move \"%s\" to \"%s\". %s", staged.c_str(), waiting.c_str(),
                             SysErrorMessage(::GetLastError()).c_str());
      return false;
    }
    out.Image = imgRestart;
    out.RestartNeeded = true;
    out.Failed = false;
    return true;
  }
  if (!ReplaceFileFrom(staged, target, out.Reason)) return false;
  RemoveEntryFiles(download, id, false);
  out.Image = imgDone;
  out.Failed = false;
  return true;
}

}  // namespace

TInstallOutcome InstallEntry(const TInstallFolders& folders, const TUpdateRecordEx& entry, TCompression& extractor) {
  TInstallOutcome out;
  if (!IsValidFileId(entry.FileId)) {
    out.Reason = StrFormat("FileId %lld is not in the update table", static_cast<long long>(entry.FileId));
    return out;
  }
  const int id = static_cast<int>(entry.FileId);
  bool ok = false;
  try {
    ok = CheckedInstall(folders, entry, extractor, out);
  } catch (const std::exception& e) {
    out.Reason = e.what();
  }
  if (!ok) {
    // Rebuilt whole so that no image or flag set before an exception survives; just the reason is
    // carried over.
    out = TInstallOutcome{imgFailed, true, false, out.Reason};
    RemoveEntryFiles(folders.DownloadFolder, id, false);
  }
  return out;
}

}  // namespace tnx
