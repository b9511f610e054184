// Whole-file text reading and safe rewriting.
#include "uDefFiles.h"

#include <windows.h>

#include <algorithm>

#include "uHandles.h"
#include "uIniFile.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

namespace tnx {

namespace {

[[noreturn]] void RaiseFileError(const char* what, const std::string& path, DWORD code) {
  throw EFileError(StrFormat("Cannot %s file \"%s\". ", what, path.c_str()) + SysErrorMessage(code));
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  THandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) RaiseFileError("open", path, ::GetLastError());
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.Get(), &size)) RaiseFileError("read", path, ::GetLastError());
  // Definition files and scripts are small; anything near the address space is not one of them.
  if (size.QuadPart > 256LL * 1024 * 1024) RaiseFileError("read", path, ERROR_FILE_TOO_LARGE);
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < text.size()) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
    if (!::ReadFile(file.Get(), &text[done], want, &got, nullptr)) RaiseFileError("read", path, ::GetLastError());
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  text.resize(done);
  return text;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp~";
  {
    THandle file(::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseFileError("create", temp, ::GetLastError());
    DWORD written = 0;
    if (!::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(file.Get())) {
      DWORD code = ::GetLastError();
      file.Reset();
      ::DeleteFileA(temp.c_str());
      RaiseFileError("write", temp, code);
    }
  }
  if (!::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = ::GetLastError();
    ::DeleteFileA(temp.c_str());
    RaiseFileError("replace", path, code);
  }
}

TStringList LoadLines(const std::string& path) { return SplitLines(ReadTextFile(path)); }

}  // namespace tnx
