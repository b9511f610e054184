// The trace log: file naming, header and footer, level filter, day roll-over and old-file purge.
// The files are UTF-8, as every path and name in the lines is.
#include "uTrace.h"

#include <algorithm>

#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

TTrace* Trace = nullptr;

namespace {

const char* const kLevelNames[] = {"LVL_NONE", "LVL_EXCEPT", "LVL_ERROR", "LVL_WARNING",
                                   "LVL_INFO", "LVL_NOTICE", "LVL_DEBUG", "LVL_TRASH"};

// The header's and footer's rule: 80 times the » sign, in UTF-8.
std::string Rule() {
  std::string r;
  for (int i = 0; i < 80; ++i) r += "\xC2\xBB";
  return r;
}
const std::string kRule = Rule();
const char kLineEnd[] = "\r\n";

std::string DateStamp(const SYSTEMTIME& st) { return StrFormat("%.4u%.2u%.2u", st.wYear, st.wMonth, st.wDay); }

std::string LocaleDate(const SYSTEMTIME& st) {
  wchar_t buf[128];
  int n = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128);
  return n > 0 ? Narrow(buf, static_cast<size_t>(n - 1)) : std::string();
}

std::string LocaleTime(const SYSTEMTIME& st) {
  wchar_t buf[128];
  int n = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, 128);
  return n > 0 ? Narrow(buf, static_cast<size_t>(n - 1)) : std::string();
}

}  // namespace

std::string LevelName(int32_t level) {
  if (level < LVL_NONE || level > LVL_TRASH) return std::string();
  return kLevelNames[level];
}

std::string FileVersionText(const std::string& file) {
  DWORD dummy = 0;
  const std::wstring wide = WidePath(file);
  DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &dummy);
  if (size > 0) {
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (::GetFileVersionInfoW(wide.c_str(), 0, size, data.data()) &&
        ::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) && info &&
        len >= sizeof(VS_FIXEDFILEINFO)) {
      return StrFormat("%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                       HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    }
  }
  return "?.?.?.?";
}

TTrace::TTrace(const std::string& programFile, int32_t level, bool perRunFile, const std::string& folderName,
               const std::string& suffix, int32_t retention)
    : TTrace(programFile, level, perRunFile, folderName, suffix, retention, nullptr) {}

TTrace::TTrace(const std::string& programFile, int32_t level, bool perRunFile, const std::string& folderName,
               const std::string& suffix, int32_t retention, HMODULE module, TClock clock)
    : perRunFile_(perRunFile),
      level_(level >= LVL_NONE && level <= LVL_TRASH ? level : LVL_NONE),
      module_(module),
      programFile_(programFile),
      folderName_(folderName),
      suffix_(suffix),
      clock_(std::move(clock)) {
  MakeFileName();
  SetRetention(retention);  // purges the old files; writes nothing, no file is open yet
}

TTrace::~TTrace() { Stop(); }

SYSTEMTIME TTrace::Now() const {
  if (clock_) return clock_();
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return st;
}

