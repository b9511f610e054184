// Processes, listings, shortcuts, version resources, registry values and window pictures for the
// installer tests.
#include "uInstallSupport.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <zlib.h>

#include <cstdio>
#include <cwchar>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx::test {

namespace {

// CreateProcessW may write into the command line it is given.
std::vector<wchar_t> CommandBuffer(const std::string& commandLine) {
  std::wstring w = Widen(commandLine);
  std::vector<wchar_t> buf(w.begin(), w.end());
  // Copying the range w.begin() to w.end() leaves out the terminator, and CreateProcessW reads up
  // to one, so it is added by hand.
  buf.push_back(L'\0');
  return buf;
}

}  // namespace

// Runs a command to the end of its whole process tree, not just of the first process: an
// uninstaller that hands over to a copy of itself has not finished when its own process exits.
// Started and Ended tell a command that could not be launched from one that overran the timeout.
// In the second case the destructor of run ends what is still running as this function returns.
TRunResult RunTree(const std::string& commandLine, DWORD timeoutMs) {
  TRunResult r;
  TJobRun run;
  if (!run.Start(commandLine)) return r;
  r.Started = true;
  r.Ended = run.WaitAllEnded(timeoutMs, r.Code);
  return r;
}

// Terminating the job takes the remaining processes of the tree with it, so a wizard left open by
// a failed assertion does not live on into the next test. After a run that ended by itself the job
// is already empty.
TJobRun::~TJobRun() {
  if (process_) ::CloseHandle(process_);
  if (job_) {
    ::TerminateJobObject(job_, 1);
    ::CloseHandle(job_);
  }
}

bool TJobRun::Start(const std::string& commandLine) {
  job_ = ::CreateJobObjectW(nullptr, nullptr);
  if (!job_) return false;
  std::vector<wchar_t> cmd = CommandBuffer(commandLine);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // Created suspended so that the process is in the job before its first instruction runs. Were it
  // started at once, a child launched early could fall outside the job, and WaitAllEnded would not
  // count it.
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
    return false;
  ::AssignProcessToJobObject(job_, pi.hProcess);
  ::ResumeThread(pi.hThread);
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  return true;
}

// Waits for the first process and then for its descendants. The exit code comes from the first
// process alone and is stored as soon as that one ends, so code may be set even when the result is
// false because a descendant outlasted the timeout.
bool TJobRun::WaitAllEnded(DWORD timeoutMs, DWORD& code) {
  const DWORD start = ::GetTickCount();
  if (!process_ || ::WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  ::GetExitCodeProcess(process_, &code);
  // The job has no handle that signals when its last process ends: poll its count to a deadline.
  for (;;) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    if (!::QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr))
      return false;
    if (info.ActiveProcesses == 0) return true;
    // Measured from start, so both waits share one deadline: with a timeout of 180000 ms and a
    // first process that took 170000, the descendants have about 10000 left. The unsigned
    // subtraction also holds when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(50);
  }
}

TChild::~TChild() {
  Kill();
}

bool TChild::Start(const std::string& commandLine) {
  // One object holds one process at a time; starting again ends the earlier one and frees its
  // handle.
  Kill();
  std::vector<wchar_t> cmd = CommandBuffer(commandLine);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  return true;
}

