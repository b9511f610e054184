// What the benchmark programs share: a wall clock and a message-only window that takes the
// engine's messages off the queue and frees their records.
#pragma once

#include <windows.h>

#include "uCore.h"

namespace tnx::bench {

inline double Seconds() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

class TSink {
 public:
  TSink() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TnxBenchSink";
    ::RegisterClassA(&wc);
    wnd_ = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  ~TSink() { ::DestroyWindow(wnd_); }
  TSink(const TSink&) = delete;
  TSink& operator=(const TSink&) = delete;
  HWND Wnd() const { return wnd_; }

  // Frees every engine record queued and returns the number of engine messages; the counts of
  // the messages `counted` are added to `sum`.
  long long Drain(UINT counted, long long& sum) {
    long long n = 0;
    MSG msg;
    while (::PeekMessageA(&msg, wnd_, 0, 0, PM_REMOVE)) {
      if (msg.message < WM_CORE_SCANEND || msg.message > WM_CORE_CLEANED) continue;
      auto* item = reinterpret_cast<TUpdateItem*>(msg.wParam);
      if (msg.message == counted) sum += item->Count;
      delete item;
      ++n;
    }
    return n;
  }

 private:
  HWND wnd_ = nullptr;
};

}  // namespace tnx::bench
