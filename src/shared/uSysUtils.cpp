// Thin helpers over the Windows API that every binary uses.
#include "uSysUtils.h"

#include <vector>

#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

// Asks Windows for the program's location, path attributes, local time and error texts, and
// returns them as UTF-8 strings and TDateTime values. The three path tests share one attribute
// query, which widens the path first. Dates pass either through SYSTEMTIME fields or through a
// FILETIME's 64-bit tick count. No state is kept between calls.
std::string ModuleFileName(HMODULE module) {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    // A result equal to the buffer size means the name was cut off, so only a smaller one is
    // complete; otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < buf.size()) {
      std::string path;
      // A program folder whose name has no UTF-8 form names nothing the program could open.
      if (!TryNarrow(buf.data(), n, path)) return std::string();
      // Windows gives "\\?\" for a program started by such a path; the program's own paths are
      // in the plain form, which WidePath turns back where a call needs it.
      if (StartsWith(path, "\\\\?\\UNC\\")) path = "\\" + path.substr(7);
      else if (StartsWith(path, "\\\\?\\") && path.size() > 6 && path[5] == ':') path = path.substr(4);
      return path;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramFolder() { return ExtractFilePath(ModuleFileName(nullptr)); }

static DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(WidePath(path).c_str()); }

bool FileExists(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathIsReparsePoint(const std::string& path) {
  // The query must name the link itself; with a trailing backslash Windows may answer for the
  // folder behind it.
  DWORD a = Attributes(ExcludeTrailingBackslash(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
  return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

SYSTEMTIME DateTimeToSystemTime(TDateTime dt) {
  TDateTimeParts p = DecodeDateTime(dt);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(p.year);
  st.wMonth = static_cast<WORD>(p.month);
  st.wDay = static_cast<WORD>(p.day);
  st.wHour = static_cast<WORD>(p.hour);
  st.wMinute = static_cast<WORD>(p.minute);
  st.wSecond = static_cast<WORD>(p.second);
  st.wMilliseconds = static_cast<WORD>(p.msec);
  return st;
}

TDateTime FileTimeToLocalDateTime(const FILETIME& ft) {
  FILETIME local;
  // If the shift to local time fails, the universal time is used unshifted.
  if (!::FileTimeToLocalFileTime(&ft, &local)) local = ft;
  uint64_t ticks = (static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return DateTimeFromFileTicks(ticks);
}

FILETIME LocalDateTimeToFileTime(TDateTime dt) {
  uint64_t ticks = FileTicksFromDateTime(dt);
  FILETIME local{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME utc;
  if (!::LocalFileTimeToFileTime(&local, &utc)) utc = local;
  return utc;
}

TDateTime NowDateTime() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return SystemTimeToDateTime(st);
}

std::string SysErrorMessage(DWORD code) {
  wchar_t* text = nullptr;
  // The system allocates the text and stores its address through the cast pointer, hence the
  // LocalFree below. Marks such as %1 stay as they are, since no arguments are passed.
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string r = n ? Narrow(text, n) : StrFormat("System error %lu", static_cast<unsigned long>(code));
  if (text) ::LocalFree(text);
  // System messages end in a line break, which Trim removes.
  return Trim(r);
}

}  // namespace tnx
