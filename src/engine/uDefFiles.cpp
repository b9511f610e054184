// Whole-file text reading and safe rewriting.
#include "uDefFiles.h"

#include <windows.h>

#include "uFileIO.h"
#include "uIniFile.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Being noreturn, it lets callers go on after the check as if the operation had succeeded. The
// system's text for the code follows the path.
[[noreturn]] void RaiseFileError(const char* what, const std::string& path, DWORD code) {
  throw EFileError(StrFormat("Cannot %s file \"%s\". ", what, path.c_str()) + SysErrorMessage(code));
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  // A file over the size limit is reported as "Cannot read", any other failure as "Cannot open".
  if (!ReadWholeFile(path, MAX_READ_FILE_BYTES, bytes, error)) RaiseFileError(error == ERROR_FILE_TOO_LARGE ? "read" : "open", path, error);
  return bytes;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  TAtomicFile file(path);
  if (!file.Open()) RaiseFileError("create", path, file.Error());
  // The short circuit keeps a failed Write from being committed over the old file.
  if (!file.Write(text) || !file.Commit()) RaiseFileError("write", path, file.Error());
}

TStringList LoadLines(const std::string& path) { return SplitLines(TextFileToUtf8(ReadTextFile(path))); }

}  // namespace tnx
