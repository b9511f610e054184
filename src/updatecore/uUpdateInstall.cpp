// The update client's extraction step: digest and signature both hold, or nothing is kept.
#include "uUpdateInstall.h"

#include <windows.h>

#include "uStrUtils.h"
#include "uUpdateDefines.h"
#include "uUpdateSign.h"

namespace tnx {

bool ExtractUpdate(TCompression& extractor, const std::string& downloadFolder, int fileId, const std::string& keyText,
                   std::string& reason) {
  if (!IsValidFileId(fileId)) {
    reason = StrFormat("FileId %d is not in the update table", fileId);
    return false;
  }
  const TFileInfo& info = UpdateFiles[fileId];
  const std::string folder = IncludeTrailingBackslash(downloadFolder);
  if (!extractor.Decompress(folder + info.ArchiveName, folder)) {
    reason = StrFormat("The digest of %s does not match", info.ArchiveName);
    return false;
  }
  const std::string expected = folder + info.FileName;
  if (!SameTextAZ(extractor.OutputPath(), expected)) {
    ::DeleteFileA(extractor.OutputPath().c_str());
    reason = StrFormat("%s holds %s, not %s", info.ArchiveName, ExtractFileName(extractor.OutputPath()).c_str(),
                       info.FileName);
    return false;
  }
  if (!VerifyUpdateFile(expected, fileId, folder + SignatureName(fileId), keyText, reason)) {
    ::DeleteFileA(expected.c_str());
    return false;
  }
  return true;
}

bool ExtractUpdate(TCompression& extractor, const std::string& downloadFolder, int fileId, std::string& reason) {
  return ExtractUpdate(extractor, downloadFolder, fileId, TrustedUpdateKey(), reason);
}

}  // namespace tnx
