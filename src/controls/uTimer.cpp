// Thread timers dispatched to their objects by id.
#include "uTimer.h"

#include <map>
#include <stdexcept>

#include "uWindow.h"

namespace tnx {
namespace {
// A thread timer belongs to the thread that set it: each thread keeps its own map.
std::map<UINT_PTR, TTimer*>& Timers() {
  thread_local std::map<UINT_PTR, TTimer*> m;
  return m;
}
}  // namespace

void TTimer::SetInterval(UINT ms) {
  interval_ = ms;
  if (id_) {
    SetEnabled(false);
    SetEnabled(true);
  }
}

void TTimer::SetEnabled(bool on) {
  if (on == Enabled()) return;
  if (on) {
    id_ = ::SetTimer(nullptr, 0, interval_ ? interval_ : 1, Proc);
    if (id_) Timers()[id_] = this;
  } else {
    ::KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
  }
}

void CALLBACK TTimer::Proc(HWND, UINT, UINT_PTR id, DWORD) {
  const auto it = Timers().find(id);
  if (it == Timers().end() || !it->second->OnTimer) return;
  // The call comes from inside DispatchMessage: no exception may leave it.
  try {
    it->second->OnTimer();
  } catch (const std::exception& e) {
    ReportWindowException(e.what());
  }
}

}  // namespace tnx