// With a timeout of 0 this asks for the state without waiting. It is false for a process that
// still runs, and also when none was started or Kill has already dropped the handle, so ask before
// calling Kill.
bool TChild::WaitEnded(DWORD timeoutMs) {
  return process_ && ::WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

void TChild::Kill() {
  if (!process_) return;
  // A process that has ended by itself only needs its handle closed. One that still runs is
  // terminated and then waited for, because TerminateProcess returns before the process is gone
  // and its program file cannot be deleted until then.
  if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
  // Makes a second Kill harmless: a test may call it, then TearDown, then the destructor.
  process_ = nullptr;
}

namespace {

// Adds the tree below folder to out; folder must end in a backslash, since "*" and the names are
// appended directly. Folders are entered as "C:\Apps\" and files as path|size|time. A folder that
// cannot be opened adds nothing beyond its own entry.
void ListFilesInto(const std::wstring& folder, TListing& out) {
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW((folder + L"*").c_str(), &fd));
  if (!h) return;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.insert(Narrow(path) + "\\");
      // A junction or directory link is listed but not entered: it can point back to a folder
      // above it, and the recursion would then not end.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListFilesInto(path + L"\\", out);
    } else {
      const uint64_t size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
      const uint64_t time = (static_cast<uint64_t>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                            fd.ftLastWriteTime.dwLowDateTime;
      // Size and write time are part of the entry, so a rewritten file counts as a difference even
      // under the same name: its old entry is missing and a new one appears. No Windows file name
      // can hold '|', so the path can be cut off again at the first one.
      out.insert(Narrow(path) + "|" + std::to_string(size) + "|" + std::to_string(time));
    }
  } while (::FindNextFileW(h.Get(), &fd));
}

// Windows saves a whole branch of the registry in one call, which is what makes a listing of
// the machine's registry quick enough to take before and after every install (walking it key
// by key costs seconds under Wine). Wine writes its own text format: "[key] stamp" headers, then
// "name"=value lines, long ones continued with a trailing backslash. The stamps are left out:
// they say when a key was last written, not what it holds.
LONG SaveBranch(HKEY root, const std::string& file) {
  ::DeleteFileW(WidePath(file).c_str());
  // RegSaveKeyW refuses to write over an existing file, which is why the file is deleted first.
  return ::RegSaveKeyW(root, WidePath(file).c_str(), nullptr);
}

// Turns the saved text into entries that stand alone, by putting the key in front of its values.
// With the prefix HKLM, the line [Software\\Foo] 123 gives HKLM\Software\\Foo, and a following
// "A"="b" gives HKLM\Software\\Foo "A"="b". Backslashes inside the key stay doubled as saved, so
// text searched for in a listing must double them too.
void ListSavedBranch(const std::string& bytes, const std::string& prefix, TListing& out) {
  std::string key = prefix, pending;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t eol = bytes.find('\n', pos);
    if (eol == std::string::npos) eol = bytes.size();
    std::string line = bytes.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) {
      const size_t first = line.find_first_not_of(' ');
      line = pending + (first == std::string::npos ? std::string() : line.substr(first));
      pending.clear();
    }
    if (!line.empty() && line.back() == '\\' && line[0] != '[') {
      pending = line.substr(0, line.size() - 1);
      continue;
    }
    if (line.empty() || line[0] == ';' || line[0] == '#' || line.rfind("WINE REGISTRY", 0) == 0) continue;
    if (line[0] == '[') {
      // The last bracket is the one that closes the key, as a key name may itself contain ']'
      // while the stamp after it does not. For "[ab] 5" close is 3, and two characters are taken
      // from position 1.
      const size_t close = line.rfind(']');
      key = prefix + "\\" + line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      out.insert(key);
    } else {
      out.insert(key + " " + line);
    }
  }
}

}  // namespace

TListing ListFiles(const std::string& folder) {
  TListing out;
  ListFilesInto(Widen(IncludeTrailingBackslash(folder)), out);
  return out;
}

