// Stands in for the cleaner in the update tests, which run before the cleaner's window exists:
// a program of a given version (its version resource) with one top-level window.
//   fakecleaner [--ignore-close]
// At start it creates a window of class "TnxFakeCleaner" and appends "<process id> <a.b.c.d>" to
// "cleaner.log" beside itself; WM_CLOSE ends it, unless --ignore-close is given. The window is a
// message-only one: the updater only posts to it and waits for its process, and the tests then
// need no display.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool ignoreClose = false;

std::wstring OwnPath() {
  wchar_t buf[4096];
  DWORD n = ::GetModuleFileNameW(nullptr, buf, 4096);
  return std::wstring(buf, n);
}

std::string OwnVersion(const std::wstring& path) {
  DWORD dummy = 0, size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
  std::vector<char> info(size ? size : 1);
  VS_FIXEDFILEINFO* f = nullptr;
  UINT len = 0;
  if (!size || !::GetFileVersionInfoW(path.c_str(), 0, size, info.data()) ||
      !::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&f), &len) || !f)
    return "none";
  char text[64];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", HIWORD(f->dwFileVersionMS), LOWORD(f->dwFileVersionMS),
                HIWORD(f->dwFileVersionLS), LOWORD(f->dwFileVersionLS));
  return text;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_CLOSE:
      if (!ignoreClose) ::DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmd, int) {
  ignoreClose = std::wstring(cmd).find(L"--ignore-close") != std::wstring::npos;
  const std::wstring path = OwnPath();
  const std::wstring log = path.substr(0, path.find_last_of(L'\\') + 1) + L"cleaner.log";
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TnxFakeCleaner";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"Fake cleaner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
  if (!window) return 2;
  // The line is written once the window exists, so a test that reads it can find the window.
  HANDLE f = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    char line[128];
    int n = std::snprintf(line, sizeof(line), "%lu %s\r\n", static_cast<unsigned long>(::GetCurrentProcessId()),
                          OwnVersion(path).c_str());
    DWORD written = 0;
    ::WriteFile(f, line, static_cast<DWORD>(n), &written, nullptr);
    ::CloseHandle(f);
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