void TTrace::MakeFileName() {
  if (ExtractFilePath(programFile_).empty()) programFile_ = ModuleFileName(module_);
  const std::string folder = ExtractFilePath(programFile_) + folderName_ + "\\";
  const SYSTEMTIME st = Now();
  std::string stamp = DateStamp(st);
  if (perRunFile_)
    stamp += StrFormat("-%.2u%.2u%.2u-%.3u", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  if (!suffix_.empty()) stamp += "-" + suffix_;
  fileName_ = folder + ChangeFileExt(ExtractFileName(programFile_), "") + "." + stamp + ".txt";
  dayStamp_ = DateStamp(st);
  // One level only: a missing program folder is not made up here; the file's creation then fails.
  if (!DirectoryExists(folder)) ::CreateDirectoryW(WidePath(folder).c_str(), nullptr);
}

bool TTrace::IsSameDay() const { return DateStamp(Now()) == dayStamp_; }

void TTrace::Log(int32_t level, const std::string& message) {
  const int32_t current = GetLevel();
  if (current == LVL_NONE || current < level) return;
  const SYSTEMTIME st = Now();
  const std::string line =
      StrFormat("[%.2d] %.2u%.2u%.2u.%.3u   [%.8lX] ", static_cast<int>(level), st.wHour, st.wMinute, st.wSecond,
                st.wMilliseconds, static_cast<unsigned long>(::GetCurrentThreadId())) +
      message;
  // Never wait behind another writer: one retry after 1 ms, then the line is dropped.
  if (!lock_.TryEnter()) {
    ::Sleep(1);
    if (!lock_.TryEnter()) return;
  }
  WriteLines({line});
  lock_.Leave();
}

void TTrace::LogRaw(const std::string& text) {
  if (!lock_.TryEnter()) return;
  if (stream_) WriteLines({text});
  lock_.Leave();
}

void TTrace::SetLevel(int32_t level) {
  int32_t stored;
  {
    TLockGuard guard(lock_);
    // The header names levels 0..7 only; anything else is taken as construction takes it.
    level_ = level >= LVL_NONE && level <= LVL_TRASH ? level : LVL_NONE;
    stored = level_;
  }
  LogRaw(StrFormat("Level: %d", static_cast<int>(stored)));
}

int32_t TTrace::GetLevel() { return level_.load(); }

void TTrace::SetRetention(int32_t count) {
  TLockGuard guard(lock_);
  retention_ = std::clamp<int32_t>(count, 0, MaxRetention);
  LogRaw(StrFormat("Retention #: %d", static_cast<int>(retention_)));
  PurgeOldFiles();
}

void TTrace::Stop() {
  TLockGuard guard(lock_);
  if (!started_) return;
  started_ = !WriteFooter();
}

std::string TTrace::FileName() const {
  TLockGuard guard(lock_);
  return fileName_;
}

std::string TTrace::DayStamp() const {
  TLockGuard guard(lock_);
  return dayStamp_;
}

int32_t TTrace::Retention() const {
  TLockGuard guard(lock_);
  return retention_;
}

bool TTrace::Started() const {
  TLockGuard guard(lock_);
  return started_;
}

// Runs under the lock. A file that cannot be made or written gives false and is tried again by
// the next write; nothing is reported (there is nowhere to report it to).
bool TTrace::WriteLines(const std::vector<std::string>& lines) {
  if (!IsSameDay()) {
    if (stream_) WriteFooter();
    MakeFileName();
    started_ = false;
  }
  if (!started_ && !WriteHeader()) return false;
  return AppendLines(lines);
}

// One seek to the end and one write, no buffering: the file is complete up to the last line
// even when the program ends abnormally.
bool TTrace::AppendLines(const std::vector<std::string>& lines) {
  if (!stream_) return false;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kLineEnd;
  if (::SetFilePointer(stream_.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
    return false;
  DWORD written = 0;
  return ::WriteFile(stream_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// Others may read the log while it is open, but not write to it; an existing file is appended to.
// A file of its own run is new: when another run (started in the same millisecond) or an older
// one holds the name, the next free one of "name_2.txt", "name_3.txt"... is taken, which also
// sorts after it for the purge.
bool TTrace::OpenFile() {
  if (perRunFile_ && fileName_ != ownFile_) {
    const std::string stem = fileName_.substr(0, fileName_.size() - 4);  // without ".txt"
    for (int n = 1; n <= 100; ++n) {
      const std::string name = n == 1 ? fileName_ : stem + StrFormat("_%d", n) + ".txt";
      stream_.Reset(::CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (stream_) {
        fileName_ = ownFile_ = name;
        return true;
      }
      const DWORD e = ::GetLastError();
      if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS && e != ERROR_SHARING_VIOLATION) return false;
    }
    return false;
  }
  stream_.Reset(::CreateFileW(WidePath(fileName_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return stream_.Valid();
}

bool TTrace::WriteHeader() {
  if (!stream_ && !OpenFile()) return false;
  const std::string header[] = {
      kRule,
      ExtractFileName(programFile_) + ", v" + FileVersionText(programFile_),
      StrFormat("LOG Level: %d [", static_cast<int>(level_.load())) + LevelName(level_.load()) + "]",
      Banner("LOG Start: "),
      "",
  };
  started_ = AppendLines({std::begin(header), std::end(header)});
  return started_;
}

bool TTrace::WriteFooter() {
  AppendLines({"", Banner("LOG End: "), kRule});
  stream_.Reset();
  return true;
}

std::string TTrace::Banner(const char* label) const {
  const SYSTEMTIME st = Now();
  return label + LocaleDate(st) + " - " + LocaleTime(st);
}

void TTrace::PurgeOldFiles() {
  if (retention_ == 0) return;
  const std::string folder = ExtractFilePath(fileName_);
  const std::string name = ExtractFileName(fileName_);
  // The base name and its dot: the files of "tarnixc.exe" ("tarnixc.<stamp>.txt") share the
  // folder with those of "tarnix.exe" and are not this program's to count or delete.
  const std::string prefix = LowerAZ(name.substr(0, name.find('.'))) + ".";
  std::vector<std::string> files;
  WIN32_FIND_DATAW fd;
  TFindHandle find(::FindFirstFileW(WidePath(folder + prefix + "*.txt").c_str(), &fd));
  if (!find) return;
  do {
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    // The system's mask also matches 8.3 names ("*.txt" finds "a.txtx"): check the long name.
    std::string found;
    if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), found)) continue;
    const std::string lower = LowerAZ(found);
    if (!StartsWith(lower, prefix) || !EndsWith(lower, ".txt") || lower.size() <= prefix.size() + 4) continue;
    files.push_back(folder + found);
  } while (::FindNextFileW(find.Get(), &fd));
  if (files.size() <= static_cast<size_t>(retention_)) return;
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return LowerAZ(a) < LowerAZ(b); });
  const size_t excess = files.size() - static_cast<size_t>(retention_);
  for (size_t i = 0; i < excess; ++i) ::DeleteFileW(WidePath(files[i]).c_str());  // a failure is ignored
}

}  // namespace tnx
