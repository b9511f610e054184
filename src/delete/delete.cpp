// delete.bin: removes one file that another program may hold open. Started with one quoted path;
// exits DELETE_GONE (1) only when the file no longer exists, another code otherwise. Windowless.
// The command line is taken as Unicode and the path handed to the wide calls, long ones too.
// Plain wide buffers and Win32 calls only: nothing of the C++ library is linked in.
#include <windows.h>

#include "uCheckedOpen.h"
#include "uDeleteArgs.h"
#include "uHandles.h"

using namespace tnx;

namespace {

// Exit codes: 1 is the one the cleaner relies on.
constexpr int DELETE_GONE = 1;
constexpr int DELETE_BAD_ARGS = 2;
constexpr int DELETE_NOT_FOUND = 3;   // nothing was there to delete
constexpr int DELETE_NOT_A_FILE = 4;  // a folder: not ours to remove
constexpr int DELETE_FAILED = 5;      // Windows refuses (held without delete sharing, no right)
constexpr int DELETE_PENDING = 6;     // deleted, but a holder keeps the name until it closes
constexpr int DELETE_CHANGED = 7;     // a link, or a path that leads to another file: not removed

// The cleaner waits 2500 ms for us from the moment it creates the process; we give up waiting a
// little before that so that it always gets our own answer.
constexpr DWORD WAIT_BUDGET_MS = 2000;

// The parsed path and its long-path form; taken from the heap: zeroed arrays of this size would
// be stored in the file as data.
constexpr size_t WIDE_CAPACITY = DELETE_PATH_CAPACITY + 8;

// The milliseconds since the process was created: a loaded machine may take a while to start
// us, and the cleaner's wait runs from the creation on. The tick count measures from here on,
// so that a change of the clock cannot stretch the wait.
class TBudget {
 public:
  TBudget() : start_(::GetTickCount()) {
    FILETIME created, exited, kernel, user, now;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG c = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const ULONGLONG n = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    if (n > c) {
      const ULONGLONG late = (n - c) / 10000;
      start_ -= static_cast<DWORD>(late < WAIT_BUDGET_MS ? late : WAIT_BUDGET_MS);
    }
  }
  // What is left of the budget, 0 once it is used up.
  DWORD Left() const {
    const DWORD spent = ::GetTickCount() - start_;
    return spent >= WAIT_BUDGET_MS ? 0 : WAIT_BUDGET_MS - spent;
  }

 private:
  DWORD start_;
};

bool Gone(const wchar_t* path) {
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD e = ::GetLastError();
  // A name that is only pending deletion answers "access denied": it still exists.
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// A file deleted while another program holds it open with delete sharing keeps its name until
// the last handle closes. Waits for the name to go, woken by the folder's change notification.
bool WaitUntilGone(wchar_t* path, const TBudget& budget) {
  TChangeNotification change;
  // The folder: the path up to its last backslash, which stays in place.
  size_t cut = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == L'\\') cut = i + 1;
  if (cut > 0) {
    const wchar_t kept = path[cut];
    path[cut] = 0;
    change.Reset(::FindFirstChangeNotificationW(path, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    path[cut] = kept;
  }
  for (;;) {
    if (Gone(path)) return true;
    const DWORD left = budget.Left();
    if (left == 0) return false;
    if (change) {
      // The notification may come before the holder's handle is really closed, and some file
      // systems never signal: a short upper bound keeps rechecking.
      if (::WaitForSingleObject(change.Get(), left < 100 ? left : 100) == WAIT_OBJECT_0)
        ::FindNextChangeNotification(change.Get());
    } else {
      ::Sleep(left < 50 ? left : 50);
    }
  }
}

int Run(wchar_t* path, const TBudget& budget) {
  const DWORD attr = ::GetFileAttributesW(path);
  if (attr == INVALID_FILE_ATTRIBUTES) return Gone(path) ? DELETE_NOT_FOUND : DELETE_FAILED;
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) && !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return DELETE_NOT_A_FILE;
  // Removed through a handle opened without following links, and only while the handle's final
  // path is the path given: never the target of a link, never another file that a short name
  // or a link on the way leads to.
  THandle h;
  switch (OpenChecked(path, nullptr, false, REMOVE_ACCESS, h)) {
    case TCheck::Same:
      break;
    case TCheck::Gone:
      return DELETE_NOT_FOUND;
    case TCheck::Changed:
      return DELETE_CHANGED;
    default:
      return Gone(path) ? DELETE_GONE : DELETE_FAILED;
  }
  if (!RemoveThrough(h.Get())) return Gone(path) ? DELETE_GONE : DELETE_FAILED;
  h.Reset();  // the removal takes effect as the handle closes
  return WaitUntilGone(path, budget) ? DELETE_GONE : DELETE_PENDING;
}

// The "\\?\" form of a full path of any length, in place: a device name ("AUX.tmp") is then the
// file, never the device. False when the buffer cannot take the prefix.
bool AlwaysLong(wchar_t* path, size_t capacity) {
  if (path[0] == L'\\' && path[1] == L'\\' && path[2] == L'?' && path[3] == L'\\') return true;
  size_t n = 0;
  while (path[n]) ++n;
  const bool unc = n >= 3 && path[0] == L'\\' && path[1] == L'\\';
  const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  const size_t p = unc ? 7 : 4;
  const size_t skip = unc ? 1 : 0;  // "\\server" keeps one backslash after "\\?\UNC"
  if (n + p - skip + 1 > capacity) return false;
  for (size_t i = n + 1; i-- > skip;) path[i + p - skip] = path[i];
  for (size_t i = 0; i < p; ++i) path[i] = prefix[i];
  for (size_t i = p; path[i]; ++i)
    if (path[i] == L'/') path[i] = L'\\';
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const TBudget budget;
  // No error boxes of the system for a missing drive or a broken medium: nobody would see them.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  auto* path = static_cast<wchar_t*>(
      ::HeapAlloc(::GetProcessHeap(), 0, (DELETE_PATH_CAPACITY + WIDE_CAPACITY) * sizeof(wchar_t)));
  if (!path) return DELETE_FAILED;
  wchar_t* wide = path + DELETE_PATH_CAPACITY;
  if (!ParseDeleteCommandLine(::GetCommandLineW(), path, DELETE_PATH_CAPACITY) ||
      !LongPathForm(path, wide, WIDE_CAPACITY) || !AlwaysLong(wide, WIDE_CAPACITY))
    return DELETE_BAD_ARGS;
  return Run(wide, budget);  // the process's end frees the buffer
}
