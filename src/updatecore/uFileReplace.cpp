// Putting an update file into place through a temporary name and one rename.
#include "uFileReplace.h"

#include <windows.h>

#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

std::string ReplacementTempPath(const std::string& target) {
  return ExtractFilePath(target) + "~" + ExtractFileName(target) + ".new";
}

// A path whose attributes cannot be read, for whatever cause, counts as no file, the same answer a
// folder gets.
bool IsExistingFile(const std::string& path) {
  DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFileIfPresent(const std::string& path) {
  if (::DeleteFileW(WidePath(path).c_str())) return true;
  // A missing folder on the way counts as nothing to delete too; other errors, such as a file held
  // open, give false.
  DWORD err = ::GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

bool ReplaceFileFrom(const std::string& source, const std::string& target, std::string& reason) {
  const std::string folder = ExtractFilePath(target);
  // CreateDirectoryW makes one level only, so the parent must exist already. A bare file name has
  // no folder part and skips this step.
  if (!folder.empty() && !::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(folder)).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    reason = StrFormat("Cannot create the folder \"%s\". %s", folder.c_str(), SysErrorMessage(::GetLastError()).c_str());
    return false;
  }
  const std::string temp = ReplacementTempPath(target);
  const std::wstring wideTemp = WidePath(temp);
  ::SetFileAttributesW(wideTemp.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only leftover of a crash
  if (!::CopyFileW(WidePath(source).c_str(), wideTemp.c_str(), FALSE)) {
    // Read before DeleteFileW, which may overwrite the last error and so spoil the reason.
    DWORD err = ::GetLastError();
    ::DeleteFileW(wideTemp.c_str());
    reason = StrFormat("Cannot copy \"%s\" to \"%s\". %s", source.c_str(), temp.c_str(), SysErrorMessage(err).c_str());
    return false;
  }
  // Both names lie in the same folder, so this is a rename and moves no content. Write-through
  // holds the return until the move has reached the disk.
  if (!::MoveFileExW(wideTemp.c_str(), WidePath(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = ::GetLastError();
    ::DeleteFileW(wideTemp.c_str());
    reason = StrFormat("Cannot replace \"%s\". %s", target.c_str(), SysErrorMessage(err).c_str());
    return false;
  }
  return true;
}

}  // namespace tnx
