// For the engine's tests: misc.dll binding, trace read-back, files and their times.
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

// Supplies what engine tests need around them: the bound library, a trace log that can be read
// back, and files with chosen ages. A trace query reads the log file again and parses it into
// level and text, so it sees what has reached the file by then. Destroying the trace object also
// removes its file. The folder helpers return an empty string when the system gives no folder.
bool BindMisc() {
  // The static runs the load on the first call only; later calls return the same result, a failure
  // included.
  static const bool bound = LoadMisc(ProgramFolder() + "misc.dll") == TMiscLoadResult::Ok;
  return bound;
}

TTestTrace::TTestTrace(const std::string& suffix) {
  // The process id in the name keeps test programs running side by side from writing to one file.
  trace_ = std::make_unique<TTrace>(ModuleFileName(), LVL_DEBUG, true, "traces", suffix + "-" + ProcessTag(), 0);
  file_ = trace_->FileName();
}

TTestTrace::~TTestTrace() {
  // The name is fetched while the log object still exists, because the deletion comes after it is
  // gone.
  file_ = trace_->FileName();
  // The log is destroyed before the deletion, as Windows can refuse to delete a file that is still
  // open.
  trace_.reset();
  ::DeleteFileW(WidePath(file_).c_str());
}

std::vector<TTraceLine> TraceLinesOf(const std::string& file) {
  std::vector<TTraceLine> lines;
  std::string bytes;
  DWORD error = 0;
  ReadWholeFile(file, MAX_READ_FILE_BYTES, bytes, error);
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "[06] 134502.123   [00000A1C] text"
    if (line.size() < 29 || line[0] != '[' || line[3] != ']' || line[18] != '[' || line[27] != ']') continue;
    // The level is the two digits at 1 and 2. The bracket closes at 27 and a space follows, so the
    // text starts at 29; a line of exactly 29 characters gives an empty text.
    lines.push_back({std::atoi(line.substr(1, 2).c_str()), line.substr(29)});
  }
  return lines;
}

std::vector<TTestTrace::TLine> TTestTrace::Lines() { return TraceLinesOf(trace_->FileName()); }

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
  // Positions count parsed lines, not lines of the file, so a result plus one can be passed back
  // as from to search onwards.
  for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i].Text == text) return static_cast<int>(i);
  return -1;
}

void WriteFile(const std::string& path, const std::string& content) {
  MakeDirs(ExtractFilePath(path));
  WriteAll(path, content);  // a file the fixture could not make fails the test that wanted it
}

void SetAgeHours(const std::string& path, double accessedHoursAgo, double writtenHoursAgo) {
  const DWORD attrs = ::GetFileAttributesW(WidePath(path).c_str());
  // CreateFileW opens a directory only with backup semantics, so folders can be aged too.
  const DWORD flags = (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
                          ? FILE_FLAG_BACKUP_SEMANTICS
                          : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const TDateTime now = NowDateTime();
  // Hours become days: 12 hours ago is now minus 0.5.
  FILETIME accessed = LocalDateTimeToFileTime(now - accessedHoursAgo / 24.0);
  FILETIME written = LocalDateTimeToFileTime(now - writtenHoursAgo / 24.0);
  ::SetFileTime(h, &written, &accessed, &written);
  ::CloseHandle(h);
}

std::string ProcessTag() { return std::to_string(::GetCurrentProcessId()); }

std::string Folder(TMiscFolder kind) {
  std::string p;
  // Lower-cased so that it compares equal to item folders, which are held in lower case.
  return misc::GetFolder(kind, p) ? LowerAZ(IncludeTrailingBackslash(p)) : std::string();
}

std::string HistoryFolder() {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return std::string();
  return IncludeTrailingBackslash(Narrow(buf));
}

}  // namespace test
}  // namespace tnx
