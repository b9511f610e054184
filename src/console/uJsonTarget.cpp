// The JSON result's target checks and the removal of a killed run's temporary files.
#include "uJsonTarget.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Bytes read from an existing target to tell whether it is an earlier result.
constexpr DWORD kProbeBytes = 64;

// "NUL", "com1.json", "CONOUT$": Windows opens the device whatever the folder or extension.
bool IsDeviceName(const std::string& name) {
  // Cut at the first dot, so "nul.tar.gz" is tested as "NUL"; blanks before the dot are dropped,
  // so "con .txt" is found too.
  std::string base = UpperAZ(name.substr(0, name.find('.')));
  while (!base.empty() && (base.back() == ' ')) base.pop_back();
  for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (base == d) return true;
  // Exactly three letters and one digit: "LPT1" is a device here, "COM10" is not.
  return base.size() == 4 && (StartsWith(base, "COM") || StartsWith(base, "LPT")) && base[3] >= '0' && base[3] <= '9';
}

bool FullPath(const std::string& path, std::string& full) {
  std::wstring w;
  if (!TryWiden(path, w)) return false;
  // Without a buffer the call returns the size needed, its ending null included. The second call
  // returns the length without that null, so a good result is smaller than need; anything else
  // counts as failure.
  const DWORD need = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (need == 0) return false;
  std::wstring out(need, L'\0');
  const DWORD got = ::GetFullPathNameW(w.c_str(), need, &out[0], nullptr);
  return got > 0 && got < need && TryNarrow(out.c_str(), got, full);
}

}  // namespace

bool LooksLikeConsoleResult(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // The key with its brace, quotes and colon is 13 characters long. A shorter or empty text simply
  // does not match.
  return text.compare(i, 13, "{\"operation\":") == 0;
}

// Tests the path by its text and attributes first and opens the file only when those pass. The
// answer is the rest of a sentence that begins with the target.
std::string JsonTargetProblem(const std::string& target, const std::string& programFolder) {
  std::string full;
  if (!FullPath(target, full)) return "is not a path a file can have";
  const std::string name = ExtractFileName(full);
  if (StartsWith(full, "\\\\.\\") || StartsWith(full, "\\\\?\\") || name.empty() || IsDeviceName(name))
    return "names a device, not a file";
  const std::wstring wide = WidePath(full);
  const DWORD attr = ::GetFileAttributesW(wide.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return "is a folder";

  const std::string folder = LowerAZ(ExtractFilePath(full));
  // Both sides are in lower case, so the case typed does not matter. The closing backslash keeps a
  // folder "tarnix2" from passing as "tarnix".
  const std::string program = LowerAZ(IncludeTrailingBackslash(programFolder));
  if (!programFolder.empty() && StartsWith(folder, program)) {
    // A prefix test, so folders below these are refused as well, such as traces\old\.
    for (const char* own : {"defines\\", "languages\\", "updates\\", "traces\\", "saves\\"})
      if (StartsWith(folder, program + own)) return "lies in a folder of the program's own";
  }
  if (!programFolder.empty() && folder == program) {
    // Extensions matter only for a file directly in the program folder: result.json may go there,
    // result.xml may not.
    const std::string ext = LowerAZ(ExtractFileExt(name));
    for (const char* own : {".exe", ".dll", ".bin", ".xml", ".ini", ".lng", ".def", ".script"})
      if (ext == own) return "is a file of the program's own";
  }
  if (attr == INVALID_FILE_ATTRIBUTES) return std::string();  // a new file

  // Held: no other program may have it open at all, or the result would replace a file under
  // its feet (or not replace it, after the clean).
  THandle file(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION) return "is held open by another program";
    // The file is opened for writing too, so a read-only one fails here; the attribute read
    // earlier gives the clearer reason.
    if (e == ERROR_ACCESS_DENIED && (attr & FILE_ATTRIBUTE_READONLY)) return "is read-only";
    return "cannot be opened: " + SysErrorMessage(e);
  }
  std::string head(kProbeBytes, '\0');
  DWORD got = 0;
  // A failed read is treated like an empty file: head becomes empty, does not look like a result,
  // and the target is refused.
  if (!::ReadFile(file.Get(), &head[0], kProbeBytes, &got, nullptr)) got = 0;
  head.resize(got);
  if (!LooksLikeConsoleResult(head)) return "is not an earlier result of tarnixc, and is never replaced";
  return std::string();
}

int RemoveStaleTemporaries(const std::string& target) {
  std::string full;
  if (target.empty() || !FullPath(target, full)) return 0;
  const std::string folder = ExtractFilePath(full);
  const std::string prefix = ExtractFileName(full) + ".";
  WIN32_FIND_DATAW fd;
  // The mask is only a first sieve, as Windows may match it against short names too; the name is
  // therefore taken apart again below.
  TFindHandle find(::FindFirstFileW(WidePath(full + ".*.tmp~").c_str(), &fd));
  if (!find) return 0;
  std::vector<std::string> stale;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) || !StartsWith(LowerAZ(name), LowerAZ(prefix))) continue;
    // "<pid>-<n>.tmp~", both in hexadecimal, as the atomic writer names them.
    const std::string rest = name.substr(prefix.size());
    char* end = nullptr;
    // For "1a2c-3.tmp~" this reads 1a2c, process 6700, and stops at the dash. A name without
    // digits there, or with another character behind them, is not ours to delete.
    const unsigned long pid = std::strtoul(rest.c_str(), &end, 16);
    if (end == rest.c_str() || *end != '-') continue;
    char* end2 = nullptr;
    std::strtoul(end + 1, &end2, 16);
    // The second number needs at least one digit, and nothing but the ending may follow it.
    if (end2 == end + 1 || std::string(end2) != ".tmp~") continue;
    // This process may still be writing its own temporary file.
    if (pid == ::GetCurrentProcessId()) continue;
    THandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    // A process handle is signalled once the process has ended, so a timeout at zero wait means
    // that it still runs.
    if (process && ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) continue;  // its writer still runs
    stale.push_back(folder + name);
  } while (::FindNextFileW(find.Get(), &fd));
  // Closed before the deletions, so that the folder is not changed while it is being listed.
  find.Reset();
  int removed = 0;
  for (const std::string& f : stale)
    if (::DeleteFileW(WidePath(f).c_str())) ++removed;
  // Files that could not be deleted stay and are not counted.
  return removed;
}

}  // namespace tnx
