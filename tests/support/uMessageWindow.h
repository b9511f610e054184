// A message-only window for tests: what is posted to it reaches a handler while the test pumps.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace tnx::test {

// A message-only window: every message posted to it is handed to `onMessage` while Pump runs.
class TMessageWindow {
 public:
  using THandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  explicit TMessageWindow(THandler onMessage) : onMessage_(std::move(onMessage)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TMessageWindow::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TnxTestMessageWindow";
    ::RegisterClassW(&wc);  // fails harmlessly when registered before
    hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  }
  ~TMessageWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  TMessageWindow(const TMessageWindow&) = delete;
  TMessageWindow& operator=(const TMessageWindow&) = delete;
  HWND Handle() const { return hwnd_; }
  // Dispatches messages until `done` holds or timeoutMs pass; whether it holds.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!done()) {
      ULONGLONG now = ::GetTickCount64();
      if (now >= end) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    return true;
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
      ::SetWindowLongPtrW(h, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
      return TRUE;
    }
    auto* self = reinterpret_cast<TMessageWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self && m >= WM_USER && self->onMessage_) {
      self->onMessage_(m, w, l);
      return 0;
    }
    return ::DefWindowProcW(h, m, w, l);
  }
  THandler onMessage_;
  HWND hwnd_ = nullptr;
};

}  // namespace tnx::test
