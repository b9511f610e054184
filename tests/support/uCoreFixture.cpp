// For the engine's tests: misc.dll binding, trace read-back and file and registry fixtures.
#include "uCoreFixture.h"

#include <shlobj.h>

#include <fstream>
#include <sstream>

#include "uDateTime.h"
#include "uMiscLoad.h"
#include "uFileIO.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace test {

bool BindMisc() {
  static const bool bound = LoadMisc(ProgramFolder() + "misc.dll") == TMiscLoadResult::Ok;
  return bound;
}

TTestTrace::TTestTrace(const std::string& suffix) {
  trace_ = std::make_unique<TTrace>(ModuleFileName(), LVL_DEBUG, true, "traces", suffix + "-" + ProcessTag(), 0);
  file_ = trace_->FileName();
}

TTestTrace::~TTestTrace() {
  file_ = trace_->FileName();
  trace_.reset();
  ::DeleteFileW(WidePath(file_).c_str());
}

std::vector<TTestTrace::TLine> TTestTrace::Lines() {
  std::vector<TLine> lines;
  std::string bytes;
  DWORD error = 0;
  ReadFileBytes(trace_->FileName(), bytes, error);
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "[06] 134502.123   [00000A1C] text"
    if (line.size() < 29 || line[0] != '[' || line[3] != ']' || line[18] != '[' || line[27] != ']') continue;
    lines.push_back({std::atoi(line.substr(1, 2).c_str()), line.substr(29)});
  }
  return lines;
}

std::vector<std::string> TTestTrace::Texts() {
  std::vector<std::string> texts;
  for (const TLine& l : Lines()) texts.push_back(l.Text);
  return texts;
}

bool TTestTrace::Has(int level, const std::string& text) {
  for (const TLine& l : Lines())
    if (l.Level == level && l.Text == text) return true;
  return false;
}

bool TTestTrace::HasText(const std::string& text) {
  for (const TLine& l : Lines())
    if (l.Text == text) return true;
  return false;
}

int TTestTrace::IndexOf(const std::string& text, int from) {
  std::vector<TLine> lines = Lines();
  for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i].Text == text) return static_cast<int>(i);
  return -1;
}

void MakeDirs(const std::string& folder) {
  std::string path = ExcludeTrailingBackslash(folder);
  if (path.empty() || DirectoryExists(path)) return;
  MakeDirs(ExtractFilePath(path));
  ::CreateDirectoryW(WidePath(path).c_str(), nullptr);
}

void WriteFile(const std::string& path, const std::string& content) {
  MakeDirs(ExtractFilePath(path));
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr);
  ::CloseHandle(h);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  const DWORD attrs = ::GetFileAttributesW(WidePath(ExcludeTrailingBackslash(dir)).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return;
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(WidePath(dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = Narrow(fd.cFileName);
        if (name == "." || name == "..") continue;
        const std::wstring path = WidePath(dir + name);
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          RemoveTree(dir + name);
        } else {
          ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          if (!::DeleteFileW(path.c_str())) ::RemoveDirectoryW(path.c_str());
        }
      } while (::FindNextFileW(h, &fd));
      ::FindClose(h);
    }
  }
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(dir)).c_str());
}

void SetAgeHours(const std::string& path, double accessedHoursAgo, double writtenHoursAgo) {
  const DWORD attrs = ::GetFileAttributesW(WidePath(path).c_str());
  const DWORD flags = (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
                          ? FILE_FLAG_BACKUP_SEMANTICS
                          : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const TDateTime now = NowDateTime();
  FILETIME accessed = LocalDateTimeToFileTime(now - accessedHoursAgo / 24.0);
  FILETIME written = LocalDateTimeToFileTime(now - writtenHoursAgo / 24.0);
  ::SetFileTime(h, &written, &accessed, &written);
  ::CloseHandle(h);
}

std::string ProcessTag() { return std::to_string(::GetCurrentProcessId()); }

TTempDir::TTempDir(const std::string& name) {
  path_ = LowerAZ("c:\\tnx-core\\" + name + "-" + ProcessTag() + "\\");
  RemoveTree(path_);
  MakeDirs(path_);
}

TTempDir::~TTempDir() {
  RemoveTree(path_);
  ::RemoveDirectoryA("c:\\tnx-core");  // only once the last test folder of any program is gone
}

TTempKey::TTempKey(HKEY root, const std::string& path) : root_(root), path_(path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
    ::RegCloseKey(key);
}

TTempKey::~TTempKey() {
  ::RegDeleteTreeA(root_, path_.c_str());
  ::RegDeleteKeyA(root_, path_.c_str());
}

void TTempKey::Set(const std::string& name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(key);
}

void TTempKey::SetString(const std::string& name, const std::string& value) {
  Set(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TTempKey::SetDword(const std::string& name, DWORD value) { Set(name, REG_DWORD, &value, sizeof value); }

std::string Folder(TMiscFolder kind) {
  std::string p;
  return misc::GetFolder(kind, p) ? LowerAZ(IncludeTrailingBackslash(p)) : std::string();
}

std::string HistoryFolder() {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return std::string();
  return IncludeTrailingBackslash(Narrow(buf));
}

}  // namespace test
}  // namespace tnx
