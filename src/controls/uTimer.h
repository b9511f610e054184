// TTimer: a thread timer (no window of its own) that calls OnTimer every Interval ms while
// enabled; the message loop of the thread that enabled it delivers it.
#pragma once

#include <windows.h>

#include <functional>

namespace tnx {

class TTimer {
 public:
  TTimer() = default;
  explicit TTimer(UINT intervalMs) : interval_(intervalMs) {}
  ~TTimer() { SetEnabled(false); }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void SetInterval(UINT ms);
  UINT Interval() const { return interval_; }
  void SetEnabled(bool on);
  bool Enabled() const { return id_ != 0; }

  std::function<void()> OnTimer;

 private:
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD);
  UINT interval_ = 1000;
  UINT_PTR id_ = 0;
};

}  // namespace tnx
