// Test helper of delete.bin: holds a file open the way another program would.
//   holdfile PATH share|noshare READY_EVENT RELEASE_EVENT HOLD_MS
// Opens PATH (with or without delete sharing), signals READY_EVENT, and closes the file when
// RELEASE_EVENT is set or after HOLD_MS (4294967295: never), whichever comes first. Exit 0, or 2
// when it cannot open.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 6) return 3;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (std::strcmp(argv[2], "share") == 0) share |= FILE_SHARE_DELETE;
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
  HANDLE release = ::OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
  if (!ready || !release) return 4;
  HANDLE f = ::CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 2;
  ::SetEvent(ready);
  ::WaitForSingleObject(release, static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
  ::CloseHandle(f);
  ::CloseHandle(ready);
  ::CloseHandle(release);
  return 0;
}
