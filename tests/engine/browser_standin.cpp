// Test helper: a stand-in for a running browser. Built under the browser's program name, it
// holds the file it is given open as the browser holds its cache, sets the "ready" event once
// it does, and ends when the "end" event is set (or after ten minutes, whatever happens).
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  HANDLE f = ::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE end = ::OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !end) return 4;
  ::SetEvent(ready);
  ::WaitForSingleObject(end, 600000);
  ::CloseHandle(f);
  return 0;
}
