// delete.bin: removes one file that another program may hold open. Started with one quoted path;
// exits DELETE_GONE (1) only when the file no longer exists, another code otherwise. Windowless.
// The command line is taken as Unicode and the path handed to the wide calls, long ones too.
#include <windows.h>

#include <string>

#include "uDeleteArgs.h"
#include "uHandles.h"
#include "uUnicode.h"

using namespace tnx;

namespace {

// Exit codes: 1 is the one the cleaner relies on.
constexpr int DELETE_GONE = 1;
constexpr int DELETE_BAD_ARGS = 2;
constexpr int DELETE_NOT_FOUND = 3;   // nothing was there to delete
constexpr int DELETE_NOT_A_FILE = 4;  // a folder: not ours to remove
constexpr int DELETE_FAILED = 5;      // Windows refuses (held without delete sharing, no right)
constexpr int DELETE_PENDING = 6;     // deleted, but a holder keeps the name until it closes

// The cleaner waits 2500 ms for us; we give up waiting a little before that so that it always
// gets our own answer.
constexpr DWORD WAIT_BUDGET_MS = 2000;

bool Gone(const std::string& path) {
  if (::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  DWORD e = ::GetLastError();
  // A name that is only pending deletion answers "access denied": it still exists.
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// A file deleted while another program holds it open with delete sharing keeps its name until
// the last handle closes. Waits for the name to go, woken by the folder's change notification.
bool WaitUntilGone(const std::string& path, DWORD startTick) {
  std::string folder = path.substr(0, path.find_last_of('\\') + 1);
  THandle change;
  HANDLE n = ::FindFirstChangeNotificationW(WidePath(folder).c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  if (n != INVALID_HANDLE_VALUE) change.Reset(n);
  for (;;) {
    if (Gone(path)) return true;
    DWORD spent = ::GetTickCount() - startTick;
    if (spent >= WAIT_BUDGET_MS) return false;
    DWORD left = WAIT_BUDGET_MS - spent;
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

int Run(const std::string& path) {
  DWORD start = ::GetTickCount();
  const std::wstring wide = WidePath(path);
  DWORD attr = ::GetFileAttributesW(wide.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return Gone(path) ? DELETE_NOT_FOUND : DELETE_FAILED;
  // A link is removed itself: DeleteFile never follows it. A folder is not a file.
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) && !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return DELETE_NOT_A_FILE;
  if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(wide.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  BOOL deleted = (attr & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(wide.c_str()) : ::DeleteFileW(wide.c_str());
  if (!deleted) {
    if (attr & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(wide.c_str(), attr);
    return Gone(path) ? DELETE_GONE : DELETE_FAILED;
  }
  return WaitUntilGone(path, start) ? DELETE_GONE : DELETE_PENDING;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // No error boxes of the system for a missing drive or a broken medium: nobody would see them.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string path, commandLine;
  const wchar_t* line = ::GetCommandLineW();
  if (!TryNarrow(line, wcslen(line), commandLine) || !ParseDeleteCommandLine(commandLine, path)) return DELETE_BAD_ARGS;
  return Run(path);
}
