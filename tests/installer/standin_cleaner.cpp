// Stands in for a running cleaner in the installer tests: the cleaner's single-instance mutex and
// a top-level window captioned "Tarnix Pro". It closes on WM_CLOSE, or with --stay ignores it
// as a hung cleaner would. Sets the named event given as its first argument once it is ready.
#include <windows.h>

#include <string>
#include <vector>

#include "uUnicode.h"

namespace {

bool gStay = false;

LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      if (!gStay) ::DestroyWindow(wnd);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> args = tnx::CommandLineUtf8();
  if (args.size() < 2) return 2;
  for (size_t i = 2; i < args.size(); ++i)
    if (args[i] == "--stay") gStay = true;

  // As the cleaner guards its single instance: the global name, else the local one.
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Global\\TarnixPro.Running");
  if (!mutex) mutex = ::CreateMutexW(nullptr, FALSE, L"TarnixPro.Running");

  WNDCLASSW wc = {};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TnxStandInCleaner";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (!::RegisterClassW(&wc)) return 3;
  HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"Tarnix Pro", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               320, 200, nullptr, nullptr, instance, nullptr);
  if (!wnd) return 4;
  ::ShowWindow(wnd, SW_SHOWNOACTIVATE);

  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, tnx::Widen(args[1]).c_str());
  if (ready) {
    ::SetEvent(ready);
    ::CloseHandle(ready);
  }
  MSG m;
  while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  if (mutex) ::CloseHandle(mutex);
  return 0;
}