TListing ListRegistry() {
  TListing out;
  // Saving a branch needs the backup privilege, which an administrator holds but must enable.
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The number that stands for a privilege is local to the running system, so it is looked up by
    // name.
    if (::LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &tp.Privileges[0].Luid))
      ::AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
    ::CloseHandle(token);
  }
  // In the temp folder (Wine saves through a file beside the one named, and not on every drive);
  // gone again before any listing of the files.
  const std::string file = TempFolder() + "tnx-registry.saved";
  const struct {
    // HKEY_USERS holds the hive of the current user too, so HKEY_CURRENT_USER needs no branch of
    // its own.
    HKEY Root;
    const char* Name;
  } branches[] = {{HKEY_LOCAL_MACHINE, "HKLM"}, {HKEY_USERS, "HKU"}};
  for (const auto& b : branches) {
    const LONG rc = SaveBranch(b.Root, file);
    if (rc != ERROR_SUCCESS) {
      // A branch that cannot be saved leaves a visible entry instead of passing for an empty one.
      // For HKLM, the tests' search for the DisplayName line then fails and prevents a comparison
      // of nothing with nothing.
      out.insert(std::string(b.Name) + " (cannot be saved: error " + std::to_string(rc) + ")");
      continue;
    }
    THandle f(::CreateFileW(WidePath(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buf[65536];
    DWORD n = 0;
    while (f && ::ReadFile(f.Get(), buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    // Closed before the delete: the handle shares reading only, so the file could not be deleted
    // while it is open, and the save of the next branch needs the name free.
    f.Reset();
    ::DeleteFileW(WidePath(file).c_str());
    ListSavedBranch(bytes, b.Name, out);
  }
  return out;
}

// Entries of a that b lacks. The callers use it both ways round, after minus before for what was
// added and before minus after for what is gone; a changed file or value shows up in both.
std::vector<std::string> Minus(const TListing& a, const TListing& b) {
  std::vector<std::string> out;
  for (const std::string& s : a)
    if (!b.count(s)) out.push_back(s);
  return out;
}

namespace {

std::string ShellFolder(int csidl) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) return std::string();
  return Narrow(buf);
}

}  // namespace

std::string ProgramFilesFolder() {
  // A 32-bit process is given the 32-bit programs' folder.
  return ShellFolder(CSIDL_PROGRAM_FILES);
}

std::string CommonProgramsFolder() {
  return ShellFolder(CSIDL_COMMON_PROGRAMS);
}

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  return IncludeTrailingBackslash(Narrow(buf, n));
}

// Needs COM initialised on the calling thread, which the test suite's set-up does. The two outputs
// are written together, after both reads have succeeded, and keep their old contents when the
// result is false.
bool ReadShortcut(const std::string& link, std::string& target, std::string& arguments) {
  IShellLinkW* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
    return false;
  bool ok = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(Widen(link).c_str(), STGM_READ))) {
      wchar_t path[MAX_PATH] = {}, args[1024] = {};
      // SLGP_RAWPATH gives the target as the shortcut stores it, with environment variables left
      // unexpanded.
      if (SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
          SUCCEEDED(shellLink->GetArguments(args, 1024))) {
        target = Narrow(path);
        arguments = Narrow(args);
        ok = true;
      }
    }
    file->Release();
  }
  shellLink->Release();
  return ok;
}

std::string FileVersionOf(const std::string& path) {
  const std::wstring w = WidePath(path);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(w.c_str(), &ignored);
  if (size == 0) return std::string();
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(w.c_str(), 0, size, data.data())) return std::string();
  // Will point into data, so it is valid only as long as that buffer lives.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info) return std::string();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(info->dwFileVersionMS)),
                static_cast<unsigned long>(LOWORD(info->dwFileVersionMS)),
                static_cast<unsigned long>(HIWORD(info->dwFileVersionLS)),
                static_cast<unsigned long>(LOWORD(info->dwFileVersionLS)));
  return buf;
}

bool ReadRegString(HKEY root, const std::string& key, const std::string& name, REGSAM view, std::string& out) {
  TRegKey k;
  if (::RegOpenKeyExW(root, Widen(key).c_str(), 0, KEY_READ | view, k.Put()) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  const std::wstring wname = Widen(name);
  // An expandable string is read as it is stored, unexpanded.
  if (::RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1);
  if (::RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  out = Narrow(buf.data());
  return true;
}

// Use out only when the result is true: the type is checked after the data has been read into it.
bool ReadRegDword(HKEY root, const std::string& key, const std::string& name, REGSAM view, DWORD& out) {
  TRegKey k;
  if (::RegOpenKeyExW(root, Widen(key).c_str(), 0, KEY_READ | view, k.Put()) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof out;
  return ::RegQueryValueExW(k.Get(), Widen(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&out), &size) ==
             ERROR_SUCCESS &&
         type == REG_DWORD;
}

bool RegKeyExists(HKEY root, const std::string& key, REGSAM view) {
  TRegKey k;
  return ::RegOpenKeyExW(root, Widen(key).c_str(), 0, KEY_READ | view, k.Put()) == ERROR_SUCCESS;
}

void DeleteRegTree(HKEY root, const std::string& key, REGSAM view) {
  TRegKey k;
  if (::RegOpenKeyExW(root, Widen(key).c_str(), 0, KEY_ALL_ACCESS | view, k.Put()) != ERROR_SUCCESS) return;
  ::RegDeleteTreeW(k.Get(), nullptr);
  // An open handle would keep the deleted key alive until it is closed. The call above empties the
  // key but leaves the key itself, which the last call removes from the same view.
  k.Reset();
  ::RegDeleteKeyExW(root, Widen(key).c_str(), view, 0);
}

namespace {

// Polls for a window to a deadline: another process makes it when it is ready.
template <typename Find>
HWND WaitForWindow(Find find, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    // Looks before it checks the clock, so even a timeout of 0 gives one look.
    if (HWND w = find()) return w;
    if (::GetTickCount() - start > timeoutMs) return nullptr;
    ::Sleep(50);
  }
}

struct TFindText {
  std::wstring Start;
  bool Found = false;
};

BOOL CALLBACK FindStaticText(HWND child, LPARAM lp) {
  auto* f = reinterpret_cast<TFindText*>(lp);
  wchar_t cls[32] = {};
  ::GetClassNameW(child, cls, 32);
  // Window class names do not depend on case.
  if (_wcsicmp(cls, L"Static") == 0) {
    wchar_t text[512] = {};
    ::GetWindowTextW(child, text, 512);
    if (std::wstring(text).rfind(f->Start, 0) == 0) {
      f->Found = true;
      return FALSE;
    }
  }
  return TRUE;
}

struct TFindBox {
  std::wstring Start;
  HWND Found = nullptr;
};

// A message box is known by its text, which sits in a Static child and not in the caption, so the
// children of each visible top-level window are searched. Returning FALSE ends the enumeration at
// the first match.
BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<TFindBox*>(lp);
  if (!::IsWindowVisible(w)) return TRUE;
  TFindText t{f->Start};
  ::EnumChildWindows(w, FindStaticText, reinterpret_cast<LPARAM>(&t));
  if (t.Found) {
    f->Found = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectVisible(HWND w, LPARAM lp) {
  if (::IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

// Lets the window's own thread paint everything that is pending before it is looked at.
void Paint(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // WM_NULL does nothing in itself; its return shows that the window's thread is handling messages
  // again. The timeout keeps a hung window from hanging the test.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

}  // namespace

HWND WaitForTopWindow(const std::string& caption, DWORD timeoutMs) {
  // Some of the installer's translated captions end in a blank.
  return WaitForWindow(
      [&]() -> HWND {
        std::vector<HWND> windows;
        ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
        for (HWND w : windows)
          if (Trim(WindowText(w)) == caption) return w;
        return nullptr;
      },
      timeoutMs);
}

HWND WaitForMessageBox(const std::string& textStart, DWORD timeoutMs) {
  HWND box = WaitForWindow(
      [&]() -> HWND {
        TFindBox f{Widen(textStart)};
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&f));
        return f.Found;
      },
      timeoutMs);
  if (box) Paint(box);
  return box;
}

std::string WindowText(HWND window) {
  const int n = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  // Cut to the number of characters really copied, which drops the terminator and allows for a
  // caption that became shorter between the two calls.
  text.resize(::GetWindowTextW(window, &text[0], n + 1));
  return Narrow(text);
}

std::string VisibleWindowCaptions() {
  std::vector<HWND> windows;
  ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
  std::string out;
  for (HWND w : windows) out += "[" + WindowText(w) + "] ";
  return out;
}

bool WaitForButtonText(HWND dialog, int id, const std::string& text, DWORD timeoutMs) {
  HWND found = WaitForWindow(
      [&]() -> HWND {
        HWND b = ::GetDlgItem(dialog, id);
        // The wizard's pages share one button id, so the text is what tells that the next page has
        // come. The button is looked up afresh at each poll, and has to be enabled before it
        // counts as ready.
        return b && WindowText(b) == text && ::IsWindowEnabled(b) ? b : nullptr;
      },
      timeoutMs);
  if (found) Paint(dialog);
  return found != nullptr;
}

// Posted, not sent, so the call returns at once. The handler may open a message box, as the
// uninstaller does with its question about the user's data, and a sent message would block the
// test that has to answer it.
void ClickButton(HWND dialog, int id) {
  // As a click would: the dialog hears of it by its command message.
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

namespace {

// PNG stores its numbers with the high byte first: 320 is 0x00000140 and is written as 00 00 01
// 40.
void PutBigEndian(std::string& s, uint32_t v) {
  s += static_cast<char>(v >> 24);
  s += static_cast<char>(v >> 16);
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND
// therefore has length 0 and a checksum over its four letters.
void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBigEndian(png, static_cast<uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// Copies from the screen, so whatever covers the window is in the picture as well.
// WaitForButtonText and WaitForMessageBox have the window painted before they return, so a picture
// taken after them shows finished contents.
bool SaveWindowPng(HWND window, const std::string& path) {
  RECT rc;
  if (!::GetWindowRect(window, &rc)) return false;
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return false;
  // What the screen shows there: the window with its frame, as a person sees it.
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height puts the top row first in memory, the order in which PNG wants the rows.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    // GDI may queue the copy, so it is flushed before the pixels are read straight from memory.
    ok = ::BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY) != FALSE;
    ::GdiFlush();
    ::SelectObject(mem, old);
    if (ok) {
      // PNG rows: a filter byte, then RGB.
      std::string raw;
      // One filter byte and three bytes a pixel: a window of 320 by 200 takes 200 * 961 = 192200
      // bytes.
      raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
      const BYTE* p = static_cast<const BYTE*>(bits);
      for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x, p += 4) {
          // The bitmap holds blue, green, red and an unused byte, so the colours are taken in
          // reverse. Rows of four-byte pixels have no padding, and p can run on from one row to
          // the next.
          raw += static_cast<char>(p[2]);
          raw += static_cast<char>(p[1]);
          raw += static_cast<char>(p[0]);
        }
      }
      // The worst-case size goes in, and compress2 replaces it with the size really used, to which
      // packed is then cut.
      uLongf packedLen = compressBound(static_cast<uLong>(raw.size()));
      std::string packed(packedLen, '\0');
      ok = compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedLen, reinterpret_cast<const Bytef*>(raw.data()),
                     static_cast<uLong>(raw.size()), 6) == Z_OK;
      packed.resize(packedLen);
      if (ok) {
        // The length is given because the constructor would otherwise stop at a zero byte; for the
        // header bytes below that would lose the last three of five.
        std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
        PutBigEndian(ihdr, static_cast<uint32_t>(w));
        PutBigEndian(ihdr, static_cast<uint32_t>(h));
        ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
        PutChunk(png, "IHDR", ihdr);
        PutChunk(png, "IDAT", packed);
        PutChunk(png, "IEND", std::string());
        THandle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD n = 0;
        ok = f && ::WriteFile(f.Get(), png.data(), static_cast<DWORD>(png.size()), &n, nullptr) && n == png.size();
      }
    }
    ::DeleteObject(dib);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

namespace {

// Lists files by their path relative to the first folder, such as defines\cookies.def, so that an
// installed folder can be compared with the release. Folders get no entry, so an empty one goes
// unseen here; ListFiles does show it.
void FilesBelowInto(const std::wstring& folder, const std::string& rel, std::set<std::string>& out) {
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW((folder + L"*").c_str(), &fd));
  if (!h) return;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      FilesBelowInto(folder + name + L"\\", rel + Narrow(name) + "\\", out);
    else
      out.insert(rel + Narrow(name));
  } while (::FindNextFileW(h.Get(), &fd));
}

}  // namespace

// A folder that does not exist gives an empty set, which is what the tests expect after an
// uninstall that keeps nothing.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> out;
  FilesBelowInto(Widen(IncludeTrailingBackslash(folder)), "", out);
  return out;
}

}  // namespace tnx::test
